// A sync run killed midway (the application ended by a crash, a logout or a power cut) in a process of
// its own, and the pair's next run in the test's process, over each of the device peers: no part of a
// file ever stands under its name for the next run to take for the user's, and what the killed run left
// on the computer, hidden beside the user's files, and on the phone goes with the next runs, also when
// the computer was started again in between (a power cut always ends so), which empties its temporary
// directory.

#include "Fixtures/KilledProcess.h"
#include "Services/Sync/SyncRunReporter.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "SyncRunFixture.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

using namespace SyncRunTesting;

namespace {

const QString clip = QStringLiteral("clip.mp4");

class SyncRunKilledTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        makeSide(GetParam());
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_pair = pairOver(*m_side, localFolder(), usualDeviceName(*m_side));
        m_manager->setSyncPairs({ m_pair });
        m_manager->saveSyncPairs();
        m_hostID = m_manager->macHostID();
        QDir().mkpath(localFolder());
    }

    // Placing steps of a file system that takes a name only by making a file there (as FUSE mounts such
    // as exFAT do): no rename that keeps what has the name, no hard links. gate, when given, is called
    // by the named step once the system has carried it out.
    static SyncDownloadTarget::NoReplaceSteps withoutNoReplace(
        const std::string& gatedStep = {}, const std::function<void()>& gate = {})
    {
        const SyncDownloadTarget::NoReplaceSteps system = SyncDownloadTarget::systemSteps();
        SyncDownloadTarget::NoReplaceSteps steps;
        steps.rename = [](const char*, const char*) {
            errno = EINVAL;
            return -1;
        };
        steps.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
        steps.createNew = [=](const char* path) {
            const int made = system.createNew(path);
            if (gatedStep == "createNew" && gate)
                gate();
            return made;
        };
        steps.replace = [=](const char* from, const char* to) {
            if (gatedStep == "replace" && gate)
                gate();
            return system.replace(from, to);
        };
        return steps;
    }

    // A run of the pair in a process of its own, killed at a gate; false when it was not.
    bool runKilled(
        const std::function<SyncDownloadTarget::NoReplaceSteps(const std::function<void()>& gate)>& steps,
        const KilledProcess::Gates& gates, const std::function<void()>& inChild = {})
    {
        const SyncPair pair = m_manager->syncPairs().value(0);
        const QString settingsFile = m_handle->fileName();
        const QSettings::Format format = m_handle->format();
        return KilledProcess::killAtGate(
            [&](const std::function<void()>& gate) {
                // A process made by fork() goes on with its parent's random numbers: the hidden names the
                // run draws would be drawn again by the next run in the test's process, as a started
                // application never does. The child's go far ahead of any the parent draws.
                QRandomGenerator::global()->discard(1ULL << 20);
                if (inChild)
                    inChild();
                SyncRun::Setup setup { pair, m_side->device(), m_hostID, "Studio",
                    [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, {},
                    privateFolder(),
                    std::make_shared<SyncTemporaryRecord>(privateFolder(), stateFolder(), settingsFile,
                        format, pair.id.toString(QUuid::WithoutBraces)),
                    steps(gate) };
                const SyncRunReporter reporter(*m_manager, pair.id, std::stop_source());
                SyncRun(std::move(setup), reporter).run([] {});
            },
            gates);
    }

    // A run killed once the peer holds it where hold() asked (DeviceSide::holdNextUpload() and the
    // like). The hold is set, and looked at, where the peer keeps its state: the simulated MTP phone
    // lives on in the child's copy of it.
    bool runKilledWhileHeld(
        const std::function<void()>& hold,
        const std::function<SyncDownloadTarget::NoReplaceSteps(const std::function<void()>&)>& steps
        = [](const std::function<void()>&) { return SyncDownloadTarget::systemSteps(); })
    {
        KilledProcess::Gates gates;
        const auto holding = [this] { return m_side->isHolding(); };
        bool killed = false;
        if (GetParam() == Peer::mtp) {
            // What the child did to its copy of the phone is what the phone holds after the kill.
            const std::string left
                = QFile::encodeName(m_local.filePath("phone-after-the-kill")).toStdString();
            gates.reachedInChild = [this, holding, left] { return holding() && phone.saveStorage(left); };
            killed = runKilled(steps, gates, hold);
            EXPECT_TRUE(phone.loadStorage(left));
        } else {
            hold();
            gates.reachedInParent = holding;
            killed = runKilled(steps, gates);
            m_side->release();
        }
        return killed;
    }

    // The computer starts again (SyncRunFixture::restart()); the phone, plugged in all along, is found
    // anew.
    void restartTheComputer()
    {
        restart();
        if (GetParam() == Peer::mtp)
            phone.plugInAgain();
    }

    // The hidden files in the pair's folder on the phone, but for the manifest.
    QStringList hiddenOnThePhone() const
    {
        QStringList names = m_side->temporaryFiles();
        names.removeAll(SyncManifest::fileName);
        return names;
    }

    // The pair's next run, in the test's process.
    void sync(const SyncDownloadTarget::NoReplaceSteps& steps = SyncDownloadTarget::systemSteps())
    {
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, privateFolder(),
            "Studio", steps, stateFolder() });
        const QFuture<void> run = m_manager->syncPair(
            m_manager->syncPairs().value(0), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
                confirmation.answer(false);
            });
        waitFor(run);
        const SyncPair after = m_manager->syncPairs().value(0);
        EXPECT_EQ(after.status, SyncStatus::completed()) << after.status.label().toStdString();
    }

    // The hidden entries anywhere below the pair's folder on this computer (a hidden folder's own
    // contents left out), by relative path, sorted.
    QStringList hiddenLocalEntries() const { return hiddenEntriesBelow(localFolder()); }

    // The files in the private folder other than the records of runs.
    QStringList privateFiles() const
    {
        QStringList files;
        QDirIterator walk(
            privateFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (!path.endsWith(SyncTemporaryRecordFile::suffix))
                files.append(QDir(privateFolder()).relativeFilePath(path));
        }
        return files;
    }

    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
    SyncPair m_pair;
    QString m_hostID;
};

