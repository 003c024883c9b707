#include "SyncRunFixture.h"

#include "Services/Sync/SyncPairStore.h"

#include <QDir>

#include <utility>

using namespace SyncRunTesting;

namespace {

// Passes everything to the peer's backend, letting the test act just before the run's first look at a
// device file and just before it stores the device copy of its manifest.
class HookedBackend : public ObservedBackend {
public:
    HookedBackend(std::shared_ptr<SyncDeviceBackend> real, std::function<void()> beforeFirstLook,
        std::function<void()> beforeManifestWrite)
        : ObservedBackend(std::move(real), {}, false, false)
        , m_beforeFirstLook(std::move(beforeFirstLook))
        , m_beforeManifestWrite(std::move(beforeManifestWrite))
    {
    }

    std::optional<SyncFileEntry> fileEntry(const QString& remotePath) override
    {
        if (const std::function<void()> hook = std::exchange(m_beforeFirstLook, {}))
            hook();
        return ObservedBackend::fileEntry(remotePath);
    }
    void saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot) override
    {
        if (m_beforeManifestWrite)
            m_beforeManifestWrite();
        ObservedBackend::saveRemoteManifest(manifest, remoteRoot);
    }

private:
    std::function<void()> m_beforeFirstLook;
    std::function<void()> m_beforeManifestWrite;
};

// Runs of one pair over each peer in which the device's answer to a look, or to a write, is an error or
// never comes: the run decides nothing on it, leaves the path as it is and ends with a visible error.
class SyncRunLastLookTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        makeSide(GetParam());
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                return std::make_shared<HookedBackend>(
                    m_side->openBackend(), std::exchange(m_beforeFirstLook, {}), m_beforeManifestWrite);
            },
            privateFolder(), "Studio" });

        m_manager->setSyncPairs({ pairOver(*m_side, localFolder(), usualDeviceName(*m_side)) });
        m_manager->saveSyncPairs();
    }

    SyncPair current() const { return m_manager->syncPairs().value(0); }

    QFuture<void> start()
    {
        return m_manager->syncPair(
            current(), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
                confirmation.answer(false);
            });
    }

    void sync() { waitFor(start()); }

    // Runs the pair until the peer holds it, makes the change meanwhile and lets the run go on to its end.
    void syncWhileHeld(const std::function<void()>& change) { runWhileHeld(*m_side, start(), change); }

    // From now on the phone's storage cannot read the item: its attributes (iPhone) or its stat and its
    // line of the folder listing (adb) answer an I/O error. The MTP phone answers its next listing of a
    // folder with an error.
    void makeUnreadable(const QString& relativePath)
    {
        switch (GetParam()) {
        case Peer::iOS:
            static_cast<iOSSide&>(*m_side).container().changeFaults([&](SimulatedAFCFaults& faults) {
                faults.fileInfoStatuses["/Documents/" + relativePath] = SimulatedAFCFaults::ioError;
            });
            break;
        case Peer::adb:
            static_cast<ADBSide&>(*m_side).fake().makeUnreadable("Pair/" + relativePath);
            break;
        case Peer::mtp:
            phone.injectFault(
                MTPOperationCode::getObjectHandles, SimulatedMTPResponder::Fault::errorResponse);
            break;
        }
    }

    // The phone is unplugged, at the latest when the run next looks at the item (the simulated iPhone
    // goes at that look itself).
    void unplugAtLookAt(const QString& relativePath)
    {
        switch (GetParam()) {
        case Peer::iOS:
            static_cast<iOSSide&>(*m_side).container().changeFaults([&](SimulatedAFCFaults& faults) {
                faults.vanishAt = SimulatedAFCFaults::Request { "GetFileInfo", "/Documents/" + relativePath };
            });
            break;
        case Peer::adb:
            static_cast<ADBSide&>(*m_side).fake().setDevices({});
            break;
        case Peer::mtp:
            phone.unplug();
            break;
        }
    }

    // The phone is unplugged before the run writes anything more to it.
    void unplugBeforeTheNextWrite()
    {
        if (GetParam() == Peer::iOS)
            static_cast<iOSSide&>(*m_side).detachAfterBytes(0);
        else
            unplugAtLookAt(QString());
    }

    // The peer holds the run once the bytes of its next upload are on the phone, before its last look.
    void holdAfterNextUploadsBytes()
    {
        if (GetParam() != Peer::mtp) {
            m_side->holdNextUpload();
            return;
        }
        // Over MTP the bytes travel in SendObject's data phase: the command after it is held.
        phone.holdCommand(
            [sent = false](const SimulatedMTPResponder::Command& command) mutable {
                if (sent)
                    return true;
                sent = command.code == rawValue(MTPOperationCode::sendObject);
                return false;
            },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
    }

    // The run ended through its error exit: the pair shows an error, its last sync date is the one it
    // had, and the end was stored.
    void expectFailedRun(const std::optional<QDateTime>& lastSynced) const
    {
        const SyncPair pair = current();
        EXPECT_EQ(pair.status.kind(), SyncStatus::Kind::error) << pair.status.label().toStdString();
        EXPECT_EQ(pair.progress.stage, "Error");
        EXPECT_EQ(pair.lastSyncedAt, lastSynced);
        EXPECT_EQ(SyncPairStore(*m_settings.open()).load().value(0).status.kind(), SyncStatus::Kind::error);
    }

    void expectFailedLastLookAtZ()
    {
        const std::optional<QDateTime> lastSynced = current().lastSyncedAt;
        m_side->holdNextUpload();
        syncWhileHeld([this] {
            m_side->write("z.txt", "saved on the phone meanwhile", QDateTime::currentDateTimeUtc());
            makeUnreadable("z.txt");
        });

        expectFailedRun(lastSynced);
        EXPECT_EQ(m_side->read("z.txt"), "saved on the phone meanwhile");
        EXPECT_EQ(m_side->temporaryFiles(), QStringList());
    }

    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
    std::function<void()> m_beforeFirstLook; // for the next run only
    std::function<void()> m_beforeManifestWrite;
};

