/*
 * Drives SyncManager runs against a SimulatedAppDevice and watches their results through the
 * velmoraSyncDidComplete notices, the pair list and the stored settings. It then tests
 * cleanupEmptyLocalDirectories on a folder tree of its own. Runs that must end at once are checked
 * with isFinished right after the call; others are awaited through waitFor, which polls until the
 * future finishes. The progress test calls the reporter's handler from other threads and waits for
 * its effect to reach the manager's list.
 */
#include "Fixtures/EventWait.h"
#include "SyncRunTestSupport.h"

#include "Services/Sync/SyncRunReporter.h"

#include <QDir>

#include <thread>

using namespace SyncRunTesting;

namespace {

// The manager's side of runs: which requests start a run, in what order syncAll runs pairs, and how
// reports reach the pair. Runs here open the simulated iPhone the way the application does.
class SyncManagerRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        // Only folders A and C exist on the device; the pair for /Documents/B names a device that
        // is not connected.
        m_device.container->makeFolder("/Documents/A");
        m_device.container->makeFolder("/Documents/C");
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_manager->setRunDependencies(
            SyncManager::RunDependencies { {}, m_private.filePath("sync"), "Studio" });
        // With m_context as the context object, the connection ends when the fixture is destroyed,
        // so no later test's notices land here.
        QObject::connect(&AppNotifications::shared(), &AppNotifications::velmoraSyncDidComplete, &m_context,
            [this](const SyncPair& pair) { m_notices.append(pair); });
    }

    SyncPair pairFor(const QString& udid, const QString& remote, const QString& localName)
    {
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = udid;
        pair.deviceName = "Anna's iPhone";
        pair.appBundleID = SimulatedAppDevice::bundleId;
        pair.appName = "Notes";
        pair.remoteFolderPath = remote;
        pair.localFolderPath = m_local.filePath(localName);
        // Nonzero progress lets each test tell whether a run kept the figures or replaced them.
        pair.progress = SyncProgress { 5, 2, 1000, 400, 10, "b.txt", "Uploading" };
        return pair;
    }

    DeviceInfo iPhone() const
    {
        DeviceInfo device;
        device.udid = SimulatedAppDevice::udid;
        device.platform = DevicePlatform::iOS;
        return device;
    }

    SyncManager::ConnectedDevices connected() const
    {
        return [device = iPhone()] { return QList<DeviceInfo> { device }; };
    }

    static void waitFor(const QFuture<void>& run)
    {
        ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }));
    }

    QTemporaryDir m_local;
    QTemporaryDir m_private;
    SimulatedAppDevice m_device;
    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
    QObject m_context;
    QList<SyncPair> m_notices;
};

TEST_F(SyncManagerRunTest, ARunForAPairThatIsNotInTheListDoesNothing)
{
    const SyncPair kept = pairFor(SimulatedAppDevice::udid, "/Documents/A", "A");
    m_manager->setSyncPairs({ kept });
    const QFuture<void> run
        = m_manager->syncPair(pairFor(SimulatedAppDevice::udid, "/Documents/A", "A"), connected(), {});
    EXPECT_TRUE(run.isFinished());
    // Any notice posted through the event loop is delivered here, before the check that there is
    // none.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_manager->syncPairs(), QList<SyncPair> { kept });
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_TRUE(m_settings.fileContents().isEmpty());
}

TEST_F(SyncManagerRunTest, APairWhoseDeviceIsNotConnectedEndsAtOnceWithDeviceDisconnected)
{
    const SyncPair pair = pairFor("GONE", "/Documents/A", "A");
    m_manager->setSyncPairs({ pair });
    m_manager->saveSyncPairs();
    const QByteArray stored = m_settings.fileContents();

    // The device list holds only the simulated udid, so GONE is not found; the pair's progress and
    // the stored settings must stay as they were.
    const QFuture<void> run = m_manager->syncPair(pair, connected(), {});

    EXPECT_TRUE(run.isFinished());
    const SyncPair after = m_manager->syncPairs()[0];
    EXPECT_EQ(after.status, SyncStatus::error("Device disconnected"));
    EXPECT_EQ(after.progress, pair.progress);
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0], after);
    EXPECT_EQ(m_settings.fileContents(), stored);
    EXPECT_FALSE(QFileInfo::exists(pair.localFolderPath));
}

TEST_F(SyncManagerRunTest, SyncAllRunsEveryPairInTurnWhateverTheirOutcomes)
{
    m_device.container->writeFile("/Documents/A/a.txt", "a");
    m_device.container->writeFile("/Documents/C/c.txt", "c");
    const SyncPair first = pairFor(SimulatedAppDevice::udid, "/Documents/A", "A");
    const SyncPair second = pairFor("GONE", "/Documents/B", "B");
    const SyncPair third = pairFor(SimulatedAppDevice::udid, "/Documents/C", "C");
    m_manager->setSyncPairs({ first, second, third });

    // The second pair fails, yet the third still runs, and the notices arrive in list order.
    waitFor(m_manager->syncAll(connected(), {}));

    ASSERT_EQ(m_notices.size(), 3);
    EXPECT_EQ(m_notices[0].id, first.id);
    EXPECT_EQ(m_notices[0].status, SyncStatus::completed());
    EXPECT_EQ(m_notices[1].id, second.id);
    EXPECT_EQ(m_notices[1].status, SyncStatus::error("Device disconnected"));
    EXPECT_EQ(m_notices[2].id, third.id);
    EXPECT_EQ(m_notices[2].status, SyncStatus::completed());
    EXPECT_EQ(readFile(m_local.filePath("A/a.txt")), "a");
    EXPECT_EQ(readFile(m_local.filePath("C/c.txt")), "c");
    EXPECT_FALSE(QFileInfo::exists(m_local.filePath("B")));
}

