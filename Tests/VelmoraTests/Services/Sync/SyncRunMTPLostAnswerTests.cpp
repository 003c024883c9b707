// A run that puts a changed file over the phone's copy over MTP: the copy goes to the phone under a
// hidden name, the phone's file is renamed aside, the copy takes the name and the file aside is deleted.
// When the phone carries out a rename and its answer is lost, the run looks before it undoes anything;
// when the phone is unplugged right after it, the next run finds the file under its name again (the
// old one given its name back, or the one aside deleted once the new one holds the name), and no hidden
// copy stays on the phone.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

struct RenameCase {
    const char* name;
    std::size_t passed; // renames answered before the one that loses its answer
};

void PrintTo(const RenameCase& row, std::ostream* out)
{
    *out << row.name;
}

// The run's first rename moves the phone's file aside, its second gives the copy the name.
const RenameCase renameCases[] = {
    { "TheRenameAside", 0 },
    { "TheCopysRename", 1 },
};

class SyncRunMTPLostAnswerTest : public SyncRunPairFixture, public ::testing::WithParamInterface<RenameCase> {
protected:
    void SetUp() override
    {
        m_phone = &makeSide<MTPSide>(phone, dependencies(), privateFolder());
        writeLocal("a.txt", "first", past());
        sync();
        expectCompleted();
        ASSERT_EQ(m_phone->read("a.txt"), "first");
        writeLocal("a.txt", "changed on the computer", later(10));
    }

    // The names of the hidden files in the pair's folder on the phone, but for the manifest.
    QStringList hiddenCopies() const
    {
        QStringList names = m_phone->temporaryFiles();
        names.removeAll(SyncManifest::fileName);
        return names;
    }

    MTPSide* m_phone = nullptr;
};

TEST_P(SyncRunMTPLostAnswerTest, ARenameDoneWithoutAnAnswerIsSeenDone)
{
    phone.injectFaultAfter(MTPOperationCode::setObjectPropValue, GetParam().passed, SimulatedMTPResponder::Fault::answerLost);
    sync();

    expectCompleted();
    EXPECT_EQ(m_phone->visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(m_phone->read("a.txt"), "changed on the computer");
    EXPECT_EQ(hiddenCopies(), QStringList());
}

TEST_P(SyncRunMTPLostAnswerTest, ThePhoneUnpluggedAfterARenameHasTheFileUnderItsNameAtTheNextRun)
{
    phone.injectFaultAfter(MTPOperationCode::setObjectPropValue, GetParam().passed,
        SimulatedMTPResponder::Fault::unpluggedAfterActing);
    sync();
    EXPECT_EQ(pair().status.kind(), SyncStatus::Kind::error);

    phone.plugInAgain();
    sync();

    expectCompleted();
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(m_phone->visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(m_phone->read("a.txt"), "changed on the computer");
    EXPECT_EQ(readLocal("a.txt"), "changed on the computer");
    EXPECT_EQ(hiddenCopies(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Renames, SyncRunMTPLostAnswerTest, ::testing::ValuesIn(renameCases),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

} // namespace
