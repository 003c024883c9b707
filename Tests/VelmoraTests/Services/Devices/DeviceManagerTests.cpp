/*
 * Tests DeviceManager in two layers. The first checks its static refresh steps one by one:
 * sorting, carrying known details over to a new scan, deciding which devices lack details, and
 * which usbmuxd events force a refresh. The second runs the whole manager on the fixture, driving
 * refreshes directly and watching published lists, signal spies and the fixture's counters. Gates
 * hold a scan or a detail fetch midway, so the ordering rules can be checked: listener counting,
 * coalescing of refreshes during a scan, one detail task per device, late results not overwriting
 * newer ones, and timers running only while listening.
 */
#include "DeviceManagerTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TwoGlobalThreads.h"
#include "Services/Android/StagingRegistry.h"
#include "Services/Transfers/TransferEngine.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUuid>
#include <chrono>

using namespace std::chrono_literals;
using namespace DeviceManagerTesting;

namespace {

// The steps of a refresh

TEST(DeviceManagerSteps, SortsByIdentifierInCodePointOrder)
{
    // Every identifier is entered as Android out of order, so only the sort can produce the
    // expected sequence.
    QList<DeviceInfo> devices;
    for (const QString& udid : { QStringLiteral("abc123"), QStringLiteral("USB-6353-20193"),
             QStringLiteral("28161FDH2000CV"), QStringLiteral("Zed"), QStringLiteral("-x"),
             QStringLiteral("USB-1256-1"), QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xFFFD)) })
        devices.append(record(udid, DevicePlatform::android));
    DeviceInfo twin = record(QStringLiteral("Zed"), DevicePlatform::android);
    twin.handle = 7;
    // The twin goes in at position 1, ahead of the original "Zed" with handle 0, so a stable sort
    // must yield handle 7 before 0.
    devices.insert(1, twin);

    QStringList order;
    QList<quint32> zedHandles;
    // Comparing by UTF-16 code units would put the supplementary character first, because its
    // surrogates (0xD800–0xDFFF) are below 0xFFFD. The expected order needs whole code points, and
    // under that ordering '-' < '2' < 'U' < 'Z' < 'a'.
    for (const DeviceInfo& device : DeviceManager::sortedByIdentifier(devices)) {
        order.append(device.udid);
        if (device.udid == QLatin1String("Zed"))
            zedHandles.append(device.handle);
    }

    // A phone named by its USB numbers sorts after one whose serial begins with a digit and before one
    // whose serial begins with a lower-case letter; U+FFFD comes before a character beyond U+FFFF.
    EXPECT_EQ(order,
        QStringList({ "-x", "28161FDH2000CV", "USB-1256-1", "USB-6353-20193", "Zed", "Zed", "abc123",
            QString(QChar(0xFFFD)), QString::fromUtf8("\xF0\x9F\x98\x80") }));
    EXPECT_EQ(zedHandles, QList<quint32>({ 7, 0 })) << "equal identifiers keep their order";
}

// One row: the freshly scanned record, the manager's current list, whether storage is forced to
// refresh, and the single record expected back.
struct CarryOverCase {
    const char* name;
    DeviceInfo scanned;
    QList<DeviceInfo> known;
    bool forceStorageRefresh;
    DeviceInfo expected;
};

