/*
 * Tests NavigationHistory, a list of visited folders plus a position that is -1 when the list is
 * empty. Recording a folder drops every entry ahead of the position, skips a repeat of the current
 * entry, and moves to the new end. Stepping back or forward only moves the position and returns
 * the entry there, or nullopt past either end, leaving the position unchanged.
 */
#include "ViewModels/Browser/NavigationHistory.h"

#include <gtest/gtest.h>

namespace {

// Records the paths in order, so the position ends on the last one.
NavigationHistory visited(const QStringList& paths)
{
    NavigationHistory history;
    for (const QString& path : paths)
        history.record(path);
    return history;
}

TEST(NavigationHistoryTest, StartsEmptyAtPositionMinusOne)
{
    NavigationHistory history;
    EXPECT_TRUE(history.entries().isEmpty());
    EXPECT_EQ(history.index(), -1);
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());
    EXPECT_EQ(history.stepBack(), std::nullopt);
    EXPECT_EQ(history.stepForward(), std::nullopt);
    EXPECT_EQ(history.index(), -1);
}

// backSteps is how many stepBack calls happen before opened is recorded.
struct RecordCase {
    const char* name;
    QStringList visits;
    int backSteps;
    QString opened;
    QStringList entries;
    int index;
};

class RecordTest : public ::testing::TestWithParam<RecordCase> { };

TEST_P(RecordTest, RecordsTheOpenedFolder)
{
    const RecordCase& row = GetParam();
    NavigationHistory history = visited(row.visits);
    for (int step = 0; step < row.backSteps; ++step)
        ASSERT_TRUE(history.stepBack());
    history.record(row.opened);
    EXPECT_EQ(history.entries(), row.entries);
    EXPECT_EQ(history.index(), row.index);
}

// DropsTheForwardEntries traced: after /a, /b, /c the position is 2, two steps back bring it to 0,
// and recording /d drops /b and /c, giving [/a, /d] at position 1.
INSTANTIATE_TEST_SUITE_P(Table, RecordTest,
    ::testing::Values(RecordCase { "FirstFolder", {}, 0, "/a", { "/a" }, 0 },
        RecordCase { "Appends", { "/a", "/b" }, 0, "/c", { "/a", "/b", "/c" }, 2 },
        RecordCase { "SameFolderTwiceOnce", { "/a", "/b" }, 0, "/b", { "/a", "/b" }, 1 },
        RecordCase { "ReturnsAreKept", { "/a", "/b" }, 0, "/a", { "/a", "/b", "/a" }, 2 },
        RecordCase { "DropsTheForwardEntries", { "/a", "/b", "/c" }, 2, "/d", { "/a", "/d" }, 1 },
        RecordCase { "ReopeningTheCurrentDropsOnlyTheForward", { "/a", "/b", "/c" }, 2, "/a", { "/a" }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationHistoryTest, BackAndForwardMoveOnlyThePosition)
{
    NavigationHistory history = visited({ "/a", "/b", "/c" });
    EXPECT_EQ(history.stepBack(), "/b");
    EXPECT_EQ(history.stepBack(), "/a");
    EXPECT_EQ(history.stepBack(), std::nullopt);
    EXPECT_EQ(history.index(), 0);
    EXPECT_TRUE(history.canGoForward());
    EXPECT_EQ(history.stepForward(), "/b");
    EXPECT_EQ(history.stepForward(), "/c");
    EXPECT_EQ(history.stepForward(), std::nullopt);
    EXPECT_EQ(history.index(), 2);
    EXPECT_EQ(history.entries(), QStringList({ "/a", "/b", "/c" }));
}

// reset replaces every entry with the one folder and sets the position to 0, so neither back nor
// forward is possible afterwards.
TEST(NavigationHistoryTest, ResetKeepsTheStartingFolderAlone)
{
    NavigationHistory history = visited({ "/a", "/b" });
    history.reset("/start");
    EXPECT_EQ(history.entries(), QStringList({ "/start" }));
    EXPECT_EQ(history.index(), 0);
}

} // namespace