TEST_P(SyncRunKilledTest, ADownloadKilledOnceItsNameIsHeldLeavesTheNextRunTheWholeFile)
{
    const QByteArray whole = pattern(3 * 64 * 1024);
    // Once the name holds the empty file made for it, and just before the download replaces it.
    for (const std::string killedAt : { "createNew", "replace" }) {
        SCOPED_TRACE(killedAt);
        QDir(localFolder()).removeRecursively();
        QDir().mkpath(localFolder());
        if (m_side->read(SyncManifest::fileName))
            m_side->remove(SyncManifest::fileName);
        m_side->write(clip, whole, past());
        ASSERT_TRUE(runKilled(
            [killedAt](const std::function<void()>& gate) { return withoutNoReplace(killedAt, gate); }, {}))
            << "the run was not killed there";
        // Never a part of the file under its name: at most the empty file that holds it.
        EXPECT_EQ(readLocal(clip).value_or(QByteArray()), QByteArray());

        sync(withoutNoReplace());

        EXPECT_EQ(m_side->read(clip), whole);
        EXPECT_EQ(readLocal(clip), whole);
        EXPECT_EQ(hiddenLocalEntries(), QStringList { SyncManifest::fileName });
    }
}

TEST_P(SyncRunKilledTest, ADownloadKilledMidwayLeavesNothingHiddenAfterTheNextRun)
{
    const QByteArray whole = pattern(3 * 64 * 1024);
    m_side->write(clip, whole, past());
    writeLocal(".velmora-Us3rF1le", "the user's own");
    ASSERT_TRUE(runKilledWhileHeld([this] { m_side->holdDownloadOf(clip); }));
    ASSERT_GT(hiddenLocalEntries().size(), 1) << "the killed run left nothing to clean up";
    EXPECT_EQ(localFiles(), QStringList());

    sync();

    EXPECT_EQ(readLocal(clip), whole);
    EXPECT_EQ(hiddenLocalEntries(), (QStringList { ".velmora-Us3rF1le", SyncManifest::fileName }));
    EXPECT_EQ(readLocal(".velmora-Us3rF1le"), "the user's own");
}

