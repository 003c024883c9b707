/*
 * Parameterised end-to-end tests run a SyncManager over each device peer and check what each run
 * leaves behind: the computer folder, the device folder, both manifests, the stored pair and the
 * completion notices. SyncRunTest builds each manager on its own QSettings handle and gives it a
 * backend factory. The factory wraps the peer's backend in an ObservedBackend, whose hooks let a
 * test act before an upload or after a download, or make uploads go missing and downloads differ.
 * A run starts through syncPair with the pair as the manager stores it, a device list holding only
 * the peer's device, and a deletion handler whose Answer decides the reply; sync() blocks until
 * the run's future ends. Two subclasses add deletion scenarios and sequences that must never lose
 * a file, and the three suites are instantiated once per peer at the end.
 */
#include "SyncRunFixture.h"

#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <cstdio>

using namespace SyncRunTesting;

namespace {

// How the deletion handler replies: yes and no answer at once, drop lets the confirmation go out
// of scope unanswered, and hold keeps it in m_held so that the test answers later while the run
// waits.
enum class Answer { yes, no, drop, hold };

// End-to-end runs of one pair over each of the three device peers: the simulated iPhone, the fake adb
// tool and the simulated MTP phone, each reached through the backend the application uses for it.
class SyncRunTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    // The side is made first because both the backend factory and addPair read m_side. The notice
    // connection is made before any run, so every completion of any manager lands in m_notices.
    void SetUp() override
    {
        // Stops the test before anything else is built when m_local is not valid.
        ASSERT_TRUE(m_local.isValid());
        makeSide(GetParam());
        // With m_context as the receiver, Qt drops this connection when the fixture is destroyed,
        // so a notice sent after the test cannot reach a freed fixture.
        QObject::connect(&AppNotifications::shared(), &AppNotifications::velmoraSyncDidComplete, &m_context,
            [this](const SyncPair& pair) { m_notices.append(pair); });
        // The computer name given here is what the host entry in the manifest records as macName;
        // the first test expects "Studio".
        m_manager = makeManager(m_settings, "Studio");
        m_pair = addPair(*m_manager, localFolder());
    }

    // Each call opens a new handle on the given store and keeps it in m_handles for the fixture's
    // lifetime. A second manager, as in the two-computer tests, therefore works on its own
    // settings file.
    std::unique_ptr<SyncManager> makeManager(TemporarySettings& store, const QString& computerName)
    {
        m_handles.push_back(store.open());
        auto manager = std::make_unique<SyncManager>(*m_handles.back());
        // The factory checks that the manager asks for the device that start() offered. It then
        // wraps a fresh backend of the peer with the fixture's current hooks and flags, so hooks
        // set before a sync() act on the backend that run is given.
        manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo& device, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                EXPECT_EQ(device, m_side->device());
                auto backend = std::make_shared<ObservedBackend>(
                    m_side->openBackend(), m_beforeUpload, m_loseUploads, m_spoilDownloads);
                // afterDownload is set on the backend itself, not passed to the constructor; it is
                // read from m_afterDownload each time a backend is made.
                backend->afterDownload = m_afterDownload;
                return backend;
            },
            privateFolder(), computerName, SyncDownloadTarget::systemSteps(), stateFolder() });
        return manager;
    }

    // Builds a pair over the peer for the given folder and lets setUp adjust it. It then appends
    // the pair to the manager's list and saves it, so the pair is also in the settings store that
    // some tests read back. The folder need not exist yet; the two-computer tests create it
    // afterwards.
    QUuid addPair(
        SyncManager& manager, const QString& folder, const std::function<void(SyncPair&)>& setUp = {})
    {
        SyncPair pair = pairOver(*m_side, folder, usualDeviceName(*m_side));
        if (setUp)
            setUp(pair);
        QList<SyncPair> pairs = manager.syncPairs();
        pairs.append(pair);
        manager.setSyncPairs(pairs);
        // Saving here makes the stored list the baseline; the test of a pair removed mid-run
        // compares the settings file against it byte for byte.
        manager.saveSyncPairs();
        return pair.id;
    }

    // Read, change, write back: any setting meant for a run must be configured before start(),
    // which reads the pair again through current().
    void configure(const std::function<void(SyncPair&)>& change)
    {
        SyncPair pair = current();
        change(pair);
        m_manager->updateSyncPair(pair);
    }

    // Defaults to the fixture's manager and pair. A missing id records a failure but returns a
    // default pair, so the test continues and the checks made on that pair fail as well.
    SyncPair current(SyncManager* manager = nullptr, std::optional<QUuid> id = std::nullopt) const
    {
        SyncManager& owner = manager ? *manager : *m_manager;
        for (const SyncPair& pair : owner.syncPairs()) {
            if (pair.id == id.value_or(m_pair))
                return pair;
        }
        ADD_FAILURE() << "no such pair";
        return {};
    }

    // Every question adds its candidates to m_asked and increments m_questions, so a test sees
    // both how many times it was asked and every path offered across all questions.
    SyncManager::DeleteConfirmHandler handler(Answer answer)
    {
        return [this, answer](const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation) {
            m_asked.append(candidates);
            ++m_questions;
            switch (answer) {
            case Answer::yes:
                confirmation.answer(true);
                break;
            case Answer::no:
                confirmation.answer(false);
                break;
            case Answer::drop:
                break;
            case Answer::hold:
                // The confirmation is copied into the optional; the run stays waiting until the
                // test calls answer on this copy.
                m_held = confirmation;
                break;
            }
        };
    }

    // The pair is read from the given manager at start time, so settings changed through
    // configure() are the ones the run uses. The device provider always returns the single device
    // of the peer.
    QFuture<void> start(SyncManager& manager, const QUuid& id, Answer answer)
    {
        return manager.syncPair(
            current(&manager, id), [this] { return QList<DeviceInfo> { m_side->device() }; },
            handler(answer));
    }

    // Blocks until the run's future has finished; the run's results are then in the manager's pair
    // and on both sides.
    void sync(Answer answer = Answer::yes) { waitFor(start(*m_manager, m_pair, answer)); }

    // What an editor does on saving: the new version written aside, then renamed over the file; dated
    // now, as saved files are.
    void saveAside(const QString& relativePath, const QByteArray& bytes)
    {
        // The new bytes go to a sibling named ".saving" in the target's own folder and are then
        // renamed over the target. The path then names a different file, not the same file
        // rewritten in place.
        const QString aside = QFileInfo(localPath(relativePath)).dir().filePath(".saving");
        QFile file(aside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        // std::rename returns 0 on success; any other value fails the helper.
        ASSERT_EQ(std::rename(QFile::encodeName(aside).constData(),
                      QFile::encodeName(localPath(relativePath)).constData()),
            0);
    }

    // Runs the pair until the peer holds it where the test asked (DeviceSide::holdNextUpload() and
    // the like), makes the change meanwhile, lets the run go on and waits for its end.
    void syncWhileHeld(const std::function<void()>& change, Answer answer = Answer::yes)
    {
        // The change is made while the peer holds the run at the chosen point; the run then
        // resumes and the helper waits for it to end.
        runWhileHeld(*m_side, start(*m_manager, m_pair, answer), change);
    }

    void expectCompleted() const
    {
        const SyncPair pair = current();
        // The label is printed on failure so that the status actually reached is visible.
        EXPECT_EQ(pair.status, SyncStatus::completed()) << pair.status.label().toStdString();
        EXPECT_EQ(pair.progress.stage, "Completed");
    }

    // Both folders hold exactly these files with the same bytes.
    void expectBothSidesHold(const QStringList& files) const
    {
        // The expected lists are written in code-point order, uppercase before lowercase
        // ("Docs/b.txt" before "a.txt"), because each listing is compared as a whole.
        EXPECT_EQ(localFiles(), files);
        EXPECT_EQ(m_side->visibleFiles(), files);
        for (const QString& file : files)
            EXPECT_EQ(readLocal(file), m_side->read(file)) << file.toStdString();
    }

    QStringList trackedFiles(const SyncManifest& manifest, const QString& host) const
    {
        // value() gives a default entry for a host that is not in the manifest, so an unknown host
        // yields an empty list instead of a failure.
        QStringList files = manifest.hosts.value(host).files.keys();
        files.sort();
        return files;
    }

    // Over MTP the Android backend takes no content sample (that needs the adb tool), so copies of
    // equal size count as differing and are copied again.
    bool comparesSamples() const { return GetParam() != Peer::mtp; }

    // The settings store of the main manager; tests also read it back to check what was saved.
    TemporarySettings m_settings;
    // The handles that managers are built on, one per makeManager call, kept until the fixture
    // ends.
    std::vector<std::unique_ptr<QSettings>> m_handles;
    std::unique_ptr<SyncManager> m_manager;
    QUuid m_pair;
    // Called with the upload's number before each upload of a run; the tests treat 1 as the first
    // upload and 2 as the second.
    std::function<void(int)> m_beforeUpload;
    // Called with the download's number after each download.
    std::function<void(int)> m_afterDownload;
    // When set, an upload leaves nothing on the device that the run can confirm; the device
    // listing stays empty.
    bool m_loseUploads = false;
    // When set, a downloaded copy does not match the device file; the tests find the computer copy
    // with an extra '!' at its end.
    bool m_spoilDownloads = false;
    QObject m_context;
    // Every pair handed to the completion notification, in order; tests expect exactly one per
    // finished run.
    QList<SyncPair> m_notices;
    QList<DeletionCandidate> m_asked;
    int m_questions = 0;
    // The confirmation kept by Answer::hold until the test answers it and resets this member.
    std::optional<DeletionConfirmation> m_held;
};

