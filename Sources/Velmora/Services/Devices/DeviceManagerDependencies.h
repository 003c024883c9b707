#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Devices/LiveDeviceInfo.h"
#include "Services/iOS/LockdownSession.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceScanner;
class USBHotplugMonitor;

// Everything the device manager asks of the world outside it, each replaceable so that tests
// drive the manager with simulated devices and fake tools. All but the hot-plug monitor are called on
// background threads, one call at a time per task; an empty function answers "nothing" (no conflict,
// not in Turbo Mode, no details).
struct DeviceManagerDependencies {
    // What a lockdown session told about an iOS device; a field is absent when it was not asked for or
    // could not be read.
    struct IOSDetails {
        std::optional<QString> deviceName;
        std::optional<LockdownSession::StorageInfo> storage;
        bool operator==(const IOSDetails&) const = default;
    };
    // Absent when no lockdown session could be opened with the device.
    using IOSDetailsFetcher
        = std::function<std::optional<IOSDetails>(const QString& udid, bool wantName, bool wantStorage)>;
    // An Android phone's battery level and volumes. Never fails: what could not be read is left out.
    using AndroidDetailsFetcher = std::function<LiveDeviceInfo(const DeviceInfo& device)>;

    std::shared_ptr<const DeviceScanner> scanner;
    std::function<bool()> isConflictingAppRunning;
    // The Turbo Mode probe of the detail task (the scanner has its own).
    std::function<bool(const std::optional<QString>& serial)> isAdbDeviceConnected;
    IOSDetailsFetcher fetchIOSDetails;
    AndroidDetailsFetcher fetchAndroidDetails;
    // Told, on the GUI thread, of each device that has left the published list.
    std::function<void(const QString& udid)> deviceLeft;
    // Used on the GUI thread only; absent: no hot-plug watching, the timers still rescan.
    std::shared_ptr<USBHotplugMonitor> hotplugMonitor;

    // A list refresh often enough that a plugged phone shows up without a noticeable wait.
    std::chrono::milliseconds listRefreshInterval { 1500 };
    // Storage figures change slowly, and outside Turbo Mode each refresh opens an MTP session.
    std::chrono::milliseconds storageRefreshInterval { 5000 };

    // The real ones: usbmuxd and libusb scans, lockdown sessions, libusb hot-plug, and the Android file
    // service for pgrep, the adb tool and the phones' details. Making them touches no device.
    static DeviceManagerDependencies defaults();
    // Name and storage through a lockdown session (the session retries its handshake).
    static std::optional<IOSDetails> fetchIOSDetailsOverLockdown(
        const QString& udid, bool wantName, bool wantStorage);
};
