// A download of a file or a folder from a phone into the user's Downloads folder, cut short by the
// application's end: quitting (the Quit command, or closing the only window) while the phone holds the
// download, or a kill (a crash, a logout, a power cut) of a process of its own at that point. Neither
// leaves a hidden copy in the user's folders once the application has started again, and a hidden file
// that no record names (the user's own, or one another running instance is writing) is never touched.
// Over the simulated iPhone, the fake adb tool and the simulated MTP phone.

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/FakeAndroidTransferBackend.h"
#include "Fixtures/KilledProcess.h"
#include "Platform/LocalTemporaryRecord.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "VelmoraTests/App/ApplicationStarts.h"
#include "VelmoraTests/App/PeerDownloads.h"
#include "VelmoraTests/Services/Sync/SyncRunFixture.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Shell/MainWindow.h"

#include <QAction>
#include <QDirIterator>
#include <QRandomGenerator>

#include <vector>

using namespace SyncRunTesting;

namespace {

const QString userFile = QStringLiteral(".velmora-Us3rF1le");

// What is downloaded, and where the phone holds it.
struct Download {
    const char* name;
    QString item; // in the phone's folder
    // The file whose download the phone holds; over the adb tool a folder arrives through one pull.
    QString heldFile;
    QString heldPull;
};

const std::vector<Download> downloads {
    { "a file", "clip.mp4", "clip.mp4", "clip.mp4" },
    { "a folder", "Album", "Album/b.mp4", "Album/." },
};

class DownloadCutShortTest : public SyncRunFixture,
                             public ApplicationStarts,
                             public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        makeSide(GetParam());
        m_side->write("clip.mp4", clip, past());
        m_side->write("Album/a.jpg", "a photo", past());
        m_side->write("Album/b.mp4", clip, past());
    }

    void TearDown() override
    {
        if (m_side->isHolding())
            m_side->release();
        ended();
        queue.reset();
        waitForBackgroundWork();
    }

    // The application starts: what earlier runs left is removed before its window opens.
    void start() { startApplication(stateFolder()); }
    // The application's process has ended: its objects go, and with them its lock on its records.
    void ended()
    {
        if (queue)
            EXPECT_TRUE(waitUntil([&] { return !queue->isBusy(); }));
        app.reset();
        QCoreApplication::processEvents();
    }

    QString downloadsFolder() const { return m_local.filePath("Downloads"); }
    // A fresh Downloads folder holding a hidden file of the user's own, shaped like a copy's.
    void emptyDownloads()
    {
        QDir(downloadsFolder()).removeRecursively();
        QDir().mkpath(downloadsFolder());
        QFile own(QDir(downloadsFolder()).filePath(userFile));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("the user's own");
    }

    // The entry as the browser lists it in the phone's folder.
    FileItem listed(const QString& name) { return listedEntry(*m_side, name); }
    void hold(const Download& download)
    {
        m_side->holdDownloadOf(GetParam() == Peer::adb ? download.heldPull : download.heldFile);
    }
    DeviceFileService* androidService() const { return androidServiceOf(*m_side); }
    // A window's transfer queue, whose downloads reach the phone as the browser's do.
    std::unique_ptr<TransferViewModel> makeQueue() const
    {
        if (DeviceFileService* service = androidService())
            return std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*service));
        return std::make_unique<TransferViewModel>(std::make_shared<FakeAndroidTransferBackend>());
    }
    void enqueue(TransferViewModel& transfers, const FileItem& item)
    {
        const QString destination = QDir(downloadsFolder()).filePath(item.name);
        if (GetParam() == Peer::iOS)
            transfers.enqueueDownload(item, destination, iOSSideOf().connect(), false, std::nullopt);
        else
            transfers.enqueueDownload(item, destination, nullptr, true, m_side->device());
    }
    // What the queue's job runs, called directly (off the GUI thread).
    void downloadDirectly(const FileItem& item)
    {
        downloadEntry(*m_side, item, QDir(downloadsFolder()).filePath(item.name));
    }
    iOSSide& iOSSideOf() const { return static_cast<iOSSide&>(*m_side); }

    // The hidden entries below the Downloads folder (a hidden folder's contents left out), by relative
    // path, sorted.
    QStringList hiddenEntries() const { return hiddenEntriesBelow(downloadsFolder()); }
    // The files below the Downloads folder that are not whole copies of the phone's.
    QStringList partFiles() const
    {
        QStringList parts;
        for (const QString& file : visibleFilesBelow(downloadsFolder())) {
            if (readFile(QDir(downloadsFolder()).filePath(file)) != m_side->read(file))
                parts.append(file);
        }
        return parts;
    }
    // Every file below the Downloads folder, those in hidden folders included, with its size, by
    // relative path, sorted: what a tool still writing would change.
    QStringList filesAndSizes() const
    {
        QStringList files;
        QDirIterator walk(downloadsFolder(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            files.append(QStringLiteral("%1: %2")
                             .arg(QDir(downloadsFolder()).relativeFilePath(path))
                             .arg(QFileInfo(path).size()));
        }
        files.sort();
        return files;
    }
    // A folder of two folders for the adb tool to pull, which it holds once it has written a byte of it:
    // whichever folder the tool copies first, it makes the other one afterwards. The entry as listed.
    FileItem heldFolderPull()
    {
        m_side->write("Trip/Day 1/a.jpg", clip, past());
        m_side->write("Trip/Day 2/b.jpg", clip, past());
        const FileItem trip = listed("Trip");
        static_cast<ADBSide&>(*m_side).fake().holdNext("pull " + trip.path + "/. ", 1);
        return trip;
    }
    // Where a run of the application in a process of its own notes how many tools it started still run
    // once it has quit.
    QString toolsAtTheQuit() const { return m_local.filePath("tools at the quit"); }
    // The records of runs in the state folder.
    QStringList records() const
    {
        return QDir(QDir(stateFolder()).filePath(LocalTemporaryRecord::folderName))
            .entryList(QDir::Files | QDir::Hidden);
    }

    const QByteArray clip = pattern(3 * 64 * 1024);
    std::unique_ptr<TransferViewModel> queue;
};