TEST(DeviceManagerSteps, CarriesKnownDetailsOver)
{
    DeviceInfo scanned = record(QStringLiteral("P1"), DevicePlatform::android);
    scanned.deviceName = QStringLiteral("Google Pixel 7");
    scanned.manufacturer = QStringLiteral("Google");
    scanned.serialNumber = QStringLiteral("P1");
    scanned.protocolMode = ProtocolMode::adbTurbo;

    DeviceInfo known = record(QStringLiteral("P1"), DevicePlatform::android);
    known.deviceName = QStringLiteral("Known name");
    known.manufacturer = QStringLiteral("Known maker");
    known.serialNumber = QStringLiteral("old serial");
    known.batteryLevel = 40;
    known.isLocked = true;
    known.freeStorageBytes = 100;
    known.totalStorageBytes = 200;
    known.volumes = { internalVolume };
    known.protocolMode = ProtocolMode::mtp;
    known.vendorId = 0x04E8;

    // The carried record keeps the scanned serial, lock state and vendor id, and takes name,
    // manufacturer, battery, volumes, protocol mode and storage figures from the known record. The
    // scan thus supplies identity, and the known record supplies details learned earlier.
    DeviceInfo carried = scanned;
    carried.deviceName = known.deviceName;
    carried.manufacturer = known.manufacturer;
    carried.batteryLevel = 40;
    carried.volumes = known.volumes;
    carried.protocolMode = ProtocolMode::mtp;
    carried.freeStorageBytes = 100;
    carried.totalStorageBytes = 200;

    // A forced refresh clears both storage figures so they get fetched again, while name, battery,
    // volumes and mode are still carried.
    DeviceInfo forced = carried;
    forced.freeStorageBytes.reset();
    forced.totalStorageBytes.reset();

    DeviceInfo sparse = record(QStringLiteral("P1"), DevicePlatform::android);
    sparse.protocolMode = ProtocolMode::adbTurbo;
    DeviceInfo scannedWithFigure = scanned;
    scannedWithFigure.freeStorageBytes = 5; // absent figures are carried over too
    // Carried from a sparse record, the scanned name and manufacturer stay because the known
    // record has none. The scanned 5 free bytes are gone, because the known record's empty storage
    // figures replace them.
    DeviceInfo fromSparse = scanned;
    fromSparse.protocolMode = ProtocolMode::adbTurbo;

    // Differs from known only in udid, so it matches nothing and the scanned record comes back
    // unchanged.
    DeviceInfo other = known;
    other.udid = QStringLiteral("P2");
    // Same udid as known but a later position; the "first known record wins" row expects known's
    // name, not "Second".
    DeviceInfo secondKnown = known;
    secondKnown.deviceName = QStringLiteral("Second");

    const CarryOverCase cases[] = {
        { "known device", scanned, { known }, false, carried },
        { "forced refresh drops the storage figures", scanned, { known }, true, forced },
        { "what the known record lacks stays as scanned", scannedWithFigure, { sparse }, false, fromSparse },
        { "new device", scanned, { other }, false, scanned },
        { "first known record wins", scanned, { other, known, secondKnown }, false, carried },
    };
    for (const CarryOverCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row passes a one-element scan list and expects a one-element result.
        EXPECT_EQ(DeviceManager::carryOverKnownDetails({ row.scanned }, row.known, row.forceStorageRefresh),
            QList<DeviceInfo>({ row.expected }));
    }
}

TEST(DeviceManagerSteps, TellsWhichDevicesLackDetails)
{
    // An iOS device counts as complete with a name and free bytes; its total figure plays no part.
    DeviceInfo iosComplete = record(iPhoneUdid, DevicePlatform::iOS);
    iosComplete.deviceName = QStringLiteral("iPhone");
    iosComplete.freeStorageBytes = 1;
    DeviceInfo iosNoName = iosComplete;
    iosNoName.deviceName.reset();
    DeviceInfo iosNoStorage = iosComplete;
    iosNoStorage.freeStorageBytes.reset();
    iosNoStorage.totalStorageBytes = 10; // the total alone does not count

    DeviceInfo androidComplete = record(QStringLiteral("P1"), DevicePlatform::android);
    // Battery level 0 is present, because the optional is engaged, so the device is complete
    // despite the zero.
    androidComplete.batteryLevel = 0;
    androidComplete.volumes = { internalVolume };
    DeviceInfo androidNoBattery = androidComplete;
    androidNoBattery.batteryLevel.reset();
    DeviceInfo androidNoVolumes = androidComplete;
    androidNoVolumes.volumes.clear();
    androidNoVolumes.freeStorageBytes = 1; // storage figures do not stand in for volumes

    const struct {
        const char* name;
        DeviceInfo device;
        bool lacks;
    } cases[] = {
        { "iOS complete", iosComplete, false },
        { "iOS without name", iosNoName, true },
        { "iOS without free bytes", iosNoStorage, true },
        { "Android complete, battery 0", androidComplete, false },
        { "Android without battery", androidNoBattery, true },
        { "Android without volumes", androidNoVolumes, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceManager::lacksDetails(row.device), row.lacks);
    }
}