TEST_P(SyncRunKilledTest, ADownloadKilledMidwayThenARestartLeavesNothingHiddenAfterTheNextRuns)
{
    const QByteArray whole = pattern(3 * 64 * 1024);
    m_side->write(clip, whole, past());
    ASSERT_TRUE(runKilledWhileHeld([this] { m_side->holdDownloadOf(clip); }));
    ASSERT_FALSE(hiddenLocalEntries().isEmpty()) << "the killed run left nothing to clean up";

    restartTheComputer();
    sync();
    sync();

    EXPECT_EQ(readLocal(clip), whole);
    EXPECT_EQ(hiddenLocalEntries(), QStringList { SyncManifest::fileName });
    EXPECT_EQ(hiddenOnThePhone(), QStringList());
}

TEST_P(SyncRunKilledTest, AnUploadKilledMidwayThenARestartLeavesNothingHiddenOnEitherSide)
{
    const QByteArray cut = pattern(3 * 64 * 1024);
    const QByteArray song = pattern(2 * 64 * 1024, 'b');
    writeLocal("a.mp3", cut); // sent first
    writeLocal("song.mp3", song);
    ASSERT_TRUE(runKilledWhileHeld([this] { m_side->holdNextUpload(); }));

    restartTheComputer();
    // The file whose upload was cut short is deleted: nothing hidden may keep its bytes.
    ASSERT_TRUE(QFile::remove(localPath("a.mp3")));
    sync();
    sync();

    EXPECT_EQ(m_side->visibleFiles(), QStringList { "song.mp3" });
    EXPECT_EQ(m_side->read("song.mp3"), song);
    EXPECT_EQ(hiddenLocalEntries(), QStringList { SyncManifest::fileName });
    EXPECT_EQ(hiddenOnThePhone(), QStringList());
}

// On a computer folder that takes a name only by making a file there, a download killed while the name
// is held by the empty file made for it, and the record of it no longer matching what the next run finds:
// the empty file is never taken for a newer copy of the user's, but a file the user wrote into it is.
TEST_P(SyncRunKilledTest, AReservedNameWhoseRecordNoLongerMatchesNeverWinsOverThePhonesFile)
{
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool writtenByTheUser = false;
        // The pair synced the file before, then the user deleted it on the computer and kept it on the
        // phone (refusing the deletion): the empty file is a change of the user's by the base entry.
        bool syncedBefore = false;
    };
    const auto forgetTheRecord
        = [this] { ASSERT_TRUE(QDir(SyncTemporaryRecord::folderIn(stateFolder())).removeRecursively()); };
    const QString settled = localFolder();
    const QString moved = m_local.filePath("Moved");
    const std::vector<Case> cases {
        { "the record is gone", forgetTheRecord },
        { "the record of a file synced before is gone", forgetTheRecord, false, true },
        { "new inode numbers after a remount",
            [this] {
                const QByteArray path = QFile::encodeName(localPath(clip));
                struct stat before { };
                ASSERT_EQ(::stat(path.constData(), &before), 0);
                const QString copy = localPath("remounted");
                ASSERT_TRUE(QFile::copy(localPath(clip), copy));
                setModified(copy, QFileInfo(localPath(clip)).lastModified());
                ASSERT_TRUE(QFile::remove(localPath(clip)));
                ASSERT_TRUE(QFile::rename(copy, localPath(clip)));
                struct stat after { };
                ASSERT_EQ(::stat(path.constData(), &after), 0);
                ASSERT_NE(after.st_ino, before.st_ino);
                ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            } },
        { "the pair's folder moved",
            [&] {
                ASSERT_TRUE(QDir().rename(settled, moved));
                SyncPair pair = m_manager->syncPairs().value(0);
                pair.localFolderPath = moved;
                m_manager->updateSyncPair(pair);
            } },
        { "the user wrote into it", [this] { writeLocal(clip, "the user's own", later(5)); }, true },
    };
    const QByteArray whole = pattern(3 * 64 * 1024);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QDir(settled).removeRecursively();
        QDir(moved).removeRecursively();
        QDir().mkpath(settled);
        SyncPair pair = m_manager->syncPairs().value(0);
        pair.localFolderPath = settled;
        m_manager->updateSyncPair(pair);
        if (m_side->read(SyncManifest::fileName))
            m_side->remove(SyncManifest::fileName);
        m_side->write(clip, whole, past());
        if (row.syncedBefore) {
            sync();
            ASSERT_TRUE(QFile::remove(localPath(clip)));
        }
        ASSERT_TRUE(runKilled(
            [](const std::function<void()>& gate) { return withoutNoReplace("replace", gate); }, {}))
            << "the run was not killed there";
        ASSERT_EQ(readLocal(clip), QByteArray()) << "the name is not held by an empty file";
        row.meanwhile();

        sync(withoutNoReplace());

        const QString folder = m_manager->syncPairs().value(0).localFolderPath;
        if (row.writtenByTheUser) {
            EXPECT_EQ(readFile(folder + "/" + clip), "the user's own");
        } else {
            // Sizes first: a file of 192 KiB makes a long message.
            EXPECT_EQ(m_side->read(clip).value_or(QByteArray()).size(), whole.size());
            EXPECT_TRUE(m_side->read(clip) == whole);
            EXPECT_EQ(readFile(folder + "/" + clip).value_or(QByteArray()).size(), whole.size());
            EXPECT_TRUE(readFile(folder + "/" + clip) == whole);
        }
    }
}

