// A run that puts a changed file over the phone's copy, over MTP and through the adb tool: the copy goes
// to the phone under a hidden name, the phone's file is renamed aside, the copy takes the name and the
// file aside is deleted. When the phone carries out a rename and its answer is lost, the run looks before
// it undoes anything; when the phone is unplugged right after it, the next run finds the file under its
// name again (the old one given its name back, or the one aside deleted once the new one holds the name)
// and no hidden copy stays on the phone.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

enum class Rename {
    aside, // the phone's file to its hidden name
    copy, // the copy from its hidden name to the file's
};

struct LostAnswerCase {
    const char* name;
    Peer peer;
    Rename rename;
};

void PrintTo(const LostAnswerCase& row, std::ostream* out)
{
    *out << row.name;
}

const LostAnswerCase lostAnswerCases[] = {
    { "MTPRenameAside", Peer::mtp, Rename::aside },
    { "MTPCopysRename", Peer::mtp, Rename::copy },
    { "ADBRenameAside", Peer::adb, Rename::aside },
    { "ADBCopysRename", Peer::adb, Rename::copy },
};

class SyncRunAndroidLostAnswerTest : public SyncRunPairFixture,
                                     public ::testing::WithParamInterface<LostAnswerCase> {
protected:
    void SetUp() override
    {
        if (GetParam().peer == Peer::mtp)
            m_mtp = &makeSide<MTPSide>(phone, dependencies(), privateFolder());
        else
            m_adb = &makeToolSide();
        writeLocal("a.txt", "first", past());
        sync();
        expectCompleted();
        ASSERT_EQ(side().read("a.txt"), "first");
        writeLocal("a.txt", "changed on the computer", later(10));
    }

    // The phone carries out the rename and its answer is lost; unplugged, the phone goes right after.
    void loseAnswerOfTheRename(bool unplugged)
    {
        if (m_mtp) {
            phone.injectFaultAfter(MTPOperationCode::setObjectPropValue,
                GetParam().rename == Rename::aside ? 0 : 1,
                unplugged ? SimulatedMTPResponder::Fault::unpluggedAfterActing
                          : SimulatedMTPResponder::Fault::answerLost);
            return;
        }
        // The rename's command line begins with a look at its new name.
        m_adb->fake().loseAnswerOfNext(GetParam().rename == Rename::aside
                ? "shell [ -e '/sdcard/Pair/.velmora-"
                : "shell [ -e '/sdcard/Pair/a.txt' ] && !",
            unplugged);
    }

    void plugInAgain()
    {
        if (m_mtp)
            phone.plugInAgain();
        else
            m_adb->fake().plugInAgain();
    }

    // The names of the hidden files in the pair's folder on the phone, but for the manifest.
    QStringList hiddenCopies()
    {
        QStringList names = side().temporaryFiles();
        names.removeAll(SyncManifest::fileName);
        return names;
    }

    MTPSide* m_mtp = nullptr;
    ADBSide* m_adb = nullptr;
};

TEST_P(SyncRunAndroidLostAnswerTest, ARenameDoneWithoutAnAnswerIsSeenDone)
{
    loseAnswerOfTheRename(false);
    sync();

    expectCompleted();
    EXPECT_EQ(side().visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(side().read("a.txt"), "changed on the computer");
    EXPECT_EQ(hiddenCopies(), QStringList());
}

TEST_P(SyncRunAndroidLostAnswerTest, ThePhoneUnpluggedAfterARenameHasTheFileUnderItsNameAtTheNextRun)
{
    loseAnswerOfTheRename(true);
    sync();
    EXPECT_EQ(pair().status.kind(), SyncStatus::Kind::error);

    plugInAgain();
    sync();

    expectCompleted();
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(side().visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(side().read("a.txt"), "changed on the computer");
    EXPECT_EQ(readLocal("a.txt"), "changed on the computer");
    EXPECT_EQ(hiddenCopies(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Renames, SyncRunAndroidLostAnswerTest, ::testing::ValuesIn(lostAnswerCases),
    [](const ::testing::TestParamInfo<LostAnswerCase>& info) { return std::string(info.param.name); });

} // namespace
