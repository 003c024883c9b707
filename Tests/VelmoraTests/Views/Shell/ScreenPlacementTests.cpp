#include "Views/Shell/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    QRect geometry;
    QSize leastSize;
    QMargins frame;
    QRect area;
    bool placed;
    qreal scale;
    QRect expectedGeometry;
    QSize expectedLeastSize;

    friend void PrintTo(const PlacementCase& row, std::ostream* out) { *out << row.name; }
};

class ScreenPlacementTest : public testing::TestWithParam<PlacementCase> { };

TEST_P(ScreenPlacementTest, PutsTheWindowAndItsFrameOnTheArea)
{
    const PlacementCase& row = GetParam();
    const ScreenPlacement placement
        = ScreenPlacement::fitting(row.geometry, row.leastSize, row.frame, row.area, row.placed, row.scale);
    EXPECT_EQ(placement.geometry, row.expectedGeometry);
    EXPECT_EQ(placement.leastSize, row.expectedLeastSize);
}

// A title bar of 29 and borders of 5, as on a laptop's desktop.
const QMargins laptopFrame(5, 29, 5, 5);
const QSize least(850, 575);

INSTANTIATE_TEST_SUITE_P(Rows, ScreenPlacementTest,
    testing::Values(PlacementCase { "RoomAndPlacedOnTheArea", { 300, 200, 1200, 800 }, least, laptopFrame,
                        { 0, 0, 2560, 1440 }, true, 1, { 300, 200, 1200, 800 }, least },
        // The window manager places it as it maps it: where Qt thinks it is now says nothing.
        PlacementCase { "RoomAndNotYetPlaced", { 0, 0, 1200, 800 }, least, laptopFrame, { 0, 0, 2560, 1440 },
            false, 1, { 0, 0, 1200, 800 }, least },
        PlacementCase { "TitleBarAboveTheScreen", { 83, 0, 1200, 700 }, least, laptopFrame,
            { 0, 0, 1366, 768 }, true, 1, { 83, 29, 1200, 700 }, least },
        PlacementCase { "ReachingPastTheBottomRight", { 400, 300, 1000, 600 }, least, laptopFrame,
            { 0, 0, 1366, 768 }, true, 1, { 361, 163, 1000, 600 }, least },
        PlacementCase { "ReachingPastTheTopLeftOfASecondScreen", { 1900, 10, 1000, 600 }, least, laptopFrame,
            { 1920, 0, 1366, 768 }, true, 1, { 1925, 29, 1000, 600 }, least },
        // The largest height that fits with the frame, centred; its width is kept.
        PlacementCase { "TallerThanALaptopScreen", { 0, 0, 1200, 800 }, least, laptopFrame,
            { 0, 0, 1366, 768 }, false, 1, { 83, 29, 1200, 734 }, least },
        PlacementCase { "WiderThanTheScreen", { 10, 10, 1200, 600 }, least, laptopFrame, { 0, 0, 1024, 768 },
            true, 1, { 5, 96, 1014, 600 }, least },
        // The least size gives way by as much as the screen falls short, and no more.
        PlacementCase { "SmallerThanTheLeastSize", { 0, 0, 1200, 800 }, least, laptopFrame,
            { 0, 0, 800, 600 }, false, 1, { 5, 29, 790, 566 }, QSize(790, 566) },
        PlacementCase { "NoFrame", { 0, 0, 1200, 800 }, least, QMargins(), { 0, 0, 1280, 720 }, false, 1,
            { 40, 0, 1200, 720 }, least },
        // 1920 by 1080 pixels at 150 %: a title bar of 20 pixels and borders of 1 and 5 reach Qt as 13, 1
        // and 3 units. The frame counts as the most pixels that round to them, and one more.
        PlacementCase { "ScaledByAFraction", { 0, 0, 1200, 800 }, least, QMargins(1, 13, 1, 3),
            { 0, 0, 1280, 720 }, false, 1.5, { 40, 14, 1200, 702 }, least },
        // A window manager that fits windows itself put it flush with the top: it is not fought over the
        // rounding.
        PlacementCase { "ScaledAndAlreadyOnTheArea", { 40, 13, 1200, 703 }, least, QMargins(1, 13, 1, 3),
            { 0, 0, 1280, 720 }, true, 1.5, { 40, 13, 1200, 703 }, least }),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(ScreenPlacement, LargestFrameCoversWhatQtRoundsToTheReportedOne)
{
    struct Case {
        QMargins reported;
        qreal scale;
        QMargins expected;
    };
    for (const Case& row : {
             // Unscaled and whole scales place exactly: the frame is what Qt reports.
             Case { QMargins(5, 29, 5, 5), 1, QMargins(5, 29, 5, 5) },
             Case { QMargins(1, 10, 1, 3), 2, QMargins(1, 10, 1, 3) },
             Case { QMargins(), 1, QMargins() },
             // 20 pixels reach Qt as 13 units at 150 % (13.3), 21 would be 14 units; 5 pixels as 3 (3.3).
             Case { QMargins(1, 13, 1, 3), 1.5, QMargins(2, 14, 2, 4) },
             Case { QMargins(0, 24, 0, 0), 1.25, QMargins(1, 25, 1, 1) },
         }) {
        SCOPED_TRACE(row.scale);
        EXPECT_EQ(ScreenPlacement::largestFrame(row.reported, row.scale), row.expected);
    }
}

} // namespace