TEST_P(SyncRunTest, AFirstTwoWayRunMergesBothSidesAndWritesBothManifests)
{
    // The computer side gets three files and the device three, with same.txt holding identical
    // bytes on both.
    writeLocal("a.txt", pattern(10));
    writeLocal("Docs/b.txt", pattern(20, 'b'));
    writeLocal("same.txt", "same bytes");
    m_side->write("c.txt", pattern(30, 'c'), past(5));
    m_side->write("Photos/2024/d.jpg", pattern(5000, 'd'), past(5));
    m_side->write("same.txt", "same bytes", past(9));

    // A first two-way run has no base entries, so every file present on only one side is copied to
    // the other.
    sync();

    expectCompleted();
    expectBothSidesHold({ "Docs/b.txt", "Photos/2024/d.jpg", "a.txt", "c.txt", "same.txt" });
    const SyncPair pair = current();
    // With content samples, same.txt is found alike and not copied: 4 copies of 10 + 20 + 30 +
    // 5000 = 5060 bytes. Without samples (MTP), same.txt is copied as well: 5 copies and 5070
    // bytes, since "same bytes" is 10 bytes long.
    const qint64 copies = comparesSamples() ? 4 : 5;
    const qint64 bytes = 10 + 20 + 30 + 5000 + (comparesSamples() ? 0 : 10);
    EXPECT_EQ(pair.progress.totalFiles, copies);
    EXPECT_EQ(pair.progress.completedFiles, copies);
    EXPECT_EQ(pair.progress.totalBytes, bytes);
    EXPECT_EQ(pair.progress.completedBytes, bytes);
    // When the run ends, no file is in flight, so the current file's byte count is back to 0.
    EXPECT_EQ(pair.progress.currentFileBytes, 0);
    EXPECT_TRUE(pair.lastSyncedAt);
    EXPECT_EQ(m_questions, 0);
    // One notice for one run, carrying the same pair the manager holds afterwards.
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0], pair);
    // The status stored in settings after the run is already the completed one, not a status from
    // during the run.
    EXPECT_EQ(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray())[0].status,
        SyncStatus::completed());

    const std::optional<SyncManifest> local = LocalManifestFile(localFolder()).read();
    ASSERT_TRUE(local);
    // The run writes the same manifest to the device and to the computer folder.
    EXPECT_EQ(m_side->manifest(), local);
    const QString host = m_manager->macHostID();
    EXPECT_EQ(trackedFiles(*local, host),
        (QStringList { "Docs/b.txt", "Photos/2024/d.jpg", "a.txt", "c.txt", "same.txt" }));
    const SyncHostEntry entry = local->hosts.value(host);
    EXPECT_EQ(entry.macName, "Studio");
    EXPECT_EQ(entry.deviceUDID, pair.deviceUDID);
    EXPECT_EQ(entry.remoteFolderPath, pair.remoteFolderPath);
    EXPECT_EQ(entry.localFolderPath, pair.localFolderPath);
    // The computer copy's size and date; the device copy's own date may be held beside it.
    const std::optional<SyncFileEntry> localA = SyncManager::getLocalFileEntry(localPath("a.txt"));
    ASSERT_TRUE(localA);
    EXPECT_EQ(entry.files.value("a.txt").size, localA->size);
    EXPECT_EQ(entry.files.value("a.txt").modifiedDate, localA->modifiedDate);
}

TEST_P(SyncRunTest, EditsOnEachSideReachTheOther)
{
    writeLocal("a.txt", pattern(10));
    m_side->write("b.txt", pattern(10, 'b'), past());
    sync();

    // Dates after the first run mark each file as edited on its own side; each edit should travel
    // to the other side.
    writeLocal("a.txt", "edited on the computer", later(60));
    m_side->write("b.txt", "edited on the phone, longer", later(60));
    sync();

    expectCompleted();
    expectBothSidesHold({ "a.txt", "b.txt" });
    EXPECT_EQ(readLocal("a.txt"), "edited on the computer");
    EXPECT_EQ(readLocal("b.txt"), "edited on the phone, longer");
    // One upload and one download: 2 files.
    EXPECT_EQ(current().progress.totalFiles, 2);
}

TEST_P(SyncRunTest, ConflictsGoToTheNewerCopyEqualDatesToTheComputerAndTwoSecondsCountAsUnchanged)
{
    for (const QString name : { "x.txt", "y.txt", "z.txt", "w.txt" })
        writeLocal(name, "original", past());
    sync();

    // x: the computer's copy is the newer one (120 against 60), so it wins.
    writeLocal("x.txt", "computer x, newer", later(120));
    m_side->write("x.txt", "phone x", later(60));
    // y: the phone's copy is newer, so it goes to the computer.
    writeLocal("y.txt", "computer y", later(60));
    m_side->write("y.txt", "phone y, newer", later(120));
    // z: equal dates on both sides; the computer's copy wins the tie.
    writeLocal("z.txt", "computer z", later(90));
    m_side->write("z.txt", "phone z, same date", later(90));
    // Same size as before and within two seconds of the base entry on both sides: neither changed, so
    // the later date wins.
    writeLocal("w.txt", "computer", past().addSecs(-1));
    // "original", "computer" and "phone!!!" are all 8 bytes. Both sides keep the base size and
    // stay within two seconds of the base date, so neither counts as edited, and the phone's date,
    // one second later than the computer's, decides.
    m_side->write("w.txt", "phone!!!", past());
    sync();

    expectCompleted();
    expectBothSidesHold({ "w.txt", "x.txt", "y.txt", "z.txt" });
    EXPECT_EQ(readLocal("x.txt"), "computer x, newer");
    EXPECT_EQ(readLocal("y.txt"), "phone y, newer");
    EXPECT_EQ(readLocal("z.txt"), "computer z");
    EXPECT_EQ(readLocal("w.txt"), "phone!!!");
}

TEST_P(SyncRunTest, AOneWayPairToTheDeviceCopiesOnlyThere)
{
    // One way to the device: computer files go over, and device-only files are left where they
    // are.
    configure([](SyncPair& pair) { pair.syncMode = SyncMode::toiPhone; });
    writeLocal("a.txt", "from the computer");
    m_side->write("b.txt", "only on the phone", later(60));
    m_side->write("c.txt", "newer phone copy", later(60));
    writeLocal("c.txt", "computer copy");
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles(), (QStringList { "a.txt", "c.txt" }));
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "a.txt", "b.txt", "c.txt" }));
    // The computer copy replaces the phone's copy even though the phone's copy is dated later; a
    // one-way run does not weigh dates.
    EXPECT_EQ(m_side->read("c.txt"), "computer copy");
}

TEST_P(SyncRunTest, AOneWayPairToTheComputerCopiesOnlyThere)
{
    // One way to the computer, the mirror of the previous test: the device copy of c.txt replaces
    // a computer copy dated later.
    configure([](SyncPair& pair) { pair.syncMode = SyncMode::toMac; });
    writeLocal("a.txt", "only on the computer", later(60));
    m_side->write("b.txt", "from the phone", past());
    writeLocal("c.txt", "newer computer copy", later(60));
    m_side->write("c.txt", "phone copy", past());
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles(), (QStringList { "a.txt", "b.txt", "c.txt" }));
    // a.txt stays on the computer only; nothing goes to the device.
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "b.txt", "c.txt" }));
    EXPECT_EQ(readLocal("c.txt"), "phone copy");
}

TEST_P(SyncRunTest, MovingToTheDeviceRemovesEachSourceOnceItsBytesAreThere)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toiPhone;
        pair.moveFilesEnabled = true;
    });
    QByteArray late = pattern(6000);
    // The device copy of late.bin differs from the computer's only at byte 5000.
    QByteArray lateOnPhone = late;
    lateOnPhone[5000] = '#'; // the same first 4096 bytes, and the same size
    writeLocal("new.txt", "moving");
    writeLocal("Sub/deep.txt", "deep");
    writeLocal("same.bin", pattern(6000, 's'));
    m_side->write("same.bin", pattern(6000, 's'), past());
    writeLocal("late.bin", late);
    m_side->write("late.bin", lateOnPhone, past());
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles(), QStringList());
    // Sub was emptied by the move and is removed; the pair's own folder stays even though it is
    // now empty.
    EXPECT_FALSE(QFileInfo::exists(localPath("Sub")));
    EXPECT_TRUE(QFileInfo(localFolder()).isDir());
    // Every source is gone from the computer, and every file is on the device with the computer's
    // bytes.
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "Sub/deep.txt", "late.bin", "new.txt", "same.bin" }));
    // The device's late.bin was replaced, so equal size and equal first 4096 bytes did not make it
    // count as alike.
    EXPECT_EQ(m_side->read("late.bin"), late);
    EXPECT_EQ(m_side->read("new.txt"), "moving");
    // With samples, 3 copies (new.txt, Sub/deep.txt, late.bin); same.bin is found alike and only
    // its source is removed. Without samples, same.bin is copied too: 4.
    EXPECT_EQ(current().progress.totalFiles, comparesSamples() ? 3 : 4);
}