TEST_P(DownloadCutShortTest, QuittingDuringADownloadLeavesNoCopyBehind)
{
    struct Case {
        const Download& download;
        const char* quitting;
        std::function<void(MainWindow&)> quit;
    };
    const std::vector<Case> cases {
        { downloads[0], "the Quit command",
            [](MainWindow& window) { window.findChild<QAction*>("quitAction")->trigger(); } },
        { downloads[1], "closing the only window",
            [](MainWindow& window) {
                window.close();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.download.name) + ", " + testCase.quitting);
        emptyDownloads();
        exits.clear();
        start();
        queue = makeQueue();
        hold(testCase.download);
        enqueue(*queue, listed(testCase.download.item));
        ASSERT_TRUE(waitUntil([&] { return m_side->isHolding() || !queue->hasWaitingOrRunningJobs(); }));
        ASSERT_TRUE(m_side->isHolding()) << "the download ended first: "
                                         << queue->jobs().value(0).error.value_or("Completed").toStdString();
        ASSERT_GT(hiddenEntries().size(), 1) << "the download left nothing to cut short";

        testCase.quit(*app->mainWindows().value(0));

        EXPECT_EQ(exits, std::vector<int> { 0 });
        EXPECT_EQ(hiddenEntries(), QStringList { userFile });
        EXPECT_EQ(partFiles(), QStringList());
        // The process would end here; in the test the held download goes on to its end.
        m_side->release();
        ended();

        start();
        EXPECT_EQ(hiddenEntries(), QStringList { userFile });
        EXPECT_EQ(partFiles(), QStringList());
        EXPECT_EQ(records(), QStringList());
        ended();
    }
}

