#include "Platform/LeftoverCopiesCleanup.h"

#include "Fixtures/CopiesCleanupInstanceProcess.h"
#include "LeftoverCopiesFixture.h"

#include <memory>

namespace {

using namespace LeftoverCopiesTesting;

// A run of the application in a process of its own that has made its copy.
class Instance : public CopiesCleanupInstanceProcess {
public:
    Instance(const QString& root, const QString& copyName)
        : CopiesCleanupInstanceProcess(root, copyName)
    {
        waitForLine("ready");
    }
};

class LeftoverCopiesCleanupTest : public LeftoverCopiesFixture {
protected:
    void SetUp() override { writeLeftovers("Keep/manifest.json"); }

    std::unique_ptr<LeftoverCopiesCleanup> cleanup() const
    {
        return std::make_unique<LeftoverCopiesCleanup>(
            root.path(), QStringList { "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" });
    }
};

TEST_F(LeftoverCopiesCleanupTest, RemovesOnlyTheNamedFoldersWithEverythingInThem)
{
    EXPECT_EQ(cleanup()->run(), QStringList({ "VelmoraDrags", "VelmoraCache" }))
        << "a missing folder is no fault";
    EXPECT_FALSE(QFileInfo::exists(path("VelmoraDrags")));
    EXPECT_FALSE(QFileInfo::exists(path("VelmoraCache")));
    EXPECT_TRUE(QFileInfo::exists(path("Keep/manifest.json")));
}

TEST_F(LeftoverCopiesCleanupTest, LinksAreRemovedNeverFollowed)
{
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("precious/file.txt"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("precious"), path("VelmoraCache/device/link")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("precious"), path("VelmoraAndroidStaging")));
    EXPECT_EQ(cleanup()->run(), QStringList({ "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" }));
    EXPECT_FALSE(QFileInfo(path("VelmoraAndroidStaging")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("precious/file.txt")));
}

// This run's copies may still be read by a file manager: a second instance leaves them to the next
// start, and the first run's end lets the next start clean.
TEST_F(LeftoverCopiesCleanupTest, ASecondInstanceLeavesTheRunningOnesCopiesAlone)
{
    std::unique_ptr<LeftoverCopiesCleanup> first = cleanup();
    first->run();
    writeFile(path("VelmoraDrags/D4E5/video.mp4"));
    EXPECT_EQ(cleanup()->run(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraDrags/D4E5/video.mp4")));
    first.reset();
    EXPECT_EQ(cleanup()->run(), QStringList({ "VelmoraDrags" }));
}

// A (running) keeps B from cleaning up, so B takes nothing at its start; A ends; A' starts while B
// runs: B's copies are still in use, and only the start of a run alone removes them.
TEST_F(LeftoverCopiesCleanupTest, CopiesAreRemovedOnlyByARunStartingWhileNoOtherRuns)
{
    auto first = std::make_unique<Instance>(root.path(), "A");
    EXPECT_EQ(first->removed(), QStringList({ "VelmoraDrags", "VelmoraCache" }));
    auto second = std::make_unique<Instance>(root.path(), "B");
    EXPECT_EQ(second->removed(), QStringList());
    first->quit();

    auto third = std::make_unique<Instance>(root.path(), "A2");
    EXPECT_EQ(third->removed(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraDrags/B/copy.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraDrags/A/copy.txt"))) << "the copies are shared";
    second->quit();
    third->quit();

    const Instance alone(root.path(), "C");
    EXPECT_EQ(alone.removed(), QStringList({ "VelmoraDrags" }));
    EXPECT_FALSE(QFileInfo::exists(path("VelmoraDrags/B")));
    EXPECT_TRUE(QFileInfo::exists(path("VelmoraDrags/C/copy.txt")));
    // The claims of the runs that ended are gone with them; the running one's stays.
    EXPECT_EQ(QDir(root.path()).entryList({ "velmora-*.lock" }, QDir::Files).size(), 1);
}

TEST(LeftoverCopiesCleanup, AnUntrustedPrivateFolderIsLeftAlone)
{
    QTemporaryDir root;
    const QString notAFolder = root.filePath("file");
    writeFile(notAFolder);
    LeftoverCopiesCleanup cleanup(notAFolder, { "VelmoraDrags" });
    EXPECT_EQ(cleanup.run(), QStringList());
    EXPECT_TRUE(QFileInfo(notAFolder).isFile());
}

} // namespace
