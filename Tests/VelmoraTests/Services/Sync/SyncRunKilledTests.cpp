// A sync run killed midway (the application ended by a crash, a logout or a power cut) in a process of
// its own, and the pair's next run in the test's process, over each of the device peers: no part of a
// file ever stands under its name for the next run to take for the user's, and what the killed run left
// on the computer, hidden beside the user's files, goes with the next run.

#include "Fixtures/KilledProcess.h"
#include "Services/Sync/SyncRunReporter.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "SyncRunFixture.h"

#include <algorithm>
#include <cerrno>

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
                if (inChild)
                    inChild();
                SyncRun::Setup setup { pair, m_side->device(), m_hostID, "Studio",
                    [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, {},
                    privateFolder(),
                    std::make_shared<SyncTemporaryRecord>(privateFolder(), stateFolder(), settingsFile,
                        format, pair.id.toString(QUuid::WithoutBraces)),
                    steps(gate) };
                const SyncRunReporter reporter(
                    *m_manager, pair.id, std::make_shared<std::atomic_bool>(false));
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
            gates.reachedInChild = holding;
            killed = runKilled(steps, gates, hold);
        } else {
            hold();
            gates.reachedInParent = holding;
            killed = runKilled(steps, gates);
            m_side->release();
        }
        return killed;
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
    QStringList hiddenLocalEntries() const
    {
        QStringList entries;
        QDirIterator walk(localFolder(),
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString relative = QDir(localFolder()).relativeFilePath(walk.next());
            const QStringList names = relative.split('/');
            const qsizetype hidden = std::find_if(names.cbegin(), names.cend(), [](const QString& name) {
                return name.startsWith('.');
            }) - names.cbegin();
            if (hidden == names.size() - 1)
                entries.append(relative);
        }
        entries.sort();
        return entries;
    }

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

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunKilledTest, allPeers(), peerTestName);
INSTANTIATE_TEST_SUITE_P(
    AndroidPeers, SyncRunKilledUploadTest, ::testing::Values(Peer::adb, Peer::mtp), peerTestName);

} // namespace