TEST_P(SyncRunTest, MovingToTheComputerRemovesEachSourceOnceItsBytesAreThere)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    QByteArray late = pattern(6000);
    QByteArray lateOnComputer = late;
    // The computer copy of late.bin differs from the device's only at byte 5000, so it must be
    // replaced before the device source goes.
    lateOnComputer[5000] = '#';
    m_side->write("new.txt", "moving", past());
    m_side->write("Sub/deep.txt", "deep", past());
    m_side->write("same.bin", pattern(6000, 's'), past());
    writeLocal("same.bin", pattern(6000, 's'));
    m_side->write("late.bin", late, past());
    writeLocal("late.bin", lateOnComputer);
    sync();

    expectCompleted();
    EXPECT_EQ(m_side->visibleFiles(), QStringList());
    EXPECT_EQ(localFiles(), (QStringList { "Sub/deep.txt", "late.bin", "new.txt", "same.bin" }));
    // The computer's late.bin ends up with the device's bytes, not the different copy it held
    // before.
    EXPECT_EQ(readLocal("late.bin"), late);
    EXPECT_EQ(readLocal("Sub/deep.txt"), "deep");
}

TEST_P(SyncRunTest, MovingToTheComputerRemovesTheFoldersItEmptiedAndNoOther)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    m_side->write("A/B/c.jpg", "c", past());
    m_side->write("A/d.jpg", "d", past());
    // A hidden file keeps its folder; folders that were empty before are not the run's to remove.
    m_side->write("Hidden/e.jpg", "e", past());
    // ".nomedia" is hidden, so it is neither moved nor listed, and it keeps Hidden on the device.
    m_side->write("Hidden/.nomedia", "", past());
    m_side->write("Older/f.jpg", "f", past());
    m_side->makeFolder("Older/Empty");
    m_side->makeFolder("Empty");
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles(), (QStringList { "A/B/c.jpg", "A/d.jpg", "Hidden/e.jpg", "Older/f.jpg" }));
    // Only visible files are listed, so the listing is empty even though Hidden/.nomedia remains.
    EXPECT_EQ(m_side->visibleFiles(), QStringList());
    // A/B and then A were emptied by this run, so both go.
    EXPECT_FALSE(m_side->holdsFolder("A"));
    EXPECT_TRUE(m_side->holdsFolder("Hidden"));
    // Older/f.jpg was moved, but Older still holds Older/Empty, and that folder was empty before
    // the run, so both stay.
    EXPECT_TRUE(m_side->holdsFolder("Older/Empty"));
    EXPECT_TRUE(m_side->holdsFolder("Empty"));
}

TEST_P(SyncRunTest, MovingToTheDeviceRemovesTheComputerFoldersItEmptiedAndNoOther)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toiPhone;
        pair.moveFilesEnabled = true;
    });
    writeLocal("A/B/c.jpg", "c");
    writeLocal("A/d.jpg", "d");
    // A hidden file keeps its folder; folders that were empty before are not the run's to remove.
    writeLocal("Hidden/e.jpg", "e");
    writeLocal("Hidden/.nomedia", "");
    writeLocal("Older/f.jpg", "f");
    ASSERT_TRUE(QDir().mkpath(localPath("Older/Empty")));
    ASSERT_TRUE(QDir().mkpath(localPath("Empty")));
    sync();

    expectCompleted();
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "A/B/c.jpg", "A/d.jpg", "Hidden/e.jpg", "Older/f.jpg" }));
    EXPECT_EQ(localFiles(), QStringList());
    // A and A/B were emptied by the move and are removed from the computer.
    EXPECT_FALSE(QFileInfo::exists(localPath("A")));
    // The hidden file is not moved, so Hidden stays on the computer with it.
    EXPECT_TRUE(QFileInfo::exists(localPath("Hidden/.nomedia")));
    EXPECT_TRUE(QFileInfo(localPath("Older/Empty")).isDir());
    EXPECT_TRUE(QFileInfo(localPath("Empty")).isDir());
}

TEST_P(SyncRunTest, AMoveSourceStaysWhenTheDestinationCannotBeConfirmed)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toiPhone;
        pair.moveFilesEnabled = true;
    });
    writeLocal("a.txt", "kept until it is there");
    // Uploads now leave nothing the run can confirm, so the move must not delete its source.
    m_loseUploads = true;
    sync();

    // The source stays, and the pair says that the move did not complete instead of "Up to date".
    EXPECT_EQ(current().status, SyncStatus::error("1 file was not moved: its copy could not be confirmed"));
    EXPECT_EQ(readLocal("a.txt"), "kept until it is there");
    EXPECT_EQ(m_side->visibleFiles(), QStringList());
}

TEST_P(SyncRunTest, ADeviceSourceStaysWhenItsCopyDiffers)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    m_side->write("a.txt", "kept until it is here", past());
    // The downloaded copy will differ from the device file, so the device file must stay.
    m_spoilDownloads = true;
    sync();

    EXPECT_EQ(current().status, SyncStatus::error("1 file was not moved: its copy could not be confirmed"));
    EXPECT_EQ(m_side->read("a.txt"), "kept until it is here");
    // The spoiled computer copy is left in place, with its extra '!'.
    EXPECT_EQ(readLocal("a.txt"), "kept until it is here!");
}

TEST_P(SyncRunTest, TheRunTellsWhatItDoesFileByFile)
{
    if (!comparesSamples())
        GTEST_SKIP() << "without a content sample nothing is found already at its destination";
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    m_side->write("Photos/2024/a.jpg", "new", past());
    m_side->write("same.txt", "same", past());
    writeLocal("same.txt", "same");
    QStringList statuses;
    // A label is recorded only when it differs from the last one recorded, so repeated change
    // signals with the same status add nothing.
    QObject::connect(m_manager.get(), &SyncManager::syncPairsChanged, &m_context, [&] {
        const QString label = current().status.label();
        if (statuses.isEmpty() || statuses.last() != label)
            statuses.append(label);
    });
    sync();

    const QString device = GetParam() == Peer::iOS ? "iPhone" : "Android";
    // a.jpg is moved to the computer; same.txt is already there alike, so only its device copy is
    // removed, shown as "Removing … from" with the device kind.
    EXPECT_EQ(statuses,
        (QStringList { "Connecting to device\u2026", "Scanning folders\u2026", "Analyzing files\u2026",
            "Starting transfer\u2026", "Moving a.jpg\u2026", "Removing same.txt from " + device + "\u2026",
            "Synced" }));
    // The progress keeps the name of the last file the run handled.
    EXPECT_EQ(current().progress.currentFileName, "same.txt");
    EXPECT_EQ(m_side->visibleFiles(), QStringList());
}

class SyncRunDeletionTest : public SyncRunTest {
protected:
    // a, b and c synced; then a deleted on the computer and b on the phone.
    void deleteOneOnEachSide()
    {
        for (const QString name : { "a.txt", "b.txt", "c.txt" })
            writeLocal(name, name.toUtf8());
        sync();
        ASSERT_TRUE(QFile::remove(localPath("a.txt")));
        m_side->remove("b.txt");
    }
};

TEST_P(SyncRunDeletionTest, ConfirmedDeletionsAreMadeOnTheOtherSide)
{
    deleteOneOnEachSide();
    // One run, one question holding both candidates.
    sync(Answer::yes);

    expectCompleted();
    ASSERT_EQ(m_questions, 1);
    // Over adb and over MTP alike, the device side is reported as the Android location.
    const auto deviceSide = GetParam() == Peer::iOS ? DeletionCandidate::DeletionLocation::remoteiPhone
                                                    : DeletionCandidate::DeletionLocation::remoteAndroid;
    ASSERT_EQ(m_asked.size(), 2);
    // a.txt went from the computer, so its deletion is proposed on the device.
    EXPECT_EQ(m_asked[0].relativePath, "a.txt");
    EXPECT_EQ(m_asked[0].targetLocation, deviceSide);
    // b.txt went from the phone, so its deletion is proposed on the computer.
    EXPECT_EQ(m_asked[1].relativePath, "b.txt");
    EXPECT_EQ(m_asked[1].targetLocation, DeletionCandidate::DeletionLocation::localMac);
    expectBothSidesHold({ "c.txt" });
    // The confirmed deletions also take their entries out of the manifest.
    EXPECT_EQ(trackedFiles(*LocalManifestFile(localFolder()).read(), m_manager->macHostID()),
        QStringList { "c.txt" });
}