TEST(DeviceManagerSteps, OnlyAddRemoveAndPairEventsForceARefresh)
{
    EXPECT_TRUE(DeviceManager::eventForcesRefresh(UE_DEVICE_ADD));
    EXPECT_TRUE(DeviceManager::eventForcesRefresh(UE_DEVICE_REMOVE));
    EXPECT_TRUE(DeviceManager::eventForcesRefresh(UE_DEVICE_PAIRED));
    // Every other code is rejected, negative and large values included.
    for (int code : { 0, 4, 5, -1, 100 })
        EXPECT_FALSE(DeviceManager::eventForcesRefresh(code)) << code;
}

// Life cycle

TEST_F(DeviceManagerTest, ConstructionTouchesNothing)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    {
        // Built with the fixture's sources, the manager lists nothing, reports no conflict and is
        // neither listening nor busy until something is asked of it.
        DeviceManager manager(dependencies());
        EXPECT_TRUE(manager.devices().isEmpty());
        EXPECT_FALSE(manager.hasUSBConflict());
        EXPECT_FALSE(manager.isListening());
        EXPECT_FALSE(manager.isBusy());
    }
    {
        // A manager built without injected dependencies also starts empty. The counters below only
        // observe the fixture's sources, so they concern the first manager.
        DeviceManager realOne;
        EXPECT_TRUE(realOne.devices().isEmpty());
    }
    // No scan, no USB read, no hot-plug start and no lockdown request: construction alone reaches
    // no source.
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(usb->reads(), 0);
    EXPECT_EQ(hotplug->starts(), 0);
    EXPECT_TRUE(simulator.lockdownRequests(iPhoneUdid).isEmpty());
}

// iOS devices through the simulated usbmuxd

TEST_F(DeviceManagerTest, AttachedIOSDeviceIsListedAtOnceThenGetsNameAndStorage)
{
    DeviceManager manager(dependencies());
    PublishedLists published(manager);
    manager.startListening();
    // startListening scans at once. With nothing attached the list stays empty, so no
    // devicesChanged is emitted.
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_TRUE(published.lists.isEmpty()) << "an empty scan changes nothing";

    // The attach reaches the listening manager as a usbmuxd event; the profile's second argument
    // shows up as handle 3.
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid, 3));
    ASSERT_TRUE(waitUntil([&] { return published.lists.size() >= 2; }));
    ASSERT_TRUE(waitUntilIdle(manager));

    // The first published list holds what the scan knows at once: the handle and the product id
    // reported by the simulator. Name and storage stay absent until the detail task returns.
    DeviceInfo bare = record(iPhoneUdid, DevicePlatform::iOS);
    bare.handle = 3;
    bare.productId = 0x12a8;
    DeviceInfo complete = bare;
    complete.deviceName = QStringLiteral("Test iPhone");
    complete.freeStorageBytes = 64'000'000'000;
    complete.totalStorageBytes = 128'000'000'000;
    ASSERT_EQ(published.lists.size(), 2);
    EXPECT_EQ(published.lists[0], QList<DeviceInfo>({ bare }));
    EXPECT_EQ(published.lists[1], QList<DeviceInfo>({ complete }));
    // The first fetch for a new iOS device asks for both name and storage.
    EXPECT_EQ(iosFetchesSoFar().last(), (IOSFetch { iPhoneUdid, true, true }));

    // The detach is also an event, and it publishes an empty list without the test calling
    // refresh.
    simulator.detach(iPhoneUdid);
    ASSERT_TRUE(waitUntil([&] { return published.lists.size() >= 3; }));
    EXPECT_TRUE(published.lists[2].isEmpty());
    EXPECT_TRUE(manager.devices().isEmpty());

    manager.stopListening();
    ASSERT_TRUE(waitUntilIdle(manager));
}

TEST_F(DeviceManagerTest, RefreshThatChangesNothingPublishesNothing)
{
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());
    // The forced first refresh lists the iPhone and phone P1 and fetches their details. Both then
    // count as complete, which the assertions below require before anything is measured.
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    ASSERT_EQ(manager.devices().size(), 2);
    ASSERT_FALSE(DeviceManager::lacksDetails(manager.devices()[0]));
    ASSERT_FALSE(DeviceManager::lacksDetails(manager.devices()[1]));

    QSignalSpy devicesSpy(&manager, &DeviceManager::devicesChanged);
    QSignalSpy conflictSpy(&manager, &DeviceManager::hasUSBConflictChanged);
    // Baseline of all detail fetches so far; three unforced refreshes must add none.
    const int fetchesBefore = int(iosFetchesSoFar().size() + androidFetchesSoFar().size());
    for (int refresh = 0; refresh < 3; ++refresh) {
        manager.refreshDeviceList(false);
        ASSERT_TRUE(waitUntilIdle(manager));
    }

    EXPECT_EQ(devicesSpy.count(), 0);
    EXPECT_EQ(conflictSpy.count(), 0) << "a refresh that finds the same answer tells nothing";
    EXPECT_EQ(iosFetchesSoFar().size() + androidFetchesSoFar().size(), fetchesBefore)
        << "complete devices start no detail task";
}

