/*
 * Tests DeviceManager's handling of Android phones, using fed USB records, the fake adb tool and
 * per-udid Android details or a real DeviceFileService. Each test triggers a refresh, waits until
 * the manager is idle, then checks the published lists, the device list and the signals. The scan
 * gives each phone a protocol mode from the adb listing, and a later detail task fills in battery
 * and volumes. Further tests cover which refreshes probe adb again, when changes are published,
 * the conflicting-app flag, and reporting phones that leave.
 */
#include "DeviceManagerTestSupport.h"

#include "Fixtures/FakeADB.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Devices/ConflictingAppChecker.h"
#include "Services/Android/DeviceFileService.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace DeviceManagerTesting;

namespace {

using DeviceManagerAndroidTest = DeviceManagerTest;

// Android phones through fed USB records and the fake adb tool, and the conflict check

TEST_F(DeviceManagerAndroidTest, AndroidPhoneIsInTurboModeExactlyWhenTheAdbToolListsIt)
{
    // "TURBO1" is listed as "device" and becomes Turbo Mode (ADB). "R58M123ABC" is listed as
    // "unauthorized" and stays Standard MTP. The keyboard appears in neither list.
    FakeADB adb;
    ASSERT_TRUE(adb.isValid());
    adb.setDevices({ { "TURBO1", "device" }, { "R58M123ABC", "unauthorized" } });
    usb->setRecords({ phone(QStringLiteral("TURBO1")), keyboard(),
        { QStringLiteral("1-4"), 0x04E8, 0x6860, QStringLiteral("Samsung"), QStringLiteral("Galaxy A52"),
            QStringLiteral("R58M123ABC") } });
    setAndroidDetails(QStringLiteral("TURBO1"), { 85, { internalVolume } });
    setAndroidDetails(QStringLiteral("R58M123ABC"),
        { 55,
            { volume(QStringLiteral("65537"), 64'000, 32'000),
                volume(QStringLiteral("131073"), 128'000, 100'000, true) } });
    DeviceManager manager(dependencies(adb.adbPath()));
    PublishedLists published(manager);

    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));

    // The scanned list carries no battery level; the later lists add each phone's details.
    ASSERT_EQ(published.lists.size(), 3) << "first the scanned records, then each phone's details";
    const QList<DeviceInfo>& scanned = published.lists[0];
    ASSERT_EQ(scanned.size(), 2);
    EXPECT_EQ(scanned[0].udid, "R58M123ABC");
    EXPECT_EQ(rawValue(scanned[0].protocolMode), "Standard MTP");
    EXPECT_EQ(scanned[1].udid, "TURBO1");
    EXPECT_EQ(rawValue(scanned[1].protocolMode), "Turbo Mode (ADB)");
    EXPECT_FALSE(scanned[0].batteryLevel);

    const QList<DeviceInfo>& devices = manager.devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].deviceName, "Samsung Galaxy A52");
    EXPECT_EQ(devices[0].protocolMode, ProtocolMode::mtp);
    EXPECT_EQ(devices[0].batteryLevel, 55);
    EXPECT_EQ(devices[0].volumes.size(), 2);
    EXPECT_TRUE(devices[0].volumes[1].isSDCard);
    EXPECT_EQ(devices[1].protocolMode, ProtocolMode::adbTurbo);
    EXPECT_EQ(devices[1].batteryLevel, 85);
    EXPECT_EQ(devices[1].volumes, QList<StorageVolume>({ internalVolume }));
    // The scan probes each phone, and the detail task probes it once more.
    EXPECT_EQ(adb.invocations(), QList<QStringList>(4, { "devices" }));
}