TEST_P(SyncRunDeletionTest, RefusedDeletionsAreCopiedBack)
{
    deleteOneOnEachSide();
    // A refusal restores each deleted file from the side that still holds it.
    sync(Answer::no);

    expectCompleted();
    EXPECT_EQ(m_questions, 1);
    expectBothSidesHold({ "a.txt", "b.txt", "c.txt" });
}

TEST_P(SyncRunDeletionTest, AConfirmationDroppedUnansweredDeletesNothing)
{
    deleteOneOnEachSide();
    // A confirmation that is destroyed unanswered ends like a refusal: nothing is deleted and both
    // files come back.
    sync(Answer::drop);

    expectCompleted();
    EXPECT_EQ(m_questions, 1);
    expectBothSidesHold({ "a.txt", "b.txt", "c.txt" });
}

TEST_P(SyncRunDeletionTest, WithDeletionSyncOffNothingIsAskedAndDeletedFilesComeBack)
{
    // With deletion sync off, no question is asked and a missing file is copied back like a new
    // one.
    configure([](SyncPair& pair) { pair.deleteSyncEnabled = false; });
    deleteOneOnEachSide();
    sync(Answer::yes);

    EXPECT_EQ(m_questions, 0);
    expectBothSidesHold({ "a.txt", "b.txt", "c.txt" });
}

TEST_P(SyncRunDeletionTest, AnEmptiedComputerFolderProposesNoDeletions)
{
    // After this the computer folder is empty: a.txt and c.txt removed here and earlier, and b.txt
    // now gone from both sides.
    deleteOneOnEachSide();
    ASSERT_TRUE(QFile::remove(localPath("b.txt")));
    ASSERT_TRUE(QFile::remove(localPath("c.txt")));
    sync(Answer::yes);

    EXPECT_EQ(m_questions, 0);
    // No deletions are proposed for an emptied computer folder; the phone's a.txt and c.txt come
    // back, and b.txt, gone from both sides, stays gone.
    expectBothSidesHold({ "a.txt", "c.txt" });
}

TEST_P(SyncRunDeletionTest, ASecondRequestForARunningPairIsSkipped)
{
    deleteOneOnEachSide();
    m_notices.clear();
    // The run stops at the deletion question and the test holds the question open, keeping the
    // pair running.
    const QFuture<void> run = start(*m_manager, m_pair, Answer::hold);
    ASSERT_TRUE(waitUntil([&] { return m_held.has_value(); }));

    // The second request is skipped: its future is already finished when start() returns, and it
    // must not become a second run.
    const QFuture<void> second = start(*m_manager, m_pair, Answer::yes);
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(m_manager->isRunning(m_pair));
    // The status shows the first run waiting for its answer.
    EXPECT_EQ(current().status, SyncStatus::syncing("Awaiting deletion confirmation\u2026"));

    m_held->answer(true);
    m_held.reset();
    waitFor(run);
    expectCompleted();
    EXPECT_FALSE(m_manager->isRunning(m_pair));
    EXPECT_EQ(m_questions, 1);
    // Only the first run finished, so only one notice arrives.
    EXPECT_EQ(m_notices.size(), 1);
    expectBothSidesHold({ "c.txt" });
}

TEST_P(SyncRunDeletionTest, APairRemovedDuringItsRunEndsQuietly)
{
    deleteOneOnEachSide();
    m_notices.clear();
    // Taken before the run, so the check below shows that neither removing the pair nor ending its
    // run wrote to the store.
    const QByteArray storedBefore = m_settings.fileContents();
    const QFuture<void> run = start(*m_manager, m_pair, Answer::hold);
    ASSERT_TRUE(waitUntil([&] { return m_held.has_value(); }));

    // The pair list is changed in the manager only; it is not saved to the store.
    m_manager->setSyncPairs({});
    m_held->answer(true);
    m_held.reset();
    waitFor(run);

    // A run whose pair is gone sends no completion notice.
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_TRUE(m_manager->syncPairs().isEmpty());
    EXPECT_EQ(m_settings.fileContents(), storedBefore);
    // The device still holds a.txt, whose deletion was confirmed.
    EXPECT_EQ(m_side->read("a.txt"), "a.txt"); // the confirmed deletion was not made
    EXPECT_FALSE(m_manager->isRunning(m_pair));
}

TEST_P(SyncRunTest, TwoComputersKeepTheirOwnEntries)
{
    writeLocal("a.txt", "from the studio");
    sync();
    const QString studio = m_manager->macHostID();

    TemporarySettings workshopSettings;
    QTemporaryDir workshopFolder;
    // A second manager with its own settings store and computer name plays a second computer on
    // the same device folder.
    const std::unique_ptr<SyncManager> workshop = makeManager(workshopSettings, "Workshop");
    const QUuid workshopPair = addPair(*workshop, workshopFolder.filePath("Pair"));
    QDir().mkpath(workshopFolder.filePath("Pair"));
    QFile file(workshopFolder.filePath("Pair/w.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from the workshop");
    file.close();
    waitFor(start(*workshop, workshopPair, Answer::yes));
    const QString workshopHost = workshop->macHostID();
    ASSERT_NE(studio, workshopHost);
    // The workshop's first run brings down the studio's a.txt and uploads its own w.txt.
    EXPECT_EQ(visibleFilesBelow(workshopFolder.filePath("Pair")), (QStringList { "a.txt", "w.txt" }));

    const std::optional<SyncManifest> afterWorkshop = m_side->manifest();
    ASSERT_TRUE(afterWorkshop);
    EXPECT_EQ(afterWorkshop->hosts.value(workshopHost).macName, "Workshop");
    // The workshop's run adds its own host entry and leaves the studio's entry tracking only
    // a.txt.
    EXPECT_EQ(trackedFiles(*afterWorkshop, studio), QStringList { "a.txt" });

    sync();
    expectCompleted();
    expectBothSidesHold({ "a.txt", "w.txt" });
    const std::optional<SyncManifest> afterStudio = m_side->manifest();
    ASSERT_TRUE(afterStudio);
    // The studio's run leaves the workshop's host entry exactly as the workshop wrote it.
    EXPECT_EQ(afterStudio->hosts.value(workshopHost), afterWorkshop->hosts.value(workshopHost));
    EXPECT_EQ(trackedFiles(*afterStudio, studio), (QStringList { "a.txt", "w.txt" }));
    // The manifest on the device and in the studio's folder are equal again after the studio's
    // run.
    EXPECT_EQ(afterStudio, LocalManifestFile(localFolder()).read());
}

TEST_P(SyncRunTest, AFailureInTheMiddleKeepsEarlierCopiesAndTheNextRunConverges)
{
    // The second file is larger than one transfer chunk, so that the peer fails it midway.
    writeLocal("1.txt", pattern(100, '1'));
    writeLocal("2.txt", pattern(1'500'000, '2'));
    writeLocal("3.txt", pattern(100, '3'));
    // Uploads are numbered 1, 2 and 3; before the second one, which is 2.txt, the peer is armed to
    // fail it.
    m_beforeUpload = [this](int upload) {
        if (upload == 2)
            m_side->failNextUpload();
    };
    sync();

    const SyncPair failed = current();
    EXPECT_EQ(failed.status.kind(), SyncStatus::Kind::error);
    EXPECT_EQ(failed.progress.stage, "Error");
    // Only 1.txt was copied before the failure.
    EXPECT_EQ(failed.progress.completedFiles, 1);
    // A failed run does not set a last sync date.
    EXPECT_FALSE(failed.lastSyncedAt);
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "1.txt" });
    EXPECT_EQ(m_side->read("1.txt"), pattern(100, '1'));
    // Neither side gets a manifest from a run that failed.
    EXPECT_FALSE(m_side->manifest());
    EXPECT_FALSE(LocalManifestFile(localFolder()).read());
    ASSERT_EQ(m_notices.size(), 1);
    // A failed run still sends one notice, carrying its error status, and stores that status.
    EXPECT_EQ(m_notices[0].status, failed.status);
    EXPECT_EQ(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray())[0].status,
        failed.status);

    m_beforeUpload = nullptr;
    // With the hook and the peer's fault cleared, the next run copies 2.txt and 3.txt and
    // completes.
    m_side->clearFaults();
    sync();
    expectCompleted();
    expectBothSidesHold({ "1.txt", "2.txt", "3.txt" });
}

TEST_P(SyncRunTest, HiddenNamesAndTheManifestTakeNoPart)
{
    // Names starting with a dot, or inside a folder whose name does, take no part in a run on
    // either side.
    writeLocal("a.txt", "visible");
    writeLocal(".hidden", "hidden");
    writeLocal(".git/config", "hidden folder");
    m_side->write(".nomedia", "", past());
    m_side->write(".thumbnails/t.jpg", "thumb", past());
    sync();

    expectCompleted();
    expectBothSidesHold({ "a.txt" });
    EXPECT_FALSE(m_side->read(".hidden"));
    EXPECT_FALSE(m_side->read(".git/config"));
    EXPECT_FALSE(QFileInfo::exists(localPath(".nomedia")));
    EXPECT_FALSE(QFileInfo::exists(localPath(".thumbnails")));
    // Only the visible file gets a manifest entry.
    EXPECT_EQ(trackedFiles(*LocalManifestFile(localFolder()).read(), m_manager->macHostID()),
        QStringList { "a.txt" });
}

