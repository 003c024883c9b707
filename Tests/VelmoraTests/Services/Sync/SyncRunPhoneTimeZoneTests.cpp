// Runs of a pair over the adb tool while the phone's time zone, this computer's, or both differ or
// change between runs (a user who travels, a phone that follows the network's zone). The phone's ls
// prints local times of its own zone; a run must read the same dates whatever the zones, or unchanged
// phone files look edited by hours: an old phone copy would then replace the computer's edit, and a
// file deleted on the computer would come back as an "edit" instead of being offered for deletion.

#include "SyncRunPairFixture.h"

#include "Fixtures/ComputerTimeZone.h"
#include "Services/Sync/LocalManifestFile.h"

using namespace SyncRunTesting;

namespace {

struct ZoneCase {
    const char* name;
    const char* phoneBefore;
    const char* phoneAfter;
    const char* computerBefore;
    const char* computerAfter;
};

void PrintTo(const ZoneCase& row, std::ostream* out)
{
    *out << row.name;
}

// POSIX zone texts, which need no time zone data: "<+09>-9" is nine hours east of UTC.
const ZoneCase zoneCases[] = {
    { "InStep", "<+01>-1", "<+01>-1", "<+01>-1", "<+01>-1" },
    { "ThePhoneFollowsTheNetworksZone", "<-05>5", "<+09>-9", "<-05>5", "<-05>5" },
    { "BothTravelWhileTheApplicationRuns", "<-05>5", "<+09>-9", "<-05>5", "<+09>-9" },
    { "ThePhoneKeepsAnotherZone", "<+09>-9", "<+09>-9", "<-05>5", "<-05>5" },
    { "TheComputerTravelsAlone", "<+09>-9", "<+09>-9", "<+09>-9", "<-05>5" },
    { "ThePhoneKeepsSummerTime", "CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3", "UTC0", "UTC0" },
};

class SyncRunPhoneTimeZoneTest : public SyncRunPairFixture {
protected:
    void SetUp() override { m_phone = &makeToolSide(); }

    ADBSide* m_phone = nullptr;
};

class SyncRunPhoneTimeZoneCaseTest : public SyncRunPhoneTimeZoneTest,
                                     public ::testing::WithParamInterface<ZoneCase> { };

TEST_P(SyncRunPhoneTimeZoneCaseTest, EditsDeletionsAndNewerCopiesAreToldApartWhateverTheZones)
{
    const ZoneCase& zones = GetParam();
    m_phone->setPhoneTimeZone(zones.phoneBefore);
    ComputerTimeZone computer(zones.computerBefore);

    writeLocal("edited.txt", "synced", past());
    writeLocal("deleted.txt", "synced", past());
    m_phone->write("phone.txt", "from the phone", past());
    // On both sides before the first run: the newer copy wins, and the computer's is an hour newer.
    writeLocal("both.txt", "newer on the computer", past(60));
    m_phone->write("both.txt", "older on the phone", past());
    sync();

    expectCompleted();
    EXPECT_EQ(m_phone->read("both.txt"), "newer on the computer");
    EXPECT_EQ(readLocal("both.txt"), "newer on the computer");
    EXPECT_EQ(readLocal("phone.txt"), "from the phone");

    m_phone->setPhoneTimeZone(zones.phoneAfter);
    computer.change(zones.computerAfter);
    // Half an hour after the phone's copy, in the past: later than the phone's file, earlier than any
    // hour that a wrong zone adds to it.
    writeLocal("edited.txt", "edited on the computer", past(30));
    ASSERT_TRUE(QFile::remove(localPath("deleted.txt")));
    sync();

    expectCompleted();
    EXPECT_EQ(readLocal("edited.txt"), "edited on the computer");
    EXPECT_EQ(m_phone->read("edited.txt"), "edited on the computer");
    ASSERT_EQ(asked().size(), 1);
    EXPECT_EQ(asked()[0].relativePath, "deleted.txt");
    EXPECT_EQ(asked()[0].targetLocation, DeletionCandidate::DeletionLocation::remoteAndroid);
    EXPECT_EQ(m_phone->visibleFiles(), (QStringList { "both.txt", "edited.txt", "phone.txt" }));
    EXPECT_EQ(localFiles(), (QStringList { "both.txt", "edited.txt", "phone.txt" }));
    // The phone's own files keep the dates the phone gave them.
    EXPECT_EQ(m_phone->modified("phone.txt"), past());

    // Nothing changed since: the next run copies nothing.
    sync();
    expectCompleted();
    EXPECT_EQ(pair().progress.totalFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, SyncRunPhoneTimeZoneCaseTest, ::testing::ValuesIn(zoneCases),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// A manifest written while the phone and this computer shared a zone holds the phone's dates as they
// are: read in UTC now, they still match the phone's files.
TEST_F(SyncRunPhoneTimeZoneTest, AManifestWrittenWhileBothSidesSharedAZoneStillReadsTheSame)
{
    m_phone->setPhoneTimeZone("<+01>-1");
    const ComputerTimeZone computer("<+01>-1");
    writeLocal("a.txt", "alpha", past());
    writeLocal("b.txt", "beta", past());
    m_phone->write("a.txt", "alpha", past());
    m_phone->write("b.txt", "beta", past());
    SyncHostEntry entry;
    entry.macName = "Studio";
    entry.deviceUDID = m_phone->device().udid;
    entry.remoteFolderPath = m_phone->remoteRoot();
    entry.localFolderPath = localFolder();
    entry.lastSynced = past(5);
    entry.files = { { "a.txt", SyncFileEntry { 5, past() } }, { "b.txt", SyncFileEntry { 4, past() } } };
    SyncManifest manifest;
    manifest.hosts.insert(hostID(), entry);
    ASSERT_TRUE(LocalManifestFile(localFolder()).write(manifest));
    const std::optional<QByteArray> bytes = manifest.encode();
    ASSERT_TRUE(bytes);
    m_phone->write(SyncManifest::fileName, *bytes, past(5));

    ASSERT_TRUE(QFile::remove(localPath("b.txt")));
    sync();

    expectCompleted();
    EXPECT_EQ(pair().progress.totalFiles, 0);
    ASSERT_EQ(asked().size(), 1);
    EXPECT_EQ(asked()[0].relativePath, "b.txt");
    EXPECT_EQ(m_phone->visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(m_phone->modified("a.txt"), past());
}

} // namespace
