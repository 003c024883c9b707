// The symbols' own pictures: every symbol of the table has one, and the commands that sit side by side
// look different on a desktop without an icon theme.

#include "Views/Components/Icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

constexpr int side = 24;

QImage bundledImage(const QString& symbolName, QIcon::Mode mode = QIcon::Normal)
{
    return Icons::bundledIcon(symbolName)
        .pixmap(QSize(side, side), 1.0, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

int drawnPixels(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return drawn;
}

// Without a desktop theme, whatever the test machine has installed.
class IconsTest : public testing::Test {
protected:
    void SetUp() override { Icons::setDesktopThemeUsed(false); }
    void TearDown() override { Icons::setDesktopThemeUsed(true); }
};

TEST_F(IconsTest, EverySymbolOfTheTableHasAPictureOfItsOwn)
{
    const QStringList symbols = Icons::knownSymbols();
    ASSERT_GE(symbols.size(), 60);
    for (const QString& symbol : symbols) {
        SCOPED_TRACE(symbol.toStdString());
        const QImage image = bundledImage(symbol);
        ASSERT_EQ(image.size(), QSize(side, side));
        const int drawn = drawnPixels(image);
        EXPECT_GT(drawn, side) << "something is drawn";
        EXPECT_LT(drawn, side * side * 3 / 4) << "and it is not a blot";
    }
}

TEST_F(IconsTest, CommandsSideBySideCanBeToldApart)
{
    const std::pair<const char*, const char*> pairs[] = {
        { "chevron.up", "square.and.arrow.up" }, // up a folder, upload
        { "arrow.clockwise", "arrow.triangle.2.circlepath" }, // refresh, sync
        { "eye", "pencil" }, // Quick Look, rename
        { "list.bullet", "square.grid.2x2" }, // list and grid modes
        { "chevron.left", "chevron.right" }, // back and forward
        { "square.and.arrow.up", "square.and.arrow.down" }, // upload, download
        { "arrow.down.circle.fill", "arrow.up.circle.fill" }, // a transfer's direction
        { "arrow.down.circle.fill", "chevron.up" },
        { "folder.badge.plus", "folder" },
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::string(first) + " / " + second);
        const QImage a = bundledImage(QString::fromLatin1(first));
        const QImage b = bundledImage(QString::fromLatin1(second));
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                differing += (qAlpha(a.pixel(x, y)) > 64) != (qAlpha(b.pixel(x, y)) > 64) ? 1 : 0;
        EXPECT_GT(differing, side);
    }
}

TEST_F(IconsTest, WithoutTheDesktopThemeEverySymbolIsTheApplicationsOwn)
{
    const auto imageOf = [](const QIcon& icon) {
        return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (const QString& symbol : Icons::knownSymbols())
        EXPECT_TRUE(imageOf(Icons::icon(symbol)) == bundledImage(symbol)) << symbol.toStdString();
    EXPECT_TRUE(imageOf(Icons::icon("no.such.symbol")) == bundledImage("doc"));
}

TEST_F(IconsTest, PicturesAreDrawnInThePalettesTextColours)
{
    const QPalette palette = QGuiApplication::palette();
    const auto colourOf = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y)).rgb();
        return QColor().rgb();
    };
    EXPECT_EQ(
        colourOf(bundledImage("folder.fill")), palette.color(QPalette::Active, QPalette::WindowText).rgb());
    EXPECT_EQ(colourOf(bundledImage("folder.fill", QIcon::Disabled)),
        palette.color(QPalette::Disabled, QPalette::WindowText).rgb());
    // A tint asked for replaces the colour.
    const QImage tinted = Icons::pixmap("folder.fill", side, 1.0, QColor(Qt::red)).toImage();
    EXPECT_EQ(colourOf(tinted.convertToFormat(QImage::Format_ARGB32)), QColor(Qt::red).rgb());
}

} // namespace