TEST_P(SyncRunTest, ComposedAndDecomposedNamesAreOneFile)
{
    // The two names spell the same text; the decomposed form goes to the computer and the composed
    // form to the device.
    const QString decomposed = QStringLiteral("Cafe\u0301.txt");
    const QString composed = QStringLiteral("Caf\u00e9.txt");
    writeLocal(decomposed, "same bytes");
    m_side->write(composed, "same bytes", past());
    sync();

    expectCompleted();
    // Each side keeps its own spelling, and no second copy appears under the other one.
    EXPECT_EQ(localFiles(), QStringList { decomposed });
    EXPECT_EQ(m_side->visibleFiles(), QStringList { composed });
    // With samples the copies are found alike and nothing is copied; over MTP one copy is made,
    // still under each side's spelling.
    EXPECT_EQ(current().progress.totalFiles, comparesSamples() ? 0 : 1);

    m_side->write(composed, "edited on the phone", later(60));
    sync();
    EXPECT_EQ(localFiles(), QStringList { decomposed });
    // A later phone edit reaches the computer file under its decomposed name.
    EXPECT_EQ(readLocal(decomposed), "edited on the phone");
}

TEST_P(SyncRunTest, AMissingComputerFolderOfASyncedPairEndsTheRunWithAnError)
{
    writeLocal("a.txt", "tracked");
    sync();
    // After a synced run, the computer folder disappears completely.
    ASSERT_TRUE(QDir(localFolder()).removeRecursively());
    m_notices.clear();

    sync();

    const SyncPair pair = current();
    // A pair that has synced before does not recreate its folder: the run ends with an error
    // naming the path.
    EXPECT_EQ(pair.status,
        SyncStatus::error(
            "File I/O error: The sync folder " + localFolder() + " on this computer is missing"));
    EXPECT_EQ(pair.progress.stage, "Error");
    EXPECT_FALSE(QFileInfo::exists(localFolder()));
    // The device file stays; it is not treated as deleted on the computer.
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "a.txt" });
    EXPECT_EQ(m_notices.size(), 1);
}

TEST_P(SyncRunTest, AFileInPlaceOfTheComputerFolderEndsTheRunWithAnError)
{
    // An empty file now stands where the pair's folder should be.
    QFile file(localFolder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_side->write("a.txt", "phone", past());
    sync();

    EXPECT_EQ(current().status,
        SyncStatus::error(
            "File I/O error: The sync folder " + localFolder() + " on this computer is not a folder"));
    // The run stops before it copies the device file.
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "a.txt" });
}

TEST_P(SyncRunTest, AMissingComputerFolderOfANewPairIsMade)
{
    // Nothing was written on the computer, so its folder does not exist yet; for a pair that has
    // never synced, the run makes it, Sub included.
    m_side->write("Sub/a.txt", "phone", past());
    sync();
    expectCompleted();
    expectBothSidesHold({ "Sub/a.txt" });
}

TEST_P(SyncRunTest, TheHostEntryOfAnotherPairMakesAFirstSync)
{
    writeLocal("a.txt", "a");
    writeLocal("b.txt", "b");
    sync();

    // A second pair of this computer on the same device folder, with a folder of its own.
    QTemporaryDir other;
    QDir().mkpath(other.filePath("Pair"));
    QFile file(other.filePath("Pair/x.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QUuid second = addPair(*m_manager, other.filePath("Pair"));
    waitFor(start(*m_manager, second, Answer::yes));

    // No question: a.txt and b.txt are downloaded into the new folder and x.txt is uploaded.
    EXPECT_EQ(m_questions, 0);
    EXPECT_EQ(current(m_manager.get(), second).status, SyncStatus::completed());
    EXPECT_EQ(visibleFilesBelow(other.filePath("Pair")), (QStringList { "a.txt", "b.txt", "x.txt" }));
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "a.txt", "b.txt", "x.txt" }));
}

// Sequences that once lost or overwrote a user's file.
class SyncRunSafetyTest : public SyncRunTest {
protected:
    // A record as a run of the pair keeps it; what it holds when it goes stays for the next run.
    std::unique_ptr<SyncTemporaryRecord> temporaryRecord() const
    {
        // The record is opened on the same settings file and format as the store, keyed by the
        // pair's id without braces, as a run of this pair would open it.
        const std::unique_ptr<QSettings> settings = m_settings.open();
        return std::make_unique<SyncTemporaryRecord>(privateFolder(), stateFolder(), settings->fileName(),
            settings->format(), m_pair.toString(QUuid::WithoutBraces));
    }
    // The records of temporaries that runs left in the state folder.
    QStringList temporaryRecordFiles() const
    {
        // Each record file left in the state folder stands for a run that ended with temporaries
        // still noted.
        return QDir(SyncTemporaryRecord::folderIn(stateFolder())).entryList(QDir::Files);
    }

    void switchToTwoWay()
    {
        // All three fields are set so that a test can leave a one-way or moving pair and reach
        // plain two-way sync with deletion sync on.
        configure([](SyncPair& pair) {
            pair.syncMode = SyncMode::biDirectional;
            pair.moveFilesEnabled = false;
            pair.deleteSyncEnabled = true;
        });
    }

    // A copy from a backup, dated before the last run: an edit all the same, and the device copy is
    // untouched since that run.
    void restoreOlderCopyAndSync()
    {
        expectCompleted();
        // The restored copy is dated before the last run, yet it differs from the base entry, so
        // it counts as an edit.
        writeLocal("a.txt", "restored from a backup", past(-60));
        sync();

        expectCompleted();
        EXPECT_EQ(readLocal("a.txt"), "restored from a backup");
        // The device copy, untouched since the last run, is replaced and does not overwrite the
        // restored file.
        EXPECT_EQ(m_side->read("a.txt"), "restored from a backup");
    }

    void savedOnThePhoneMeanwhile(const QString& relativePath)
    {
        // Dated now, so the phone's save is newer than anything the run planned against.
        m_side->write(relativePath, "saved on the phone meanwhile", QDateTime::currentDateTimeUtc());
    }

    // The upload left the phone's file in place and took its hidden temporary file away; the path is
    // left to the next run, with no base entry.
    void expectPhoneSaveKept(const QString& relativePath)
    {
        expectCompleted();
        EXPECT_EQ(m_side->read(relativePath), "saved on the phone meanwhile");
        EXPECT_EQ(m_side->temporaryFiles(), QStringList());
        const std::optional<SyncManifest> manifest = m_side->manifest();
        ASSERT_TRUE(manifest);
        // With no base entry for the path, the next run treats both copies as new.
        EXPECT_FALSE(manifest->hosts.value(m_manager->macHostID()).files.contains(relativePath));
    }

    // A photo moved by a one-way run, something new on the side it left, then a two-way run: the
    // moved photo is the only copy and is copied back, never offered for deletion.
    void moveThenSwitchToTwoWay(SyncMode mode)
    {
        configure([mode](SyncPair& pair) {
            pair.syncMode = mode;
            pair.moveFilesEnabled = true;
        });
        // The only copy starts on the side the one-way move takes it from.
        if (mode == SyncMode::toMac)
            m_side->write("photo.jpg", "the only copy", past());
        else
            writeLocal("photo.jpg", "the only copy");
        sync();
        expectCompleted();
        if (mode == SyncMode::toMac)
            m_side->write("new.txt", "new on the phone", past());
        else
            writeLocal("new.txt", "new on the computer");

        switchToTwoWay();
        sync(Answer::yes);

        expectCompleted();
        // The moved photo has no copy on the side it left, yet that is not taken as a deletion: no
        // question is asked.
        EXPECT_EQ(m_questions, 0);
        expectBothSidesHold({ "new.txt", "photo.jpg" });
        EXPECT_EQ(readLocal("photo.jpg"), "the only copy");
    }
};

TEST_P(SyncRunSafetyTest, AFileOnOneSideOfAOneWayRunIsNotOfferedForDeletionInALaterTwoWayRun)
{
    // In a one-way run to the computer, mine.txt never reaches the device.
    configure([](SyncPair& pair) { pair.syncMode = SyncMode::toMac; });
    writeLocal("mine.txt", "only ever on the computer");
    m_side->write("shared.txt", "on both", past());
    sync();
    expectCompleted();

    switchToTwoWay();
    sync(Answer::yes);

    expectCompleted();
    // The later two-way run sees mine.txt as present on one side only and copies it, without
    // proposing its deletion.
    EXPECT_EQ(m_questions, 0);
    expectBothSidesHold({ "mine.txt", "shared.txt" });
    EXPECT_EQ(readLocal("mine.txt"), "only ever on the computer");
}

TEST_P(SyncRunSafetyTest, APhoneEditPastTheContentSampleReachesTheComputer)
{
    const QByteArray original = pattern(6000);
    writeLocal("long.bin", original);
    sync();
    QByteArray edited = original;
    edited[5000] = '#'; // the same size and the same first 4096 bytes
    // Same size and same first 4096 bytes as before, but dated later, so the phone's edit must
    // still reach the computer.
    m_side->write("long.bin", edited, later(60));
    sync();

    expectCompleted();
    EXPECT_EQ(readLocal("long.bin"), edited);
    EXPECT_EQ(m_side->read("long.bin"), edited);
}