// The device file service supplies the details: the simulated responder for MTP1 and the fake adb
// tool for TURBO1. The unnamed MTP storage comes back as "Internal Storage", and the second
// storage comes back flagged as an SD card.
TEST_F(DeviceManagerAndroidTest, AndroidDetailsComeFromTheFileServiceByTheirMode)
{
    // The tool plays the Turbo Mode phone; a simulated MTP responder plays the other one.
    FakeADB adb;
    ASSERT_TRUE(adb.isValid());
    adb.setDevices({ { "TURBO1", "device" } });
    adb.setBatteryLevel(85);
    adb.setDiskFigures(1000, 750, 250);
    SimulatedMTPResponder mtpPhone;
    mtpPhone.setBatteryLevel(40);
    mtpPhone.addStorage("", 64'000, 32'000);
    mtpPhone.addStorage("SD card", 128'000, 100'000, 4);
    QTemporaryDir privateRoot;
    ASSERT_TRUE(privateRoot.isValid());
    DeviceFileService service({
        [&mtpPhone](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
            // Any udid other than MTP1 gets no transport, so TURBO1's figures can only come
            // through adb.
            if (device.udid != QLatin1String("MTP1"))
                return nullptr;
            return mtpPhone.makeTransport();
        },
        ADBToolLocator({ adb.adbPath() }),
        ConflictingAppChecker("/nonexistent/pgrep", "/nonexistent/pkill"),
        privateRoot.filePath("private"),
    });
    usb->setRecords({ phone(QStringLiteral("TURBO1")), phone(QStringLiteral("MTP1")) });
    DeviceManagerDependencies withService = dependencies(adb.adbPath());
    // Replacing fetchAndroidDetails routes the manager's detail task through the service instead
    // of the fed details.
    withService.fetchAndroidDetails
        = [&service](const DeviceInfo& device) { return service.fetchLiveDeviceInfo(device); };
    DeviceManager manager(std::move(withService));

    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));

    const QList<DeviceInfo>& devices = manager.devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].udid, "MTP1");
    EXPECT_EQ(devices[0].protocolMode, ProtocolMode::mtp);
    EXPECT_EQ(devices[0].batteryLevel, 40);
    EXPECT_EQ(devices[0].volumes,
        (QList<StorageVolume> { { "65537", "Internal Storage", 64'000, 32'000, false },
            { "131073", "SD card", 128'000, 100'000, true } }));
    EXPECT_EQ(devices[1].udid, "TURBO1");
    EXPECT_EQ(devices[1].protocolMode, ProtocolMode::adbTurbo);
    EXPECT_EQ(devices[1].batteryLevel, 85);
    EXPECT_EQ(devices[1].volumes, QList<StorageVolume>({ internalVolume }));
}

// The first scan finds no adb devices, so P1 starts as MTP. A later non-forced scan sees P1 in the
// adb list but leaves the mode alone. Only a forced refresh, which runs the detail task, probes
// again and switches P1 to Turbo Mode.
TEST_F(DeviceManagerAndroidTest, ProtocolModeOfAKnownPhoneChangesOnlyThroughTheDetailTask)
{
    FakeADB adb;
    ASSERT_TRUE(adb.isValid());
    adb.setDevices({});
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 70, { internalVolume } });
    DeviceManager manager(dependencies(adb.adbPath()));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    ASSERT_EQ(manager.devices().value(0).protocolMode, ProtocolMode::mtp);

    adb.setDevices({ { "P1", "device" } });
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices()[0].protocolMode, ProtocolMode::mtp) << "the scan's mode counts only when new";

    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices()[0].protocolMode, ProtocolMode::adbTurbo);

    adb.setDevices({});
    // Removing the battery level, then refreshing storage, leaves P1 without a level. That is what
    // makes the next non-forced refresh schedule a detail task, whose probe finds no adb device
    // and returns P1 to MTP.
    setAndroidDetails(QStringLiteral("P1"), { std::nullopt, { internalVolume } });
    manager.refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices()[0].protocolMode, ProtocolMode::adbTurbo) << "storage refreshes never probe";
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices()[0].protocolMode, ProtocolMode::mtp)
        << "a phone lacking its battery level gets a detail task, which probes again";
}