TEST_P(DownloadCutShortTest, AKillDuringADownloadLeavesNoCopyAfterTheNextStart)
{
    for (const Download& download : downloads) {
        SCOPED_TRACE(download.name);
        emptyDownloads();
        const FileItem item = listed(download.item);
        KilledProcess::Gates gates;
        const auto holding = [this] { return m_side->isHolding(); };
        const auto work = [&](const std::function<void()>&) {
            // The child goes on with its parent's random numbers: its hidden names must not be the ones
            // the next start in the test's process draws.
            QRandomGenerator::global()->discard(1ULL << 20);
            if (GetParam() == Peer::mtp)
                hold(download); // in the child's copy of the phone
            // As the application starts.
            const auto record = std::make_shared<LocalTemporaryRecord>(stateFolder());
            record->removeLeftBehind();
            LocalTemporaryRecord::install(record);
            downloadDirectly(item);
        };
        bool killed = false;
        if (GetParam() == Peer::mtp) {
            gates.reachedInChild = holding;
            killed = KilledProcess::killAtGate(work, gates);
        } else {
            hold(download);
            gates.reachedInParent = holding;
            killed = KilledProcess::killAtGate(work, gates);
            m_side->release();
        }
        ASSERT_TRUE(killed) << "the download was not killed while the phone held it";
        ASSERT_GT(hiddenEntries().size(), 1) << "the killed download left nothing behind";

        // A power cut: the computer starts again, and so does the application, while another instance
        // is still writing a copy of its own into the same folder.
        restart();
        if (GetParam() == Peer::mtp)
            phone.plugInAgain();
        LocalTemporaryRecord otherInstance(stateFolder());
        const QString othersCopy = otherInstance.make(downloadsFolder(), [](const QString& path) {
            QFile copy(path);
            return copy.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        });
        ASSERT_FALSE(othersCopy.isEmpty());
        start();

        QStringList expected { userFile, QFileInfo(othersCopy).fileName() };
        expected.sort();
        EXPECT_EQ(hiddenEntries(), expected);
        EXPECT_EQ(partFiles(), QStringList());
        otherInstance.end();
        ended();
        EXPECT_EQ(hiddenEntries(), QStringList { userFile });
    }
}

// In Turbo Mode a folder download is a run of the adb tool, a process of the application's own, which
// writes the folder into the hidden copy. Quitting while the tool is held part-way through ends the tool
// before the copy goes: once the application's process has ended, no tool it started runs, and neither a
// start right after the quit nor one after the tool would have ended finds a hidden entry.
TEST_P(DownloadCutShortTest, QuittingEndsTheToolThatPullsAFolderBeforeItsCopyGoes)
{
    if (GetParam() != Peer::adb)
        GTEST_SKIP() << "only the adb tool transfers in processes of the application's own";
    emptyDownloads();
    const FileItem trip = heldFolderPull();

    const KilledProcess::Ended quit = KilledProcess::quitAtGate(
        [this] {
            // The child goes on with its parent's random numbers: its hidden names must not be the ones
            // the next start in the test's process draws.
            QRandomGenerator::global()->discard(1ULL << 20);
            start();
        },
        [&](const std::function<void()>&) { downloadDirectly(trip); },
        [this] {
            app->mainWindows().value(0)->findChild<QAction*>("quitAction")->trigger();
            // What still runs of the child's group but the child itself, as its quit ends.
            QFile running(toolsAtTheQuit());
            if (running.open(QIODevice::WriteOnly))
                running.write(QByteArray::number(KilledProcess::processesRunningIn(::getpgrp()) - 1));
            return exits.empty() ? 1 : exits.front();
        },
        [this] { return m_side->isHolding(); });
    ASSERT_TRUE(quit.atGate) << "the application did not quit while the tool held the pull";
    EXPECT_EQ(readFile(toolsAtTheQuit()), std::optional<QByteArray>("0")) << "the quit left the tool running";
    EXPECT_EQ(KilledProcess::processesRunningIn(quit.group), 0);

    start();
    EXPECT_EQ(hiddenEntries(), QStringList { userFile });
    ended();
    // Where the phone would have gone on with the pull.
    m_side->release();
    EXPECT_TRUE(waitUntil([&] { return KilledProcess::processesRunningIn(quit.group) == 0; }));
    EXPECT_EQ(hiddenEntries(), QStringList { userFile });
    start();
    EXPECT_EQ(hiddenEntries(), QStringList { userFile });
    EXPECT_EQ(partFiles(), QStringList());
    EXPECT_EQ(records(), QStringList());
    ended();
}

