// How the grid's columns fit a width, and how a tile lays out a name.

#include "Views/Browser/FileGridLayout.h"
#include "Views/Browser/FileGridTile.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

TEST(FileGridLayoutTest, FitsAsManyColumnsAsTheWidthAllows)
{
    struct Case {
        int width;
        FileGridLayout expected;
    };
    // 16 points of padding on each side, columns of 110 to 130 points 16 apart, the row centred.
    const Case cases[] = {
        { 0, { 1, 110, 16 } },
        { 100, { 1, 110, 16 } },
        { 142, { 1, 110, 16 } },
        { 200, { 1, 130, 16 + 19 } },
        { 268, { 2, 110, 16 } },
        { 300, { 2, 126, 16 } },
        { 400, { 3, 112, 16 } },
        { 1000, { 7, 124, 16 + 2 } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FileGridLayout::forWidth(test.width), test.expected) << test.width;
}

TEST(FileGridTileTest, ANameTakesAtMostTwoLinesTheSecondElided)
{
    const QFont font = FileGridTile::nameFont(QApplication::font());
    const int width = 110 - 2 * FileGridTile::padding;
    EXPECT_EQ(FileGridTile::nameLinesOf("Notes.txt", font, width), QStringList({ "Notes.txt" }));

    const QStringList two
        = FileGridTile::nameLinesOf("Quarterly report of the year with all appendices.pdf", font, width);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.at(0).startsWith("Quarterly"));
    EXPECT_TRUE(two.at(1).endsWith(QChar(0x2026))) << two.at(1).toStdString();
    const QFontMetrics metrics(font);
    for (const QString& line : two)
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();

    // A name without spaces breaks anywhere.
    const QStringList unbroken = FileGridTile::nameLinesOf(QString(60, 'x'), font, width);
    EXPECT_EQ(unbroken.size(), 2);
    // Every tile leaves room for the icon, two name lines and the size line.
    EXPECT_GE(FileGridTile::tileHeight(QApplication::font()),
        FileGridTile::padding * 2 + FileGridTile::iconBoxSide + 3 * QFontMetrics(font).height() / 2);
}

} // namespace
