// Runs of a pair over the adb tool with a phone whose adb link carries no exit status (Android 6 and
// older, without the shell protocol), played by the fake tool: every command ends with 0 there, its
// errors come in its output and its lines end with CR LF. The pair syncs all the same, and a listing
// that names a file missing among its rows stops the run instead of passing for the whole folder.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

class SyncRunADBOldPhoneTest : public SyncRunPairFixture {
protected:
    void SetUp() override { m_adb = &makeToolSide(); }

    FakeADB& fake() { return m_adb->fake(); }

    ADBSide* m_adb = nullptr;
};

TEST_F(SyncRunADBOldPhoneTest, ThePairSyncsRunAfterRun)
{
    fake().setShellProtocol(false);
    writeLocal("a.txt", "a");
    writeLocal("Docs/b.txt", "b");
    side().write("c.txt", "c", past());
    side().write("Music/d.txt", "d", past());
    sync();
    expectCompleted();
    EXPECT_EQ(side().visibleFiles(), QStringList({ "Docs/b.txt", "Music/d.txt", "a.txt", "c.txt" }));
    EXPECT_EQ(side().read("Docs/b.txt"), "b");
    EXPECT_EQ(localFiles(), QStringList({ "Docs/b.txt", "Music/d.txt", "a.txt", "c.txt" }));
    EXPECT_EQ(readLocal("Music/d.txt"), "d");
    EXPECT_TRUE(side().temporaryFiles().isEmpty());

    // An edit and a deletion on the computer reach the phone.
    writeLocal("a.txt", "a, edited", QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(QFile::remove(localPath("c.txt")));
    sync();
    expectCompleted();
    EXPECT_EQ(side().read("a.txt"), "a, edited");
    EXPECT_EQ(side().visibleFiles(), QStringList({ "Docs/b.txt", "Music/d.txt", "a.txt" }));

    sync();
    expectCompleted();
    ASSERT_EQ(asked().size(), 1);
    EXPECT_EQ(asked().front().relativePath, "c.txt");
    EXPECT_TRUE(side().temporaryFiles().isEmpty());
}

TEST_F(SyncRunADBOldPhoneTest, AFileThatGoesWhileItsFolderIsListedStopsTheRunAndNothingIsDeleted)
{
    side().write("a.txt", "a", past());
    side().write("b.txt", "b", past());
    sync();
    expectCompleted();

    // ls names b.txt missing among its rows, on an old phone in its output.
    fake().setShellProtocol(false);
    fake().makeVanishing("Pair/b.txt");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        EXPECT_TRUE(pair().status.label().contains("Could not read the whole folder /sdcard/Pair"))
            << pair().status.label().toStdString();
        EXPECT_TRUE(asked().isEmpty());
        EXPECT_EQ(localFiles(), QStringList({ "a.txt", "b.txt" }));
        EXPECT_EQ(side().visibleFiles(), QStringList({ "a.txt", "b.txt" }));
    }
}

} // namespace
