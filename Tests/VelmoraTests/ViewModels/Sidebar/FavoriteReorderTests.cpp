#include "ViewModels/Sidebar/FavoriteReorder.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Span = FavoriteReorder::RowSpan;

struct DropCase {
    int y;
    int expected;
};

TEST(FavoriteReorder, DropPositionMapsToTheOffsetItLandsBefore)
{
    // Three rows of 20 pixels from y = 10, then empty space of the section.
    const QList<Span> rows { { 10, 20 }, { 30, 20 }, { 50, 20 } };
    const DropCase cases[] = {
        { 0, 0 }, // above the first row
        { 10, 0 }, // first row, upper half
        { 19, 0 }, { 20, 1 }, // first row's middle and below: after it
        { 29, 1 }, { 39, 1 }, { 40, 2 }, { 59, 2 }, { 60, 3 }, // last row's lower half: the end
        { 69, 3 }, { 200, 3 }, // below every row
    };
    for (const DropCase& c : cases)
        EXPECT_EQ(FavoriteReorder::destinationOffset(rows, c.y), c.expected) << "y = " << c.y;
    EXPECT_EQ(FavoriteReorder::destinationOffset({}, 5), 0);
    // An odd height: the middle of a 21-pixel row at 0 is 10.5.
    EXPECT_EQ(FavoriteReorder::destinationOffset({ { 0, 21 } }, 10), 0);
    EXPECT_EQ(FavoriteReorder::destinationOffset({ { 0, 21 } }, 11), 1);
}

TEST(FavoriteReorder, DragCarriesDeviceAndOffset)
{
    const std::unique_ptr<QMimeData> mimeData(FavoriteReorder::makeMimeData({ "00008030-XYZ", 2 }));
    EXPECT_EQ(FavoriteReorder::draggedFavorite(*mimeData),
        (FavoriteReorder::DraggedFavorite { "00008030-XYZ", 2 }));

    for (const QByteArray& malformed : { QByteArray(), QByteArray("2"), QByteArray("x\nUDID"),
             QByteArray("-1\nUDID"), QByteArray("\nUDID") }) {
        QMimeData bad;
        bad.setData(FavoriteReorder::mimeType, malformed);
        EXPECT_FALSE(FavoriteReorder::draggedFavorite(bad)) << malformed.toStdString();
    }
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/a.txt") });
    EXPECT_FALSE(FavoriteReorder::draggedFavorite(files));
}

} // namespace
