/*
 * Builds the production wiring for the device manager: a scanner over libusb devices, a
 * conflicting-app check, an adb probe, the two detail fetchers and a libusb hotplug monitor. The
 * iOS fetcher reads the name and storage through one lockdown session and turns any exception into
 * an absent answer; the Android fetcher answers with an empty record.
 */
#include "DeviceManagerDependencies.h"

#include "Services/ADBToolLocator.h"
#include "Services/ConflictingAppChecker.h"
#include "Services/DeviceScanner.h"
#include "Services/LibUSBDeviceSource.h"
#include "Services/LibUSBHotplugMonitor.h"

#include <exception>

DeviceManagerDependencies DeviceManagerDependencies::defaults()
{
    DeviceManagerDependencies dependencies;
    // Each call makes a fresh ADBToolLocator, so the lambda holds no state and one copy serves
    // both the scanner and the dependencies.
    const auto probe
        = [](const std::optional<QString>& serial) { return ADBToolLocator().isAdbDeviceConnected(serial); };
    dependencies.scanner = std::make_shared<DeviceScanner>(
        std::make_shared<LibUSBDeviceSource>(), [probe](const QString& serial) { return probe(serial); });
    dependencies.isConflictingAppRunning = [] { return ConflictingAppChecker().isConflictingAppRunning(); };
    dependencies.isAdbDeviceConnected = probe;
    dependencies.fetchIOSDetails = &fetchIOSDetailsOverLockdown;
    dependencies.fetchAndroidDetails = &fetchAndroidDetailsFromFileService;
    dependencies.hotplugMonitor = std::make_shared<LibUSBHotplugMonitor>();
    return dependencies;
}

std::optional<DeviceManagerDependencies::IOSDetails> DeviceManagerDependencies::fetchIOSDetailsOverLockdown(
    const QString& udid, bool wantName, bool wantStorage)
{
    try {
        LockdownSession session(udid);
        IOSDetails details;
        // Only the parts asked for are read; the others stay absent in the returned details.
        if (wantName)
            details.deviceName = session.deviceName();
        if (wantStorage)
            details.storage = session.getStorageInfo();
        return details;
    } catch (const std::exception&) {
        // A device that cannot be reached keeps what is known; the next refresh tries again.
        return std::nullopt;
    }
}

DeviceManagerDependencies::AndroidDetails DeviceManagerDependencies::fetchAndroidDetailsFromFileService(
    const DeviceInfo& device)
{
    // TODO: return DeviceFileService::shared().fetchLiveDeviceInfo(device) once the Android file
    // service is in; until then phones get no battery level and no volumes.
    Q_UNUSED(device);
    return {};
}