// A crash ends the application's process alone. The adb tool it started for a folder download goes with
// it, writing nothing more, and the next start removes what it had copied.
TEST_P(DownloadCutShortTest, ACrashEndsTheToolThatPullsAFolderWithTheApplication)
{
    if (GetParam() != Peer::adb)
        GTEST_SKIP() << "only the adb tool transfers in processes of the application's own";
    emptyDownloads();
    const FileItem trip = heldFolderPull();
    KilledProcess::Gates gates;
    gates.reachedInParent = [this] { return m_side->isHolding(); };
    const KilledProcess::Ended crash = KilledProcess::crashAtGate(
        [&](const std::function<void()>&) {
            QRandomGenerator::global()->discard(1ULL << 20);
            // As the application starts.
            const auto record = std::make_shared<LocalTemporaryRecord>(stateFolder());
            LocalTemporaryRecord::install(record);
            downloadDirectly(trip);
        },
        gates);
    ASSERT_TRUE(crash.atGate) << "the application did not crash while the tool held the pull";
    const QStringList copied = filesAndSizes();
    ASSERT_GT(hiddenEntries().size(), 1) << "the crash left nothing behind";

    // Where the phone would have gone on with the pull.
    m_side->release();
    ASSERT_TRUE(waitUntil([&] { return KilledProcess::processesRunningIn(crash.group) == 0; }));
    EXPECT_EQ(filesAndSizes(), copied) << "the tool wrote on after the application had gone";
    start();
    EXPECT_EQ(hiddenEntries(), QStringList { userFile });
    EXPECT_EQ(partFiles(), QStringList());
    ended();
}

// The record of this process, installed while the object lives.
class InstalledRecord {
public:
    explicit InstalledRecord(const QString& stateRoot)
        : record(std::make_shared<LocalTemporaryRecord>(stateRoot))
    {
        LocalTemporaryRecord::install(record);
    }
    ~InstalledRecord() { LocalTemporaryRecord::uninstall(record.get()); }

    const std::shared_ptr<LocalTemporaryRecord> record;
};

// A download of a folder of many files in a few folders records their copies with a few writes in all,
// not one for each file, and leaves nothing recorded once it has ended.
TEST_P(DownloadCutShortTest, AFolderOfManyFilesCostsAFewRecordWrites)
{
    constexpr int folders = 3;
    constexpr int filesInEach = 100;
    for (int folder = 0; folder < folders; ++folder) {
        for (int file = 0; file < filesInEach; ++file)
            m_side->write(QStringLiteral("Many/%1/%2.jpg").arg(folder).arg(file), "x", past());
    }
    emptyDownloads();
    const FileItem many = listed("Many");
    const InstalledRecord installed(stateFolder());
    offMainThread([&] { downloadDirectly(many); });

    EXPECT_EQ(visibleFilesBelow(downloadsFolder()).size(), folders * filesInEach);
    EXPECT_LE(installed.record->writes(), 2 + folders);
    installed.record->end();
    EXPECT_EQ(records(), QStringList());
}

// A sync run writes each download in a hidden folder of its own, which its own record names: the copies
// made in there cost no writes of the application's record.
TEST_P(DownloadCutShortTest, ASyncRunOfManyDownloadsCostsAFewRecordWrites)
{
    constexpr int files = 60;
    for (int file = 0; file < files; ++file)
        m_side->write(QStringLiteral("Photos/%1.jpg").arg(file), "x", past());
    TemporarySettings settings;
    const std::unique_ptr<QSettings> handle = settings.open();
    SyncManager manager(*handle);
    const SyncPair pair = pairOver(*m_side, localFolder(), usualDeviceName(*m_side));
    manager.setSyncPairs({ pair });
    manager.setRunDependencies(SyncManager::RunDependencies {
        [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, privateFolder(),
        "Studio", SyncDownloadTarget::systemSteps(), stateFolder() });
    const InstalledRecord installed(stateFolder());
    waitFor(manager.syncPair(
        pair, [this] { return QList<DeviceInfo> { m_side->device() }; },
        [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
            confirmation.answer(false);
        }));

    EXPECT_EQ(manager.syncPairs().value(0).status, SyncStatus::completed());
    EXPECT_EQ(localFiles().size(), files + 3);
    // The manifest's copy, and what the backend passes through the private folder.
    EXPECT_LE(installed.record->writes(), 4);
}

INSTANTIATE_TEST_SUITE_P(Peers, DownloadCutShortTest, allPeers(), peerTestName);

} // namespace