TEST_P(SyncRunSafetyTest, ARunAfterARunCopiesNothing)
{
    writeLocal("up.txt", "from the computer");
    writeLocal("Sub/up.bin", pattern(6000));
    m_side->write("down.txt", "from the phone", past());
    m_side->write("Sub/down.bin", pattern(6000, 'd'), past());
    // both.txt has identical bytes on both sides but different dates.
    writeLocal("both.txt", "on both sides", past(-30));
    m_side->write("both.txt", "on both sides", past());
    sync();
    expectCompleted();

    sync();

    expectCompleted();
    // The second run finds nothing to copy, both.txt included.
    EXPECT_EQ(current().progress.totalFiles, 0);
    expectBothSidesHold({ "Sub/down.bin", "Sub/up.bin", "both.txt", "down.txt", "up.txt" });
}

TEST_P(SyncRunSafetyTest, AnOlderComputerEditAfterAnUploadIsNotReplacedByTheUntouchedDeviceCopy)
{
    writeLocal("a.txt", "first", past());
    // The first run uploads a.txt, so its base entry comes from an upload.
    sync();
    restoreOlderCopyAndSync();
}

TEST_P(SyncRunSafetyTest, AnOlderComputerEditAfterADownloadIsNotReplacedByTheUntouchedDeviceCopy)
{
    // Here a.txt starts on the device, so its base entry comes from a download.
    m_side->write("a.txt", "first", past());
    sync();
    restoreOlderCopyAndSync();
}

TEST_P(SyncRunSafetyTest, AComputerFileEditedAfterPlanningIsNotReplacedByADownload)
{
    writeLocal("a.txt", "a");
    writeLocal("b.txt", "b");
    sync();
    writeLocal("a.txt", "a, edited on the computer", later(60));
    m_side->write("b.txt", "b, edited on the phone", later(60));
    // The run uploads a.txt before it downloads b.txt.
    m_beforeUpload = [this](int) { writeLocal("b.txt", "b, edited on the computer meanwhile", later(120)); };
    sync();

    expectCompleted();
    // The download was skipped, and the computer's new save stays.
    EXPECT_EQ(readLocal("b.txt"), "b, edited on the computer meanwhile");

    m_beforeUpload = nullptr;
    sync();
    expectCompleted();
    expectBothSidesHold({ "a.txt", "b.txt" });
    // On the next run both copies of b.txt have changed since the base. The computer's
    // (later(120)) is newer than the phone's (later(60)), so it wins and goes to the device.
    EXPECT_EQ(readLocal("b.txt"), "b, edited on the computer meanwhile");
}

TEST_P(SyncRunSafetyTest, AMoveKeepsASourceEditedAfterPlanning)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toiPhone;
        pair.moveFilesEnabled = true;
    });
    writeLocal("a.txt", "moving first");
    writeLocal("same.txt", "on both sides");
    m_side->write("same.txt", "on both sides", past());
    m_beforeUpload = [this](int upload) {
        // Before the first upload, same.txt is edited on the computer; it was planned as a source
        // to remove once found alike.
        if (upload == 1)
            writeLocal("same.txt", "edited on the computer meanwhile", later(60));
    };
    sync();

    expectCompleted();
    // The edited source stays on the computer.
    EXPECT_EQ(readLocal("same.txt"), "edited on the computer meanwhile");
    // a.txt was moved as planned, so it is gone from the computer.
    EXPECT_FALSE(readLocal("a.txt"));
}

TEST_P(SyncRunSafetyTest, AConfirmedDeletionLeavesAFileEditedWhileTheQuestionWasOpen)
{
    for (const QString name : { "a.txt", "b.txt", "c.txt" })
        writeLocal(name, name.toUtf8());
    sync();
    ASSERT_TRUE(QFile::remove(localPath("a.txt")));
    m_side->remove("b.txt");
    const QFuture<void> run = start(*m_manager, m_pair, Answer::hold);
    ASSERT_TRUE(waitUntil([&] { return m_held.has_value(); }));
    // While the question is open, a.txt gets new content on the phone and b.txt on the computer.
    m_side->write("a.txt", "new work on the phone", later(60));
    writeLocal("b.txt", "new work on the computer", later(60));
    // The deletions of a.txt and b.txt are confirmed, but both files changed since they were
    // offered.
    m_held->answer(true);
    m_held.reset();
    waitFor(run);

    expectCompleted();
    // Neither file is deleted; the new work is copied across, so all three are on both sides.
    expectBothSidesHold({ "a.txt", "b.txt", "c.txt" });
    EXPECT_EQ(readLocal("a.txt"), "new work on the phone");
    EXPECT_EQ(readLocal("b.txt"), "new work on the computer");
}

// The phone's own app renames a file while the user is asked whether to delete it (over MTP keeping its
// handle, as the gallery of a phone whose handles come from its media database does): the file under
// its new name is not the one asked about. It stays, and the next run brings it to the computer.
TEST_P(SyncRunSafetyTest, AFileThePhonesAppRenamedWhileTheDeletionQuestionWasOpenStays)
{
    for (const QString name : { "IMG_1.jpg", "IMG_2.jpg" })
        writeLocal(name, name.toUtf8());
    sync();
    ASSERT_TRUE(QFile::remove(localPath("IMG_1.jpg")));
    const QFuture<void> run = start(*m_manager, m_pair, Answer::hold);
    ASSERT_TRUE(waitUntil([&] { return m_held.has_value(); }));
    // The file is renamed on the device while the deletion of IMG_1.jpg is awaiting confirmation.
    m_side->rename("IMG_1.jpg", "IMG_1_edited.jpg");
    m_held->answer(true);
    m_held.reset();
    waitFor(run);

    // The confirmed deletion does not remove the file under its new name.
    EXPECT_EQ(m_side->read("IMG_1_edited.jpg"), "IMG_1.jpg");
    sync();
    expectCompleted();
    expectBothSidesHold({ "IMG_1_edited.jpg", "IMG_2.jpg" });
    EXPECT_EQ(readLocal("IMG_1_edited.jpg"), "IMG_1.jpg");
}

TEST_P(SyncRunSafetyTest, AComputerFolderThatGoesDuringARunEndsItWithoutRecordingAnything)
{
    writeLocal("tracked.txt", "tracked");
    sync();
    const std::optional<SyncManifest> manifestBefore = m_side->manifest();
    ASSERT_TRUE(manifestBefore);
    m_side->write("a.txt", "a", past());
    m_side->write("b.txt", "b", past());
    // The computer folder disappears after the first download and before the second.
    m_afterDownload = [this](int download) {
        if (download == 1) {
            ASSERT_TRUE(QDir(localFolder()).removeRecursively()); // the drive is unplugged
        }
    };
    m_notices.clear();
    sync();

    const SyncPair pair = current();
    // The run stops with the missing-folder error instead of going on with b.txt.
    EXPECT_EQ(pair.status,
        SyncStatus::error(
            "File I/O error: The sync folder " + localFolder() + " on this computer is missing"));
    EXPECT_EQ(pair.progress.stage, "Error");
    EXPECT_FALSE(QFileInfo::exists(localFolder()));
    // The device manifest is exactly what the last good run left.
    EXPECT_EQ(m_side->manifest(), manifestBefore);
    // Device files are not touched by a run whose computer folder went away.
    EXPECT_EQ(m_side->visibleFiles(), (QStringList { "a.txt", "b.txt", "tracked.txt" }));
    EXPECT_EQ(m_notices.size(), 1);
}

TEST_P(SyncRunSafetyTest, APairAtTheRootOfAContainerThatShowsOnlyItsDocumentsSyncsThatFolder)
{
    // Only the simulated iPhone can refuse to list its root folder.
    if (GetParam() != Peer::iOS)
        GTEST_SKIP() << "only app containers list another folder in place of their root";
    // The peer now refuses to list its root folder; with "/" as the remote folder, the run must
    // sync the folder the container shows instead.
    static_cast<iOSSide&>(*m_side).refuseRootListing();
    configure([](SyncPair& pair) { pair.remoteFolderPath = "/"; });
    writeLocal("up.txt", "from the computer");
    m_side->write("Sub/down.txt", "from the phone", past());
    sync();

    expectCompleted();
    expectBothSidesHold({ "Sub/down.txt", "up.txt" });
    EXPECT_TRUE(m_side->manifest());

    sync();
    expectCompleted();
    // The second run finds the manifest where the first left it and copies nothing.
    EXPECT_EQ(current().progress.totalFiles, 0);
}