// Publication counts are cumulative and grow only when a fetch changes something. For example, the
// step with no volumes and battery 78 publishes once, because the level moved from 79. The fuller
// volumes are kept, since an empty volume list never replaces known ones, while an absent level
// does replace the known one.
TEST_F(DeviceManagerAndroidTest, BatteryChangePublishesOnce)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    QSignalSpy devicesSpy(&manager, &DeviceManager::devicesChanged);

    const StorageVolume fuller = volume(QStringLiteral("internal"), 1'024'000, 1'000);
    const struct {
        const char* name;
        AndroidDetails fetched;
        int publications;
        std::optional<int> battery;
        QList<StorageVolume> volumes;
    } steps[] = {
        { "unchanged", { 80, { internalVolume } }, 0, 80, { internalVolume } },
        { "battery changes", { 79, { internalVolume } }, 1, 79, { internalVolume } },
        { "the same again", { 79, { internalVolume } }, 1, 79, { internalVolume } },
        { "volumes change", { 79, { fuller } }, 2, 79, { fuller } },
        { "no volumes read, battery changes", { 78, {} }, 3, 78, { fuller } },
        { "no volumes read, battery unchanged", { 78, {} }, 3, 78, { fuller } },
        { "battery no longer read", { std::nullopt, { fuller } }, 4, std::nullopt, { fuller } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        setAndroidDetails(QStringLiteral("P1"), step.fetched);
        manager.refreshStorageInfo();
        ASSERT_TRUE(waitUntilIdle(manager));
        EXPECT_EQ(devicesSpy.count(), step.publications);
        EXPECT_EQ(manager.devices()[0].batteryLevel, step.battery);
        EXPECT_EQ(manager.devices()[0].volumes, step.volumes);
    }
}

// A forced refresh must not blank a known phone while its detail task is still running.
TEST_F(DeviceManagerAndroidTest, ForcedRefreshKeepsAndroidFiguresUntilTheDetailTaskReplacesThem)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 80, { internalVolume } });
    DeviceManager manager(dependencies());
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(manager));
    const DeviceInfo known = manager.devices().value(0);
    PublishedLists published(manager);

    setAndroidDetails(QStringLiteral("P1"), { std::nullopt, {} });
    // The gate holds P1's fetch so this in-between state can be observed. processEvents delivers
    // anything already queued, which must not include a new list.
    gateAndroidFetch(QStringLiteral("P1"));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(androidGate.waitForArrival());
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.devices(), QList<DeviceInfo>({ known }));
    EXPECT_TRUE(published.lists.isEmpty());

    androidGate.open();
    ASSERT_TRUE(waitUntilIdle(manager));
    DeviceInfo withoutBattery = known;
    withoutBattery.batteryLevel.reset();
    EXPECT_EQ(published.lists, QList<QList<DeviceInfo>>({ { withoutBattery } }))
        << "an absent level replaces the known one; no volumes keep the known ones";
}

TEST_F(DeviceManagerAndroidTest, RunningConflictingAppSetsTheConflictFlag)
{
    // A stand-in for pgrep that finds a process when its status file says 0.
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString pgrep = tools.filePath("pgrep");
    QFile script(pgrep);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit $(cat \"$0.status\")\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Reports whether the status was written, so a failed write stops the step instead of silently
    // reusing the old status.
    const auto setStatus = [&pgrep](int status) {
        QFile file(pgrep + ".status");
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(status)) > 0;
    };

    usb->setRecords({ phone(QStringLiteral("P1")) });
    DeviceManagerDependencies withChecker = dependencies();
    withChecker.isConflictingAppRunning
        = [pgrep] { return ConflictingAppChecker(pgrep, QString()).isConflictingAppRunning(); };
    DeviceManager manager(std::move(withChecker));
    QSignalSpy conflictSpy(&manager, &DeviceManager::hasUSBConflictChanged);

    // Only a change of the flag is told: the same answer twice is one notice.
    const struct {
        int pgrepStatus;
        bool conflict;
        int notices;
    } steps[] = { { 0, true, 1 }, { 0, true, 1 }, { 1, false, 2 }, { 0, true, 3 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pgrepStatus);
        ASSERT_TRUE(setStatus(step.pgrepStatus));
        manager.refreshDeviceList(false);
        ASSERT_TRUE(waitUntilIdle(manager));
        EXPECT_EQ(manager.hasUSBConflict(), step.conflict);
        EXPECT_EQ(conflictSpy.count(), step.notices);
    }
    EXPECT_EQ(manager.devices().size(), 1) << "the flag does not hide the phone";

    // The last step left the flag set, so clearing it is a change and gives a fourth notice.
    // Clearing it again gives none.
    manager.setHasUSBConflict(false);
    EXPECT_FALSE(manager.hasUSBConflict());
    EXPECT_EQ(conflictSpy.count(), 4);
    manager.setHasUSBConflict(false);
    EXPECT_EQ(conflictSpy.count(), 4);
}

} // namespace

namespace {

// deviceLeft is not called on the first scan. It is called once with PHONE1 after that phone
// disappears from the USB records, while PHONE2 stays.
TEST_F(DeviceManagerAndroidTest, PhonesThatLeaveTheListAreReportedGone)
{
    QStringList left;
    DeviceManagerDependencies withReport = dependencies();
    withReport.deviceLeft = [&left](const QString& udid) { left.append(udid); };
    usb->setRecords({ phone(QStringLiteral("PHONE1")), phone(QStringLiteral("PHONE2")) });
    DeviceManager manager(std::move(withReport));
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_TRUE(left.isEmpty());

    usb->setRecords({ phone(QStringLiteral("PHONE2")) });
    manager.refreshDeviceList(false);
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(left, QStringList({ "PHONE1" }));
}

} // namespace