TEST_F(DeviceManagerTest, ForcedRefreshRefetchesIOSStorageButNotTheName)
{
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    const DeviceInfo complete = manager.devices().value(0);
    ASSERT_TRUE(complete.deviceName && complete.freeStorageBytes);

    QVariantMap diskUsage = SimulatedDeviceProfile::defaultDiskUsage();
    // Only the free figure changes, to 60 GB; the total stays 128 GB, as refreshed below shows.
    diskUsage["AmountDataAvailable"] = qulonglong(60'000'000'000);
    simulator.setDiskUsage(iPhoneUdid, diskUsage);
    PublishedLists published(manager);
    // The forced refresh first publishes the device with its storage cleared, as
    // carryOverKnownDetails drops it, and then publishes again once the storage-only fetch
    // returns.
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));

    DeviceInfo withoutFigures = complete;
    withoutFigures.freeStorageBytes.reset();
    withoutFigures.totalStorageBytes.reset();
    DeviceInfo refreshed = complete;
    refreshed.freeStorageBytes = 60'000'000'000;
    ASSERT_EQ(published.lists.size(), 2);
    EXPECT_EQ(published.lists[0], QList<DeviceInfo>({ withoutFigures }));
    EXPECT_EQ(published.lists[1], QList<DeviceInfo>({ refreshed }));
    // The name is already known, so the forced refresh asks for storage only.
    EXPECT_EQ(iosFetchesSoFar().last(), (IOSFetch { iPhoneUdid, false, true }));
}

TEST_F(DeviceManagerTest, IOSDeviceThatCannotBeReachedIsAskedAgainOnTheNextRefresh)
{
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    // The fetch reports the device as unreachable, yet the scan still lists it, just without a
    // name.
    failIOSDetails = true;
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    ASSERT_EQ(manager.devices().size(), 1);
    EXPECT_FALSE(manager.devices()[0].deviceName);

    failIOSDetails = false;
    // An unforced refresh is enough, because the nameless device still lacks details and is asked
    // again for both fields.
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));

    EXPECT_EQ(manager.devices()[0].deviceName, QStringLiteral("Test iPhone"));
    EXPECT_EQ(iosFetchesSoFar(), QList<IOSFetch>({ { iPhoneUdid, true, true }, { iPhoneUdid, true, true } }));
}