TEST_P(SyncRunSafetyTest, TemporaryFilesOfCopiesCutShortAreRemovedAndOtherHiddenFilesKept)
{
    m_side->write("a.txt", "a", past());
    // Left by this pair's uploads when the application ended during them: their names were noted.
    m_side->write(".velmora-AbCd1234", "cut short", past());
    m_side->write("Sub/.velmora-Zz99yY00", "cut short too", past());
    // Each temporary is noted under its full device path: the peer's root, a slash, and the
    // relative path.
    temporaryRecord()->note(m_side->remoteRoot() + "/.velmora-AbCd1234");
    temporaryRecord()->note(m_side->remoteRoot() + "/Sub/.velmora-Zz99yY00");
    // Hidden files of the user's own, one of them of the same shape.
    m_side->write(".velmora-Us3rF1le", "the user's own", past());
    m_side->write(".velmora-notours", "someone else's", past());
    m_side->write(".nomedia", "", past());
    writeLocal("b.txt", "b");
    sync();

    expectCompleted();
    EXPECT_FALSE(m_side->read(".velmora-AbCd1234"));
    EXPECT_FALSE(m_side->read("Sub/.velmora-Zz99yY00"));
    EXPECT_EQ(m_side->read(".velmora-Us3rF1le"), "the user's own");
    EXPECT_EQ(m_side->read(".velmora-notours"), "someone else's");
    EXPECT_EQ(m_side->read(".nomedia"), "");
    expectBothSidesHold({ "a.txt", "b.txt" });
    // Every upload of the run ended: nothing stays noted.
    EXPECT_FALSE(m_settings.open()->contains(SyncTemporaryRecord::key));
    EXPECT_EQ(temporaryRecordFiles(), QStringList());
}

TEST_P(SyncRunSafetyTest, AnUploadCutShortByADetachedPhoneLeavesATemporaryThatTheNextRunRemoves)
{
    if (GetParam() != Peer::iOS)
        GTEST_SKIP() << "only the simulated iPhone can be detached midway";
    writeLocal("big.bin", pattern(1'500'000));
    // The simulated iPhone goes away after 100,000 of the 1,500,000 bytes have been sent.
    static_cast<iOSSide&>(*m_side).detachAfterBytes(100'000);
    sync();
    EXPECT_EQ(current().status.kind(), SyncStatus::Kind::error);
    const QStringList hidden = static_cast<iOSSide&>(*m_side).hiddenFiles();
    // The cut-short upload leaves one hidden temporary on the device, and one record of it in the
    // state folder.
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_TRUE(hidden[0].startsWith(".velmora-"));
    EXPECT_EQ(temporaryRecordFiles().size(), 1);

    static_cast<iOSSide&>(*m_side).plugInAgain();
    sync();
    expectCompleted();
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "big.bin" });
    // EXPECT_TRUE on the comparison: a failure prints no bytes of the two 1.5 MB copies.
    EXPECT_TRUE(m_side->read("big.bin") == readLocal("big.bin"));
    // After the next run, the only hidden file left on the device is the manifest.
    EXPECT_EQ(static_cast<iOSSide&>(*m_side).hiddenFiles(), QStringList { SyncManifest::fileName });
    EXPECT_EQ(temporaryRecordFiles(), QStringList());
}

// A copy edited since the last run is never offered for deletion: the edit wins over the deletion on
// the other side and is copied back there. An untouched copy is still offered.
TEST_P(SyncRunSafetyTest, AnEditThatMeetsADeletionWinsAndIsCopiedToTheSideThatLostIt)
{
    writeLocal("docs/a.txt", "notes");
    writeLocal("plan.txt", "plan");
    writeLocal("old.txt", "old");
    sync();
    expectCompleted();

    // The phone renames docs to docs2 while the computer's copy holds an edit not yet synced.
    writeLocal("docs/a.txt", "notes, edited on the computer", later(60));
    m_side->write("docs2/a.txt", "notes", past());
    m_side->remove("docs/a.txt");
    // The computer deletes plan.txt while the phone edits its copy.
    ASSERT_TRUE(QFile::remove(localPath("plan.txt")));
    m_side->write("plan.txt", "plan, edited on the phone", later(60));
    // old.txt is deleted without any edit on the other side, so it is still offered for deletion.
    ASSERT_TRUE(QFile::remove(localPath("old.txt")));
    sync(Answer::yes);

    expectCompleted();
    // Only old.txt is asked about, and its deletion is proposed on the device.
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].relativePath, "old.txt");
    EXPECT_NE(m_asked[0].targetLocation, DeletionCandidate::DeletionLocation::localMac);
    // docs/a.txt goes back to the phone, docs2/a.txt comes to the computer, and plan.txt comes
    // back with the phone's edit.
    expectBothSidesHold({ "docs/a.txt", "docs2/a.txt", "plan.txt" });
    EXPECT_EQ(readLocal("docs/a.txt"), "notes, edited on the computer");
    EXPECT_EQ(readLocal("plan.txt"), "plan, edited on the phone");
}

// A run changes the date of a computer file only when it wrote that file (a download): after an upload,
// also in a one-way pair to the device, and for copies found alike, the computer file keeps its own
// date, and a device file that the run did not write keeps its own. The base entry holds the device
// copy's date beside the computer's where the device keeps another, so that the next run copies
// nothing and offers nothing.
TEST_P(SyncRunSafetyTest, ARunLeavesTheDatesOfFilesItDidNotWrite)
{
    // photoDate and notesDate carry milliseconds; the other two dates are whole seconds.
    const QDateTime photoDate(QDate(2025, 3, 1), QTime(10, 15, 37, 250), Qt::UTC);
    const QDateTime notesDate(QDate(2025, 3, 2), QTime(9, 41, 12, 500), Qt::UTC);
    const QDateTime sameDate(QDate(2025, 3, 3), QTime(18, 5, 9), Qt::UTC);
    const QDateTime samePhoneDate(QDate(2025, 3, 4), QTime(7, 30, 0), Qt::UTC);
    configure([](SyncPair& pair) { pair.syncMode = SyncMode::toiPhone; });
    writeLocal("photo.jpg", pattern(6000), photoDate);
    sync();
    expectCompleted();
    // An upload in a one-way pair leaves the computer file's own date, milliseconds included.
    EXPECT_EQ(QFileInfo(localPath("photo.jpg")).lastModified().toUTC(), photoDate);

    switchToTwoWay();
    writeLocal("notes.txt", "notes", notesDate);
    writeLocal("same.txt", "same bytes", sameDate);
    m_side->write("same.txt", "same bytes", samePhoneDate);
    // notes.txt is uploaded and same.txt is found alike when samples are taken; photo.jpg is not
    // copied again.
    sync();
    expectCompleted();
    EXPECT_EQ(QFileInfo(localPath("photo.jpg")).lastModified().toUTC(), photoDate);
    EXPECT_EQ(QFileInfo(localPath("notes.txt")).lastModified().toUTC(), notesDate);
    if (comparesSamples()) {
        // Found alike: neither copy is re-dated. (Without a sample, the newer copy is downloaded.)
        EXPECT_EQ(QFileInfo(localPath("same.txt")).lastModified().toUTC(), sameDate);
        EXPECT_EQ(m_side->modified("same.txt"), samePhoneDate);
    }

    const SyncFileEntry photo = LocalManifestFile(localFolder())
                                    .read()
                                    ->hosts.value(m_manager->macHostID())
                                    .files.value("photo.jpg");
    // The entry holds the computer's date to the second, with its 250 milliseconds dropped.
    EXPECT_EQ(photo.modifiedDate, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 37), Qt::UTC));
    // The simulated iPhone takes the date given to an upload; the tool lists whole minutes, and MTP
    // dates a file by its arrival.
    EXPECT_EQ(photo.deviceModifiedDate.isValid(), GetParam() != Peer::iOS);
    EXPECT_EQ(
        photo.deviceDate().toSecsSinceEpoch() / 60, m_side->modified("photo.jpg").toSecsSinceEpoch() / 60);

    sync(Answer::yes);
    expectCompleted();
    // The third run copies nothing and asks nothing; the stored device date keeps photo.jpg from
    // looking edited on the phone.
    EXPECT_EQ(current().progress.totalFiles, 0);
    EXPECT_EQ(m_questions, 0);
    expectBothSidesHold({ "notes.txt", "photo.jpg", "same.txt" });
    EXPECT_EQ(QFileInfo(localPath("photo.jpg")).lastModified().toUTC(), photoDate);
}