class SyncRunKilledUploadTest : public SyncRunKilledTest { };

TEST_P(SyncRunKilledUploadTest, AnUploadKilledMidwayLeavesNothingHiddenAfterTheNextRun)
{
    const QByteArray whole = pattern(3 * 64 * 1024);
    writeLocal("Music/song.mp3", whole);
    writeLocal("Music/.velmora-Us3rF1le", "the user's own");
    ASSERT_TRUE(runKilledWhileHeld([this] { m_side->holdNextUpload(); }));
    ASSERT_GT(hiddenLocalEntries().size(), 1) << "the killed run left nothing to clean up";

    sync();

    EXPECT_EQ(m_side->read("Music/song.mp3"), whole);
    EXPECT_EQ(hiddenLocalEntries(), (QStringList { ".velmora.sync", "Music/.velmora-Us3rF1le" }));
    EXPECT_EQ(privateFiles(), QStringList());
}

// An upload of a file the phone holds puts the new copy there under a hidden name, renames the phone's
// file aside, gives the copy the name and deletes the file aside.
class SyncRunKilledPlacingTest : public SyncRunKilledTest {
protected:
    // Holds the copy's rename, once the phone's file is aside.
    void holdTheCopysRename()
    {
        if (GetParam() == Peer::mtp) {
            auto renames = std::make_shared<int>(0);
            phone.holdCommand(
                [renames](const SimulatedMTPResponder::Command& command) {
                    return command.code == rawValue(MTPOperationCode::setObjectPropValue) && ++*renames == 2;
                },
                SimulatedMTPResponder::HoldPoint::beforeAnswer);
            return;
        }
        // The rename's command line begins with a look at the name it gives.
        dynamic_cast<ADBSide&>(*m_side).fake().holdNext("shell [ -e '/sdcard/Pair/photo.jpg' ] && !");
    }
};

TEST_P(SyncRunKilledPlacingTest, AKillRightAfterThePhonesFileWentAsideThenARestartLeaveThePhotoUnderItsName)
{
    writeLocal("photo.jpg", "taken on the phone", past());
    sync();
    ASSERT_EQ(m_side->read("photo.jpg"), "taken on the phone");
    writeLocal("photo.jpg", "edited on the computer", later(10));
    ASSERT_TRUE(runKilledWhileHeld([this] { holdTheCopysRename(); }));
    ASSERT_EQ(m_side->read("photo.jpg"), std::nullopt) << "the phone's file is not aside";

    restartTheComputer();
    sync();
    sync();

    EXPECT_EQ(m_side->visibleFiles(), QStringList { "photo.jpg" });
    EXPECT_EQ(m_side->read("photo.jpg"), "edited on the computer");
    EXPECT_EQ(readLocal("photo.jpg"), "edited on the computer");
    EXPECT_EQ(hiddenOnThePhone(), QStringList());
    EXPECT_EQ(hiddenLocalEntries(), QStringList { SyncManifest::fileName });
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunKilledTest, allPeers(), peerTestName);
INSTANTIATE_TEST_SUITE_P(
    AndroidPeers, SyncRunKilledPlacingTest, ::testing::Values(Peer::adb, Peer::mtp), peerTestName);
INSTANTIATE_TEST_SUITE_P(
    AndroidPeers, SyncRunKilledUploadTest, ::testing::Values(Peer::adb, Peer::mtp), peerTestName);

} // namespace
