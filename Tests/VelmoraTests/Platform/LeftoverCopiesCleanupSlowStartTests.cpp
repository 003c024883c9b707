// A run that starts while another one is still removing leftover copies waits only so long, then makes
// copies of its own: the removal, still going, must leave them alone. Each run is a process of its own;
// the removal holds at a gate until the starting run has made its copy, and the starting run's wait is
// cut short, as when the wait runs out.

#include "Platform/LeftoverCopiesCleanup.h"

#include "Fixtures/CopiesCleanupInstanceProcess.h"
#include "LeftoverCopiesFixture.h"

#include <ostream>

namespace {

using namespace LeftoverCopiesTesting;

struct SlowRemovalCase {
    const char* name;
    // The folder whose removal is under way when the second run starts.
    const char* heldAt;
    // What the first run's start removes in the end.
    QStringList removedByFirst;

    friend void PrintTo(const SlowRemovalCase& test, std::ostream* out) { *out << test.name; }
};

class LeftoverCopiesCleanupSlowStartTest : public LeftoverCopiesFixture,
                                           public testing::WithParamInterface<SlowRemovalCase> {
protected:
    void SetUp() override { writeLeftovers("VelmoraAndroidStaging/0f3a/IMG_0001.jpg"); }
};

TEST_P(LeftoverCopiesCleanupSlowStartTest, TheRemovalLeavesTheStagingFolderOfARunThatStartedMeanwhile)
{
    const SlowRemovalCase& test = GetParam();
    CopiesCleanupInstanceProcess first(root.path(), "A", { .holdWhileRemoving = test.heldAt });
    ASSERT_TRUE(first.waitForLine(QByteArray("removing ") + test.heldAt));

    // The second run's wait for the removal ends, and it makes its staging folder and a copy in it.
    CopiesCleanupInstanceProcess second(root.path(), "B",
        { .removalWaitMilliseconds = 0, .copyFolder = QStringLiteral("VelmoraAndroidStaging") });
    ASSERT_TRUE(second.waitForLine("ready"));
    EXPECT_EQ(second.removed(), QStringList());
    ASSERT_TRUE(QFileInfo::exists(path("VelmoraAndroidStaging/B/copy.txt")));

    first.release();
    ASSERT_TRUE(first.waitForLine("ready"));
    EXPECT_EQ(first.removed(), test.removedByFirst);
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraAndroidStaging/B/copy.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraDrags/A/copy.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("VelmoraCache/device/app/notes.txt")));
    EXPECT_EQ(QDir(root.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter("removing"),
        QStringList())
        << "nothing is left aside";
}

INSTANTIATE_TEST_SUITE_P(Removals, LeftoverCopiesCleanupSlowStartTest,
    testing::Values(
        // The staging folder is still to come: the removal sees the new run before it, and stops.
        SlowRemovalCase { "BeforeTheStagingFolder", "VelmoraCache", { "VelmoraDrags", "VelmoraCache" } },
        // The old staging folder is being removed: the one that the new run makes is another.
        SlowRemovalCase { "OfTheStagingFolder", "VelmoraAndroidStaging",
            { "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" } }),
    [](const testing::TestParamInfo<SlowRemovalCase>& info) { return info.param.name; });

// A removal that did not end (its run ended on the way) left its folder aside; the next run alone
// takes it with the rest.
TEST(LeftoverCopiesCleanup, WhatAnUnfinishedRemovalLeftAsideGoesAtTheNextLoneStart)
{
    QTemporaryDir root;
    const QString aside
        = root.filePath(".VelmoraAndroidStaging" + LeftoverCopiesCleanup::removingInfix + "1234");
    writeFile(aside + "/0f3a/IMG_0001.jpg");
    writeFile(root.filePath("VelmoraDrags/8C1B/photo.jpg"));
    LeftoverCopiesCleanup cleanup(root.path(), { "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" });
    EXPECT_EQ(cleanup.run(), QStringList({ "VelmoraDrags" }));
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("VelmoraDrags")));
}

} // namespace