TEST_F(DeviceManagerTest, StorageRefreshPublishesNewIOSFiguresOnce)
{
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    QSignalSpy devicesSpy(&manager, &DeviceManager::devicesChanged);

    // A storage refresh for one udid whose figures have not changed publishes nothing.
    manager.refreshStorageInfo(iPhoneUdid);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(devicesSpy.count(), 0) << "unchanged figures";

    QVariantMap diskUsage = SimulatedDeviceProfile::defaultDiskUsage();
    diskUsage["AmountDataAvailable"] = qulonglong(1'000);
    simulator.setDiskUsage(iPhoneUdid, diskUsage);
    // Without an argument, every listed device is refreshed; the request asks for storage only and
    // publishes once for the new free figure.
    manager.refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(devicesSpy.count(), 1);
    EXPECT_EQ(manager.devices()[0].freeStorageBytes, 1'000);
    EXPECT_EQ(iosFetchesSoFar().last(), (IOSFetch { iPhoneUdid, false, true }));

    // Unreadable storage leaves the last known figures instead of clearing them, so nothing is
    // published.
    simulator.setDiskUsage(iPhoneUdid, std::nullopt);
    manager.refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(devicesSpy.count(), 1) << "unreadable figures leave the known ones";
    EXPECT_EQ(manager.devices()[0].freeStorageBytes, 1'000);

    const int fetches = int(iosFetchesSoFar().size());
    // An udid that is not listed starts no work at all: the manager is not busy even before
    // waiting, and no fetch is recorded.
    manager.refreshStorageInfo(QStringLiteral("not-attached"));
    EXPECT_FALSE(manager.isBusy());
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(iosFetchesSoFar().size(), fetches);
}

// Listening

TEST_F(DeviceManagerTest, ListenersAreCountedAndTheLastOneStops)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());

    // Two starts make two listeners but one hot-plug start.
    manager.startListening();
    manager.startListening();
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.listenerCount(), 2);
    EXPECT_EQ(hotplug->starts(), 1) << "watching is started once";

    // With one listener left, the manager still listens and watches, so a trigger still leads to a
    // scan.
    manager.stopListening();
    EXPECT_TRUE(manager.isListening());
    EXPECT_TRUE(hotplug->isWatching());
    int scansBefore = scans;
    hotplug->trigger();
    ASSERT_TRUE(waitUntil([&] { return scans > scansBefore; }));
    ASSERT_TRUE(waitUntilIdle(manager));

    // The last stop ends watching, and only then is the monitor stopped.
    manager.stopListening();
    EXPECT_FALSE(manager.isListening());
    EXPECT_EQ(hotplug->stops(), 1);
    EXPECT_FALSE(hotplug->isWatching());

    manager.stopListening();
    EXPECT_EQ(manager.listenerCount(), 0) << "an unmatched stop is ignored";

    scansBefore = scans;
    // Even with no listener, an explicit refresh scans exactly once.
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(scans, scansBefore + 1) << "explicit refreshes still work while idle";

    // Listening can start again after the count reached zero, and it restarts the monitor.
    manager.startListening();
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(hotplug->starts(), 2);
    manager.stopListening();
    EXPECT_EQ(hotplug->stops(), 2);
}

TEST_F(DeviceManagerTest, AnyUSBChangeForcesARefresh)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());
    manager.startListening();
    ASSERT_TRUE(waitUntilIdle(manager));
    const int fetches = int(androidFetchesSoFar().size());

    // Only a keyboard is added, yet the trigger forces a rescan. P1 is already complete and is
    // fetched again anyway, because the rescan is forced.
    usb->setRecords({ phone(QStringLiteral("P1")), keyboard() });
    const int scansBefore = scans;
    hotplug->trigger();
    ASSERT_TRUE(waitUntil([&] { return scans > scansBefore; }));
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(scans, scansBefore + 1);
    EXPECT_EQ(androidFetchesSoFar().size(), fetches + 1) << "a forced refresh fetches every detail again";

    // A second phone arriving through the same trigger path ends up listed beside P1.
    usb->setRecords({ phone(QStringLiteral("P1")), phone(QStringLiteral("P2")) });
    hotplug->trigger();
    ASSERT_TRUE(waitUntil([&] { return manager.devices().size() == 2; }));
    manager.stopListening();
    ASSERT_TRUE(waitUntilIdle(manager));
}

TEST_F(DeviceManagerTest, EventsOfAnEndedListeningPeriodAreIgnored)
{
    simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    DeviceManager manager(dependencies());
    manager.startListening();
    ASSERT_TRUE(waitUntil([&] { return manager.devices().size() == 1; }));
    ASSERT_TRUE(waitUntilIdle(manager));

    const int scansBefore = scans;
    // A change reported just before the stop reaches the manager after it; so do the removals that
    // libusbmuxd reports to a subscriber as it leaves.
    hotplug->trigger();
    manager.stopListening();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The stale event started nothing: no scan and no busy state.
    EXPECT_FALSE(manager.isBusy());
    EXPECT_EQ(scans, scansBefore);
}

TEST_F(DeviceManagerTest, RefreshesAskedForDuringARescanRunOnceAfterIt)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    const int scansBefore = scans;
    const int fetchesBefore = int(androidFetchesSoFar().size());

    // The next scan blocks inside the conflict check, so the three requests below arrive while a
    // scan is running.
    gateNextScan = true;
    manager.refreshDeviceList(false);
    ASSERT_TRUE(scanGate.waitForArrival());
    // Three requests during the scan, one of them forced.
    manager.refreshDeviceList(false);
    manager.refreshDeviceList(true);
    manager.refreshDeviceList(false);
    EXPECT_TRUE(manager.isBusy());
    scanGate.open();
    ASSERT_TRUE(waitUntilIdle(manager));

    // The blocked scan plus one queued rescan: the three requests coalesce into a single run.
    EXPECT_EQ(scans, scansBefore + 2);
    // The queued rescan was forced, because P1 was already complete and still got fetched again,
    // so a forced request among the coalesced ones makes the whole rescan forced.
    EXPECT_EQ(androidFetchesSoFar().size(), fetchesBefore + 1) << "the queued rescan was the forced one";
}