// Two computers, one phone folder: the second computer's first run finds its identical copy alike and
// must not give the phone's file its own date, or the first computer would later take the phone's
// copy for the newer one and replace its user's edit with the old bytes.
TEST_P(SyncRunSafetyTest, AnotherComputersRunDoesNotRedateTheDeviceFileOverAnEdit)
{
    writeLocal("a.txt", "the shared text", past());
    sync();
    expectCompleted();
    // An edit on the studio computer that is not synced yet.
    writeLocal("a.txt", "the shared text, edited on the studio computer", later(60));

    TemporarySettings workshopSettings;
    QTemporaryDir workshopFolder;
    const std::unique_ptr<SyncManager> workshop = makeManager(workshopSettings, "Workshop");
    const QUuid workshopPair = addPair(*workshop, workshopFolder.filePath("Pair"));
    QDir().mkpath(workshopFolder.filePath("Pair"));
    const QString workshopFile = workshopFolder.filePath("Pair/a.txt");
    QFile file(workshopFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the shared text");
    file.close();
    const QDateTime workshopDate = later(120);
    // The workshop's identical copy is dated later than the studio's edit, later(120) against
    // later(60).
    setModified(workshopFile, workshopDate);
    const QDateTime phoneDate = m_side->modified("a.txt");
    waitFor(start(*workshop, workshopPair, Answer::yes));
    EXPECT_EQ(current(workshop.get(), workshopPair).status, SyncStatus::completed());
    EXPECT_EQ(QFileInfo(workshopFile).lastModified().toUTC(), workshopDate);
    // Only when the copies are compared by sample can they be found alike, and only then is the
    // phone's date required to stay.
    if (comparesSamples())
        EXPECT_EQ(m_side->modified("a.txt"), phoneDate);

    sync();
    expectCompleted();
    expectBothSidesHold({ "a.txt" });
    // The studio's edit still wins on its next run and reaches the phone.
    EXPECT_EQ(readLocal("a.txt"), "the shared text, edited on the studio computer");
}

TEST_P(SyncRunSafetyTest, AComputerFileSavedAgainDuringItsUploadReachesTheDeviceInTheNextRun)
{
    writeLocal("doc.bin", pattern(2'500'000, 'o'));
    m_side->holdNextUpload();
    // During the held upload, the editor saves a longer version over the file.
    syncWhileHeld([this] { saveAside("doc.bin", pattern(2'600'000, 'n')); });

    expectCompleted();
    EXPECT_EQ(readLocal("doc.bin"), pattern(2'600'000, 'n'));
    // The device gets the 2,500,000 bytes that the upload had already read.
    EXPECT_EQ(m_side->read("doc.bin"), pattern(2'500'000, 'o')); // what the upload had read

    sync();
    expectCompleted();
    expectBothSidesHold({ "doc.bin" });
    // The next run sees the computer file changed and uploads the 2,600,000-byte version.
    EXPECT_EQ(readLocal("doc.bin"), pattern(2'600'000, 'n'));
}

TEST_P(SyncRunSafetyTest, AComputerFileSavedDuringItsDownloadIsNotReplaced)
{
    writeLocal("doc.bin", pattern(2'500'000, 'o'));
    sync();
    // The phone's new 2,400,000-byte version is dated after the first run, so the next run plans
    // to download it.
    m_side->write("doc.bin", pattern(2'400'000, 'p'), past(30));
    m_side->holdDownloadOf("doc.bin");
    syncWhileHeld([this] { saveAside("doc.bin", pattern(2'600'000, 'n')); });

    expectCompleted();
    EXPECT_EQ(readLocal("doc.bin"), pattern(2'600'000, 'n'));
    // The folder holds only the local manifest and the saved file; the cut-off download left no
    // copy beside them.
    EXPECT_EQ(QDir(localFolder()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { ".velmora.sync", "doc.bin" })); // no copy of the download left beside it
    // With the download abandoned, doc.bin has no base entry, so the next run treats both copies
    // as changed.
    EXPECT_FALSE(LocalManifestFile(localFolder())
                     .read()
                     ->hosts.value(m_manager->macHostID())
                     .files.contains("doc.bin"));

    // Both copies changed since the last run that saw them alike: the newer one, saved now, wins.
    sync();
    expectCompleted();
    expectBothSidesHold({ "doc.bin" });
    EXPECT_EQ(readLocal("doc.bin"), pattern(2'600'000, 'n'));
}

TEST_P(SyncRunSafetyTest, AFileThePhoneSavesWhereANewFileIsUploadedIsKept)
{
    writeLocal("z.txt", "new on the computer");
    m_side->holdNextUpload();
    // The phone saves z.txt while the computer's new z.txt is being uploaded to the same path.
    syncWhileHeld([this] { savedOnThePhoneMeanwhile("z.txt"); });

    expectPhoneSaveKept("z.txt");
    // The computer's copy stays as it was; the phone's save is not downloaded over it in this run.
    EXPECT_EQ(readLocal("z.txt"), "new on the computer");
}

TEST_P(SyncRunSafetyTest, AFileThePhoneSavesWhileTheComputersEditIsUploadedIsKept)
{
    writeLocal("doc.txt", "synced");
    sync();
    writeLocal("doc.txt", "edited on the computer", later(60));
    m_side->holdNextUpload();
    // Here the path already had a base entry; the phone saves during the upload of the computer's
    // edit.
    syncWhileHeld([this] { savedOnThePhoneMeanwhile("doc.txt"); });

    expectPhoneSaveKept("doc.txt");
    EXPECT_EQ(readLocal("doc.txt"), "edited on the computer");
}

TEST_P(SyncRunSafetyTest, AFolderThatAMoveEmptiedIsKeptWithWhatThePhoneSavedInIt)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    m_side->write("DCIM/a.jpg", "moved", past());
    // The removal of DCIM, emptied by the move, is held while the phone takes a new photo there.
    m_side->holdRemovalOf("DCIM");
    syncWhileHeld(
        [this] { m_side->write("DCIM/new.jpg", "taken meanwhile", QDateTime::currentDateTimeUtc()); });

    expectCompleted();
    EXPECT_EQ(readLocal("DCIM/a.jpg"), "moved");
    // The folder stays with the new photo; the moved photo reached the computer.
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "DCIM/new.jpg" });
    EXPECT_EQ(m_side->read("DCIM/new.jpg"), "taken meanwhile");
}

TEST_P(SyncRunSafetyTest, AFileOnOneSideAndAFolderOfItsNameOnTheOtherAreNamedAndTheRestSyncs)
{
    // With deletion sync off, nothing here becomes a deletion question.
    configure([](SyncPair& pair) { pair.deleteSyncEnabled = false; });
    writeLocal("Docs", "a file on the computer");
    m_side->write("Docs/a.txt", "in a folder on the phone", past());
    writeLocal("Music/b.mp3", "in a folder on the computer");
    m_side->write("Music", "a file on the phone", past());
    writeLocal("up.txt", "from the computer");
    m_side->write("down.txt", "from the phone", past());
    const QString device = GetParam() == Peer::iOS ? "iPhone" : "Android";
    // Both clashes are named in one error, each with the side that has the file and the side that
    // has the folder.
    const SyncStatus clash = SyncStatus::error("Docs is a file on Computer and a folder on " + device
        + "; Music is a folder on Computer and a file on " + device + ": not synced");

    // The second run repeats the first: the clashes are reported again and the files on both sides
    // are unchanged.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        EXPECT_EQ(current().status, clash);
        // up.txt and down.txt are synced despite the clashes; the clashing files and folders are
        // left as they are.
        EXPECT_EQ(localFiles(), (QStringList { "Docs", "Music/b.mp3", "down.txt", "up.txt" }));
        EXPECT_EQ(m_side->visibleFiles(), (QStringList { "Docs/a.txt", "Music", "down.txt", "up.txt" }));
        EXPECT_EQ(readLocal("Docs"), "a file on the computer");
        EXPECT_EQ(m_side->read("Music"), "a file on the phone");
        EXPECT_EQ(m_side->read("up.txt"), "from the computer");
        EXPECT_EQ(readLocal("down.txt"), "from the phone");
    }
}

TEST_P(SyncRunSafetyTest, AFileThePhoneReplacedByAFolderOfItsNameIsNamedWhenTheDeletionIsRefused)
{
    writeLocal("Docs", "a file on both sides");
    sync();
    // On the phone, the synced file Docs becomes a folder of the same name.
    m_side->remove("Docs");
    m_side->write("Docs/a.txt", "in a folder on the phone", past());
    writeLocal("up.txt", "from the computer");
    // Refusing the deletion of Docs leaves the file on the computer, so the file–folder clash is
    // named.
    sync(Answer::no);

    const QString device = GetParam() == Peer::iOS ? "iPhone" : "Android";
    EXPECT_EQ(current().status,
        SyncStatus::error("Docs is a file on Computer and a folder on " + device + ": not synced"));
    EXPECT_EQ(readLocal("Docs"), "a file on both sides");
    EXPECT_EQ(m_side->read("Docs/a.txt"), "in a folder on the phone");
    // The unrelated upload still happens.
    EXPECT_EQ(m_side->read("up.txt"), "from the computer");
}

TEST_P(SyncRunSafetyTest, FilesMovedToTheComputerAreNotOfferedForDeletionInALaterTwoWayRun)
{
    moveThenSwitchToTwoWay(SyncMode::toMac);
}

TEST_P(SyncRunSafetyTest, FilesMovedToTheDeviceAreNotOfferedForDeletionInALaterTwoWayRun)
{
    moveThenSwitchToTwoWay(SyncMode::toiPhone);
}

// Each suite runs once per peer that allPeers() gives, and peerTestName names each instance after
// its peer.
INSTANTIATE_TEST_SUITE_P(Peers, SyncRunTest, allPeers(), peerTestName);
INSTANTIATE_TEST_SUITE_P(Peers, SyncRunSafetyTest, allPeers(), peerTestName);
INSTANTIATE_TEST_SUITE_P(Peers, SyncRunDeletionTest, allPeers(), peerTestName);

} // namespace