// The phone saves z.txt while the computer's new or edited z.txt is on its way, and then answers the
// look at z.txt just before the copy would take its name with an I/O error: that answer is no "nothing
// there". The copy does not take the name, its temporary file goes, and the run says that it failed.
TEST_P(SyncRunLastLookTest, ALastLookAnsweredWithAnErrorLeavesANewPathAndFailsTheRun)
{
    writeLocal("z.txt", "new on the computer");
    expectFailedLastLookAtZ();
}

TEST_P(SyncRunLastLookTest, ALastLookAnsweredWithAnErrorLeavesAnEditedPathAndFailsTheRun)
{
    writeLocal("z.txt", "synced");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());
    writeLocal("z.txt", "edited on the computer", later(60));
    expectFailedLastLookAtZ();
}

// The phone is unplugged at the run's last look before the rename of its only upload: the edit did not
// reach the phone and no manifest can be stored there, so the run must not read "Up to date".
TEST_P(SyncRunLastLookTest, APhoneUnpluggedAtTheLastLookFailsTheRun)
{
    writeLocal("doc.txt", "synced");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());
    const std::optional<QDateTime> lastSynced = current().lastSyncedAt;
    writeLocal("doc.txt", "edited on the computer", later(60));
    holdAfterNextUploadsBytes();
    syncWhileHeld([this] { unplugAtLookAt("doc.txt"); });

    expectFailedRun(lastSynced);
    EXPECT_EQ(m_side->read("doc.txt"), "synced");
}

// The same when the look before the upload gets no answer.
TEST_P(SyncRunLastLookTest, APhoneUnpluggedAtTheLookBeforeAnUploadFailsTheRun)
{
    writeLocal("doc.txt", "synced");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());
    const std::optional<QDateTime> lastSynced = current().lastSyncedAt;
    writeLocal("doc.txt", "edited on the computer", later(60));
    m_beforeFirstLook = [this] { unplugAtLookAt("doc.txt"); };
    sync();

    expectFailedRun(lastSynced);
    EXPECT_EQ(m_side->read("doc.txt"), "synced");
}

// The copies reached the phone, the device copy of the manifest did not: the next run would plan from
// the older one, so this run failed.
TEST_P(SyncRunLastLookTest, AManifestThatThePhoneDoesNotTakeFailsTheRun)
{
    writeLocal("a.txt", "synced");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());
    const std::optional<SyncManifest> before = m_side->manifest();
    ASSERT_TRUE(before);
    const std::optional<QDateTime> lastSynced = current().lastSyncedAt;
    writeLocal("b.txt", "new on the computer");
    m_beforeManifestWrite = [this] { unplugBeforeTheNextWrite(); };
    sync();

    expectFailedRun(lastSynced);
    EXPECT_TRUE(current().status.label().contains("Could not store the sync manifest"))
        << current().status.label().toStdString();
    EXPECT_EQ(m_side->manifest(), before);
}

// Over the adb tool the listing shows the minute only: a phone save of the same size within the listed
// minute, made while the computer's edit is pushed, must still be seen at the last look and kept.
TEST_P(SyncRunLastLookTest, APhoneSaveOfTheSameSizeWithinTheListedMinuteIsKept)
{
    if (GetParam() != Peer::adb)
        GTEST_SKIP() << "only the tool's listing shows whole minutes";
    // The upload gives the phone's copy the computer file's date: a whole minute.
    writeLocal("doc.txt", "version one", past());
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());
    ASSERT_EQ(m_side->modified("doc.txt"), past());
    writeLocal("doc.txt", "edited on the computer", later(60));
    m_side->holdNextUpload();
    syncWhileHeld([this] { m_side->write("doc.txt", "version two", past().addSecs(30)); });

    EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
    EXPECT_EQ(m_side->read("doc.txt"), "version two");
    EXPECT_EQ(m_side->temporaryFiles(), QStringList());
    const std::optional<SyncManifest> manifest = m_side->manifest();
    ASSERT_TRUE(manifest);
    EXPECT_FALSE(manifest->hosts.value(m_manager->macHostID()).files.contains("doc.txt"));
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunLastLookTest, allPeers(), peerTestName);

} // namespace
