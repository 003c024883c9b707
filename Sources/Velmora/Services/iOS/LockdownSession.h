#pragma once

#include "Bridge/CTypes.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// An open lockdown session with one iOS device, from which its services are started. Every operation
// blocks while the library talks to the device: use it from a background task.
class LockdownSession {
public:
    struct StorageInfo {
        qint64 freeBytes = 0;
        qint64 totalBytes = 0;
        bool operator==(const StorageInfo&) const = default;
    };
    using Pause = std::function<void(std::chrono::milliseconds)>;

    static constexpr int connectAttempts = 5;
    static constexpr std::chrono::milliseconds pauseBetweenAttempts { 250 };
    static constexpr const char* clientLabel = "Velmora";

    // Finds the device by UDID over usbmuxd and opens a lockdown client with a handshake, trying up to
    // five times; throws VelmoraError (deviceNotFound or lockdownFailed) with the last attempt's error.
    // pause replaces the wait between attempts in tests.
    explicit LockdownSession(const QString& udid, const Pause& pause = {});

    LockdownSession(const LockdownSession&) = delete;
    LockdownSession& operator=(const LockdownSession&) = delete;
    ~LockdownSession() = default;

    idevice_t device() const { return m_device.get(); }
    lockdownd_client_t client() const { return m_client.get(); }

    // Starts a device service; throws VelmoraError::serviceStartFailed("<name> failed: <code>").
    ServiceDescriptorPtr startService(const QString& name);
    // The device's name, absent when it cannot be read.
    std::optional<QString> deviceName();
    // Free and total bytes of the whole device from the disk-usage domain; absent when unreadable.
    std::optional<StorageInfo> getStorageInfo();

private:
    IDevicePtr m_device;
    // Declared after the device so that it is freed first.
    LockdownClientPtr m_client;
};