TEST_F(DeviceManagerTest, AScanThatEndsAfterItsManagerIsGoneTouchesNothing)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    auto manager = std::make_unique<DeviceManager>(dependencies());
    // The scan is held on its pool thread so that the manager can be destroyed before the scan
    // returns.
    gateNextScan = true;
    manager->refreshDeviceList(false);
    ASSERT_TRUE(scanGate.waitForArrival());

    // The scan finishes on its pool thread while the manager is already destroyed on this one.
    manager.reset();
    scanGate.open();
    // Draining the pool and then the event queue lets any result the scan sent back be delivered;
    // none of it may start a detail task.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(androidFetchesSoFar().isEmpty()) << "no detail task for a manager that is gone";
}

// Detail tasks

// Transfers and staging copies run for minutes; they have threads of their own, so that a detail task
// waiting on its phone and a rescan still find room in the global pool.
TEST_F(DeviceManagerTest, RescansGoOnWhileTransfersAndStagingCopiesRunWithTwoThreads)
{
    // TwoGlobalThreads sets the global pool size for the length of this test.
    const TwoGlobalThreads twoThreads;
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 50, { internalVolume } });
    DeviceManager manager(dependencies());

    Gate longWork;
    const std::shared_ptr<TransferEngine> engine = TransferEngine::create();
    StagingRegistry staging;
    // Declared last, so that it lets the long work go before the registry waits for its copy.
    const struct Release {
        Gate& gate;
        ~Release() { gate.open(); }
    } release { longWork };
    // The transfer job and the staging copy both block at longWork. The wait for two arrivals
    // below only passes once both are parked on threads of their own.
    engine->enqueue(QUuid::createUuid(),
        [&](const TransferEngine::ProgressHandler&, std::stop_token) { longWork.pass(); }, {}, {}, {});
    staging.stage(
        QStringLiteral("P1:/sdcard/a.jpg"), QStringLiteral("/nowhere/a.jpg"), [] { return false; },
        [&](std::stop_token) { longWork.pass(); });
    ASSERT_TRUE(longWork.waitForArrival(2));

    // The detail task for P1 is held, so it keeps one global pool thread busy while the rescan
    // below needs another.
    gateAndroidFetch(QStringLiteral("P1"));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(androidGate.waitForArrival()) << "the detail task found a thread";
    const int scansBefore = scans;
    manager.refreshDeviceList(false);
    // The rescan finishes while the detail task still waits, so the long transfer and staging work
    // took no thread of the global pool.
    ASSERT_TRUE(waitUntil([&] { return !manager.isScanning(); })) << "the rescan found a thread";
    EXPECT_EQ(scans, scansBefore + 1);

    androidGate.open();
    ASSERT_TRUE(waitUntilIdle(manager));
    // Once released, the held task's answer of 50 reaches the list.
    EXPECT_EQ(manager.devices()[0].batteryLevel, 50);
}

TEST_F(DeviceManagerTest, ADeviceHasOneDetailTaskAtATimeAndRequestsMeanwhileAreCoalesced)
{
    // A phone whose battery level cannot be read lacks details on every refresh.
    usb->setRecords({ phone(QStringLiteral("P1")) });
    // A missing battery level keeps P1 lacking details, so every refresh would otherwise ask for
    // another fetch.
    setAndroidDetails(QStringLiteral("P1"), { std::nullopt, { internalVolume } });
    DeviceManager manager(dependencies());

    gateAndroidFetch(QStringLiteral("P1"));
    manager.refreshDeviceList(false);
    ASSERT_TRUE(androidGate.waitForArrival());
    // Three unforced refreshes and one forced refresh while the first task is held; each scan
    // finishes, but none may start a second task for P1.
    for (int refresh = 0; refresh < 3; ++refresh) {
        manager.refreshDeviceList(false);
        ASSERT_TRUE(waitUntil([&] { return !manager.isScanning(); }));
    }
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntil([&] { return !manager.isScanning(); }));
    EXPECT_EQ(androidFetchesSoFar().size(), 1) << "nothing more while the first task runs";

    androidGate.open();
    ASSERT_TRUE(waitUntilIdle(manager));
    // The four requests made meanwhile come to one more task.
    EXPECT_EQ(androidFetchesSoFar(), QStringList({ QStringLiteral("P1"), QStringLiteral("P1") }));
    EXPECT_EQ(manager.devices()[0].volumes, QList<StorageVolume>({ internalVolume }));
}