TEST_F(SyncManagerRunTest, SyncAllOfNoPairsFinishesAtOnce)
{
    const QFuture<void> all = m_manager->syncAll(connected(), {});
    EXPECT_TRUE(all.isFinished());
}

TEST_F(SyncManagerRunTest, AnAppContainerThatCannotBeOpenedEndsTheRunThroughTheErrorExit)
{
    SyncPair pair = pairFor(SimulatedAppDevice::udid, "/Documents/A", "A");
    // A bundle ID the simulated device does not offer, so opening the app container fails.
    pair.appBundleID = "com.example.missing";
    m_manager->setSyncPairs({ pair });

    waitFor(m_manager->syncPair(pair, connected(), {}));

    const SyncPair after = m_manager->syncPairs()[0];
    EXPECT_EQ(after.status.kind(), SyncStatus::Kind::error);
    EXPECT_EQ(after.progress.stage, "Error");
    EXPECT_EQ(after.progress.totalFiles, pair.progress.totalFiles);
    // Unlike the disconnected case, this error status is written to the settings.
    EXPECT_EQ(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray())[0].status,
        after.status);
    EXPECT_EQ(m_notices.size(), 1);
}

TEST_F(SyncManagerRunTest, TheTransferProgressHandlerFindsThePairByIdFromAnyThread)
{
    const SyncPair moved = pairFor(SimulatedAppDevice::udid, "/Documents/A", "A");
    const SyncPair other = pairFor(SimulatedAppDevice::udid, "/Documents/C", "C");
    m_manager->setSyncPairs({ moved, other });
    const std::stop_source gone;
    // The reporter is tied to moved.id and to the stop source gone, which it uses once the pair
    // has left the list.
    const SyncRunReporter reporter(*m_manager, moved.id, gone);
    const SyncDeviceBackend::ByteProgress progress = reporter.transferProgressHandler();

    m_manager->setSyncPairs({ other, moved }); // reordered meanwhile
    // join makes the call finish before the wait. The update itself reaches the list later, hence
    // waitUntil, and lands at index 1 since moved is now second.
    std::thread([&] { progress(500, 1000); }).join();
    ASSERT_TRUE(waitUntil([&] { return m_manager->syncPairs()[1].progress.currentFileBytes == 500; }));
    EXPECT_EQ(m_manager->syncPairs()[0], other);

    m_manager->setSyncPairs({ other });
    // With the pair removed, the call changes nothing and requests a stop on gone.
    std::thread([&] { progress(900, 1000); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_manager->syncPairs(), QList<SyncPair> { other });
    EXPECT_TRUE(gone.stop_requested());

    // A handler outliving its manager must stay callable without effect.
    m_manager.reset();
    std::thread([&] { progress(950, 1000); }).join();
    QCoreApplication::processEvents();
}

class CleanupEmptyLocalDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir().mkpath(root() + "/A/B"));
    }
    QString root() const { return m_folder.filePath("Sync"); }
    void touch(const QString& path) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_folder;
};

TEST_F(CleanupEmptyLocalDirectoriesTest, RemovesEmptiedFoldersUpToButNeverTheRoot)
{
    // From A/B upward each emptied folder goes, B then A, but the root Sync is kept.
    SyncManager::cleanupEmptyLocalDirectories(root() + "/A/B", root());
    EXPECT_FALSE(QFileInfo::exists(root() + "/A"));
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

TEST_F(CleanupEmptyLocalDirectoriesTest, StopsAtAFolderThatHoldsAnything)
{
    touch(root() + "/A/other.txt");
    SyncManager::cleanupEmptyLocalDirectories(root() + "/A/B", root());
    EXPECT_FALSE(QFileInfo::exists(root() + "/A/B"));
    EXPECT_TRUE(QFileInfo::exists(root() + "/A/other.txt"));
}

TEST_F(CleanupEmptyLocalDirectoriesTest, AHiddenFileKeepsItsFolder)
{
    // A hidden file counts as content, so B is kept.
    touch(root() + "/A/B/.DS_Store");
    SyncManager::cleanupEmptyLocalDirectories(root() + "/A/B", root());
    EXPECT_TRUE(QFileInfo::exists(root() + "/A/B/.DS_Store"));
}

TEST_F(CleanupEmptyLocalDirectoriesTest, TheRootAndFoldersBesideItAreNeverTouched)
{
    // root() + "Old" is SyncOld, a sibling whose name starts with the root's name, so it must not
    // count as lying inside the root.
    ASSERT_TRUE(QDir().mkpath(root() + "Old/X"));
    SyncManager::cleanupEmptyLocalDirectories(root(), root());
    SyncManager::cleanupEmptyLocalDirectories(root() + "Old/X", root());
    EXPECT_TRUE(QFileInfo::exists(root() + "/A/B"));
    EXPECT_TRUE(QFileInfo::exists(root() + "Old/X"));
}

} // namespace
