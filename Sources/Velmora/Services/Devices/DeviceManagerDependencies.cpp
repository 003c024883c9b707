/*
 * Assembles the production set of dependencies. Each closure that reaches the Android file service
 * looks up its shared instance only when called, so building the set starts no service; the
 * scanner and hot-plug monitor are made here over libusb.
 */
#include "DeviceManagerDependencies.h"

#include "Services/Android/DeviceFileService.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Devices/LibUSBDeviceSource.h"
#include "Services/Devices/LibUSBHotplugMonitor.h"

#include <exception>

DeviceManagerDependencies DeviceManagerDependencies::defaults()
{
    // The file service is made on first use, not here.
    DeviceManagerDependencies dependencies;
    dependencies.scanner = std::make_shared<DeviceScanner>(std::make_shared<LibUSBDeviceSource>(),
        [](const QString& serial) { return DeviceFileService::shared().isAdbDeviceConnected(serial); });
    dependencies.isConflictingAppRunning
        = [] { return DeviceFileService::shared().isConflictingAppRunning(); };
    dependencies.isAdbDeviceConnected = [](const std::optional<QString>& serial) {
        return DeviceFileService::shared().isAdbDeviceConnected(serial);
    };
    dependencies.fetchIOSDetails = &fetchIOSDetailsOverLockdown;
    dependencies.fetchAndroidDetails
        = [](const DeviceInfo& device) { return DeviceFileService::shared().fetchLiveDeviceInfo(device); };
    dependencies.deviceLeft = [](const QString& udid) { DeviceFileService::shared().forgetDevice(udid); };
    dependencies.hotplugMonitor = std::make_shared<LibUSBHotplugMonitor>();
    return dependencies;
}

std::optional<DeviceManagerDependencies::IOSDetails> DeviceManagerDependencies::fetchIOSDetailsOverLockdown(
    const QString& udid, bool wantName, bool wantStorage)
{
    // Opens one session for both reads and asks only for what was requested; with both flags false
    // it returns a value with both fields absent. Any exception, even one thrown by the second
    // read, discards the whole result, so a name already read is lost too.
    try {
        LockdownSession session(udid);
        IOSDetails details;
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