TEST_F(DeviceManagerTest, LateDetailTaskDoesNotBringBackADeviceThatLeft)
{
    usb->setRecords({ phone(QStringLiteral("A1")), phone(QStringLiteral("B1")) });
    setAndroidDetails(QStringLiteral("A1"), { 10, { internalVolume } });
    setAndroidDetails(QStringLiteral("B1"), { 20, { internalVolume } });
    DeviceManager manager(dependencies());

    // A1's fetch is held while B1's fetch goes through.
    gateAndroidFetch(QStringLiteral("A1"));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(androidGate.waitForArrival());

    // A1 leaves, and the rescan publishes B1 alone with its details while A1's fetch is still
    // waiting.
    usb->setRecords({ phone(QStringLiteral("B1")) });
    manager.refreshDeviceList(false);
    ASSERT_TRUE(
        waitUntil([&] { return manager.devices().size() == 1 && manager.devices()[0].batteryLevel == 20; }));

    androidGate.open();
    // The held fetch finally returns A1's details; the manager must drop them instead of adding A1
    // back.
    ASSERT_TRUE(waitUntilIdle(manager));

    ASSERT_EQ(manager.devices().size(), 1);
    EXPECT_EQ(manager.devices()[0].udid, "B1");
    EXPECT_EQ(manager.devices()[0].batteryLevel, 20);
}

TEST_F(DeviceManagerTest, LateFetchDoesNotPutBackOlderFigures)
{
    usb->setRecords({ phone(QStringLiteral("A1")) });
    setAndroidDetails(QStringLiteral("A1"), { 40, { internalVolume } });
    DeviceManager manager(dependencies());

    // The held fetch has already read battery 40 before waiting, as the fixture notes.
    gateAndroidFetch(QStringLiteral("A1"));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(androidGate.waitForArrival());
    ASSERT_TRUE(waitUntil([&] { return manager.devices().size() == 1; }));

    setAndroidDetails(QStringLiteral("A1"), { 50, { internalVolume } });
    // The storage refresh reads the newer value 50 and publishes it while the first fetch is still
    // held.
    manager.refreshStorageInfo(QStringLiteral("A1"));
    ASSERT_TRUE(waitUntil([&] { return manager.devices()[0].batteryLevel == 50; }));

    androidGate.open();
    // The older answer of 40 then arrives last and must be discarded; the protocol mode is left as
    // mtp too.
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices()[0].batteryLevel, 50);
    EXPECT_EQ(manager.devices()[0].protocolMode, ProtocolMode::mtp);
}

// Timers

TEST_F(DeviceManagerTest, TimersRescanAndRefreshStorageWhileListening)
{
    DeviceManagerDependencies quick = dependencies();
    // Short intervals, so the list timer fires often and the storage timer about every two and a
    // half scans.
    quick.listRefreshInterval = 10ms;
    quick.storageRefreshInterval = 25ms;
    DeviceManager manager(std::move(quick));

    manager.startListening();
    // Ten scans with no explicit refresh show that the list timer is running.
    ASSERT_TRUE(waitUntil([&] { return scans >= 10; }));
    EXPECT_TRUE(androidFetchesSoFar().isEmpty()) << "no storage refresh without devices";
    EXPECT_TRUE(iosFetchesSoFar().isEmpty());

    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    usb->setRecords({ phone(QStringLiteral("P1")) });
    // Once P1 shows up in a timed scan, its first fetch comes from that scan and later ones from
    // storage refreshes, even though the phone is already complete.
    ASSERT_TRUE(waitUntil([&] { return androidFetchesSoFar().size() >= 3; }))
        << "the first fetch comes with the phone, the others from the storage timer";

    manager.stopListening();
    ASSERT_TRUE(waitUntilIdle(manager));
    const int scansAfterStop = scans;
    // 50 ms is five list intervals; no scan in that time shows that stopListening ended both
    // timers.
    QTest::qWait(50);
    EXPECT_EQ(scans, scansAfterStop) << "stopping ends the timers";
}

} // namespace
