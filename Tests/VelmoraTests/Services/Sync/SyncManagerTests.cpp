/*
 * Tests how SyncManager keeps its pair list and host identifier in QSettings and holds its
 * browsing context. Each test works on a fresh TemporarySettings store. start() makes a manager on
 * a new handle, as the application does at start, while storeValue, storedValue and storedPairs
 * use handles of their own on the same file. Pairs reach the store only through saveSyncPairs or
 * updateSyncPair. Tests therefore compare the live list from syncPairs() with what decodeList
 * reads back, which is what a later start would load.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Spelt out here rather than taken from SyncManager, so the tests also check its constants against
// them.
const QString pairsKey = QStringLiteral("Velmora_SyncPairs");
const QString hostKey = QStringLiteral("Velmora_MacHostID");

// Each call makes a new id, so two pairs of the same name differ; the bundle ID is the lowered
// name under com.example, for Notes com.example.notes.
SyncPair pairNamed(const QString& appName)
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = QStringLiteral("00008030-001A2B3C4D5E802E");
    pair.deviceName = QStringLiteral("Anna's iPhone");
    pair.appBundleID = QStringLiteral("com.example.") + appName.toLower();
    pair.appName = appName;
    pair.remoteFolderPath = QStringLiteral("/Documents");
    pair.localFolderPath = QStringLiteral("/home/anna/") + appName;
    return pair;
}

// Nonzero figures of a pair in the middle of a run; saving must not keep them.
SyncProgress runningFigures()
{
    return SyncProgress { 5, 2, 1000, 400, 10, QStringLiteral("b.txt"), QStringLiteral("Copying files\u2026") };
}

class SyncManagerTests : public ::testing::Test {
protected:
    // A manager on the fixture's file, as the application makes it at start.
    std::unique_ptr<SyncManager> start()
    {
        // The manager is given the settings object itself, so the handle is kept in m_handles
        // until the fixture goes.
        m_handles.push_back(m_store.open());
        return std::make_unique<SyncManager>(*m_handles.back());
    }

    void storeValue(const QString& key, const QVariant& value)
    {
        auto writer = m_store.open();
        writer->setValue(key, value);
        // sync() flushes the value to the file, so a manager started afterwards on another handle
        // reads it.
        writer->sync();
    }

    QVariant storedValue(const QString& key) const { return m_store.open()->value(key); }

    QList<SyncPair> storedPairs() const { return SyncPair::decodeList(storedValue(pairsKey).toByteArray()); }

    // A manager holding the given pairs, stored.
    std::unique_ptr<SyncManager> startWith(const QList<SyncPair>& pairs)
    {
        auto manager = start();
        manager->setSyncPairs(pairs);
        manager->saveSyncPairs();
        return manager;
    }

    TemporarySettings m_store;

private:
    std::vector<std::unique_ptr<QSettings>> m_handles;
};

} // namespace

// A manager that starts on an empty store must not write the pairs key; the path context starts at
// /.
TEST_F(SyncManagerTests, startsEmptyWithNoContextWhenNothingIsStored)
{
    auto manager = start();
    EXPECT_TRUE(manager->syncPairs().isEmpty());
    EXPECT_EQ(manager->activeDevice(), std::nullopt);
    EXPECT_EQ(manager->activeApp(), std::nullopt);
    EXPECT_EQ(manager->activeRemotePath(), QStringLiteral("/"));
    EXPECT_EQ(SyncManager::userDefaultsKey, pairsKey);
    EXPECT_FALSE(m_store.open()->contains(pairsKey));
}

TEST_F(SyncManagerTests, pairsComeBackInOrderAtTheNextStart)
{
    SyncPair synced = pairNamed(QStringLiteral("Notes"));
    synced.status = SyncStatus::completed();
    // A UTC time with milliseconds must come back equal, so the stored form keeps the
    // milliseconds.
    synced.lastSyncedAt = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30, 125), Qt::UTC);
    const QList<SyncPair> pairs { synced, pairNamed(QStringLiteral("Photos")), pairNamed(QStringLiteral("Books")) };
    startWith(pairs);

    // A second manager on the same store loads the three pairs in their saved order.
    EXPECT_EQ(start()->syncPairs(), pairs);
}

// A pair saved while syncing comes back idle, error and completed statuses are kept, and every
// stored progress is empty. The manager's own list keeps the running figures.
TEST_F(SyncManagerTests, savingStoresNoRunningStateAndLeavesTheLiveListAlone)
{
    SyncPair running = pairNamed(QStringLiteral("Notes"));
    running.status = SyncStatus::syncing(QStringLiteral("Scanning folders\u2026"));
    running.progress = runningFigures();
    SyncPair failed = pairNamed(QStringLiteral("Photos"));
    failed.status = SyncStatus::error(QStringLiteral("Device disconnected"));
    failed.progress = runningFigures();
    SyncPair completed = pairNamed(QStringLiteral("Books"));
    completed.status = SyncStatus::completed();
    completed.progress = runningFigures();

    auto manager = startWith({ running, failed, completed });

    EXPECT_EQ(manager->syncPairs(), (QList<SyncPair> { running, failed, completed }));
    const QList<SyncPair> stored = storedPairs();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].status, SyncStatus::idle());
    EXPECT_EQ(stored[1].status, SyncStatus::error(QStringLiteral("Device disconnected")));
    EXPECT_EQ(stored[2].status, SyncStatus::completed());
    for (const SyncPair& pair : stored)
        EXPECT_EQ(pair.progress, SyncProgress {});
    EXPECT_EQ(stored[0], running.storedCopy());
}

TEST_F(SyncManagerTests, theStoredValueIsOneCompactJSONArray)
{
    startWith({ pairNamed(QStringLiteral("Notes")) });
    const QVariant stored = storedValue(pairsKey);
    // The value is a byte array, not a string, and holds no newline, as in QJsonDocument's compact
    // form.
    ASSERT_EQ(stored.metaType(), QMetaType::fromType<QByteArray>());
    EXPECT_FALSE(stored.toByteArray().contains('\n'));
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    ASSERT_TRUE(document.isArray());
    EXPECT_EQ(document.array().size(), 1);
    EXPECT_EQ(document.array()[0].toObject().value(u"appName").toString(), QStringLiteral("Notes"));
}

TEST_F(SyncManagerTests, updateReplacesThePairWithThatIdAndStoresTheList)
{
    const SyncPair notes = pairNamed(QStringLiteral("Notes"));
    const SyncPair photos = pairNamed(QStringLiteral("Photos"));
    auto manager = startWith({ notes, photos });
    QSignalSpy changed(manager.get(), &SyncManager::syncPairsChanged);

    SyncPair edited = photos;
    edited.localFolderPath = QStringLiteral("/home/anna/Pictures");
    edited.syncMode = SyncMode::toMac;
    edited.status = SyncStatus::error(QStringLiteral("Disk full"));
    // The pair is found by id; its edited folder, mode and status all replace the old ones, with
    // one change signal and an immediate store.
    manager->updateSyncPair(edited);

    EXPECT_EQ(manager->syncPairs(), (QList<SyncPair> { notes, edited }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storedPairs(), (QList<SyncPair> { notes, edited }));
}

TEST_F(SyncManagerTests, updateOfAnUnknownIdChangesNothingAndStoresNothing)
{
    auto manager = startWith({ pairNamed(QStringLiteral("Notes")) });
    // A live change that was never saved must stay unsaved.
    QList<SyncPair> live = manager->syncPairs();
    live.append(pairNamed(QStringLiteral("Photos")));
    manager->setSyncPairs(live);
    const QByteArray before = m_store.fileContents();
    QSignalSpy changed(manager.get(), &SyncManager::syncPairsChanged);

    // No pair has this id, so the list, the signals and the file's bytes stay as they were, and
    // Photos stays unsaved.
    manager->updateSyncPair(pairNamed(QStringLiteral("Elsewhere")));

    EXPECT_EQ(manager->syncPairs(), live);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_store.fileContents(), before);
}

TEST_F(SyncManagerTests, callersAddAndRemovePairsThemselvesAndThenSave)
{
    auto manager = start();
    QSignalSpy changed(manager.get(), &SyncManager::syncPairsChanged);
    const SyncPair notes = pairNamed(QStringLiteral("Notes"));
    // Setting the list signals at once but writes nothing until saveSyncPairs.
    manager->setSyncPairs({ notes });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m_store.open()->contains(pairsKey));

    manager->saveSyncPairs();
    EXPECT_EQ(storedPairs(), QList<SyncPair> { notes });

    manager->setSyncPairs({});
    manager->saveSyncPairs();
    EXPECT_EQ(storedPairs(), QList<SyncPair> {});
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SyncManagerTests, aStoredListWithOneElementLackingItsModeLoadsEmpty)
{
    QJsonObject good = *pairNamed(QStringLiteral("Notes")).toJson();
    QJsonObject bad = *pairNamed(QStringLiteral("Photos")).toJson();
    // Dropping syncMode from the second pair makes the whole list fail to load, not just that
    // pair; the stored bytes are left as they were.
    bad.remove(QStringLiteral("syncMode"));
    const QByteArray bytes = QJsonDocument(QJsonArray { good, bad }).toJson(QJsonDocument::Compact);
    storeValue(pairsKey, bytes);

    auto manager = start();
    EXPECT_TRUE(manager->syncPairs().isEmpty());
    EXPECT_EQ(storedValue(pairsKey), QVariant(bytes));
}

TEST_F(SyncManagerTests, theHostIdentifierIsMadeOnceAndKept)
{
    auto manager = start();
    // The identifier is made on first use, not at start.
    EXPECT_FALSE(m_store.open()->contains(hostKey));

    const QString first = manager->macHostID();
    // An uppercase UUID without braces, matched from the start to the end of the string.
    static const QRegularExpression canonical(
        QStringLiteral("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z"));
    EXPECT_TRUE(canonical.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(storedValue(hostKey).toString(), first);
    EXPECT_EQ(manager->macHostID(), first);
    // A later manager on the same store gets the same identifier back.
    EXPECT_EQ(start()->macHostID(), first);
    EXPECT_EQ(SyncManager::macHostIDKey, hostKey);
}

TEST_F(SyncManagerTests, aStoredHostIdentifierIsUsedAsItIs)
{
    // Any stored text is returned and left in the store as it is, whether or not it has the UUID
    // form.
    for (const QString& stored : { QStringLiteral("my-laptop"), QString() }) {
        SCOPED_TRACE(stored.toStdString());
        storeValue(hostKey, stored);
        EXPECT_EQ(start()->macHostID(), stored);
        EXPECT_EQ(storedValue(hostKey).toString(), stored);
    }
}

TEST_F(SyncManagerTests, theBrowsingContextIsPlainFieldsThatTellTheirChanges)
{
    auto manager = start();
    QSignalSpy deviceChanged(manager.get(), &SyncManager::activeDeviceChanged);
    QSignalSpy appChanged(manager.get(), &SyncManager::activeAppChanged);
    QSignalSpy pathChanged(manager.get(), &SyncManager::activeRemotePathChanged);

    DeviceInfo device;
    device.udid = QStringLiteral("R58M-BBBB");
    device.platform = DevicePlatform::android;
    const AppInfo storage { SyncPair::deviceStorageBundleID, QStringLiteral("Internal Storage"), true, true };
    manager->setActiveDevice(device);
    manager->setActiveApp(storage);
    manager->setActiveRemotePath(QStringLiteral("/sdcard/DCIM"));
    // The same values again are no change.
    manager->setActiveDevice(device);
    manager->setActiveApp(storage);
    manager->setActiveRemotePath(QStringLiteral("/sdcard/DCIM"));

    EXPECT_EQ(manager->activeDevice(), device);
    EXPECT_EQ(manager->activeApp(), storage);
    EXPECT_EQ(manager->activeRemotePath(), QStringLiteral("/sdcard/DCIM"));
    EXPECT_EQ(deviceChanged.count(), 1);
    EXPECT_EQ(appChanged.count(), 1);
    EXPECT_EQ(pathChanged.count(), 1);

    // Clearing counts as a change, so each signal has now fired twice; the path goes back to /.
    manager->setActiveDevice(std::nullopt);
    manager->setActiveApp(std::nullopt);
    manager->setActiveRemotePath(QStringLiteral("/"));
    EXPECT_EQ(manager->activeDevice(), std::nullopt);
    EXPECT_EQ(manager->activeApp(), std::nullopt);
    EXPECT_EQ(deviceChanged.count(), 2);
    EXPECT_EQ(appChanged.count(), 2);
    EXPECT_EQ(pathChanged.count(), 2);
    // The context is never stored.
    EXPECT_EQ(m_store.open()->allKeys(), QStringList {});
}

TEST_F(SyncManagerTests, thePropertiesReachObserversThroughTheMetaObject)
{
    auto manager = start();
    const QList<SyncPair> pairs { pairNamed(QStringLiteral("Notes")) };
    // QObject::setProperty returns true only for a declared property, so true shows that syncPairs
    // is declared and writable and that its list type travels in a QVariant.
    EXPECT_TRUE(manager->setProperty("syncPairs", QVariant::fromValue(pairs)));
    EXPECT_EQ(manager->property("syncPairs").value<QList<SyncPair>>(), pairs);
    EXPECT_EQ(manager->property("activeRemotePath").toString(), QStringLiteral("/"));
    // activeDevice travels as std::optional<DeviceInfo> inside the QVariant.
    EXPECT_EQ(manager->property("activeDevice").value<std::optional<DeviceInfo>>(), std::nullopt);
}
