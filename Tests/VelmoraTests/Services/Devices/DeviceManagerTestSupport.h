/*
 * Shared fixture for the DeviceManager tests. It builds a DeviceManagerDependencies in which every
 * source is controllable: USB records come from FedUSBDeviceSource, ADB lookups from a locator
 * given an optional path, and the conflict check counts scans and can hold one at scanGate. iOS
 * fetches are recorded and either fail or go to the lockdown fetch against the simulator, while
 * Android details come from a table and can be held at androidGate. The manager calls these
 * lambdas from pool threads, so the test-side state they read or write is kept in atomics or
 * guarded by the mutex. TearDown opens both gates and drains the global pool, so no task that
 * captured this outlives the fixture.
 */
#pragma once

#include "Fixtures/DeviceInfoPrinting.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/Gate.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SimulatedIOSDevice.h"
#include "Services/Android/ADBToolLocator.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Devices/USBHotplugMonitor.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace DeviceManagerTesting {

using AndroidDetails = LiveDeviceInfo;

inline const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");

// A USB record for a phone. The tests rely on its serial becoming the device's udid, for example
// "B1" in LateDetailTaskDoesNotBringBackADeviceThatLeft.
inline USBDeviceRecord phone(const QString& serial, const QString& product = QStringLiteral("Pixel 7"))
{
    return { QStringLiteral("1-2"), 0x18D1, 0x4EE1, QStringLiteral("Google"), product, serial };
}

// A record with no serial, used to show that a USB change unrelated to any phone still forces a
// rescan.
inline USBDeviceRecord keyboard()
{
    return { QStringLiteral("1-3"), 0x046D, 0xC52B, QStringLiteral("Logitech"),
        QStringLiteral("USB Receiver"), std::nullopt };
}

// Only the id "internal" gets the display name "Internal Storage"; any other id is used as its own
// name, so volume("sd", …) is named "sd".
inline StorageVolume volume(const QString& id, quint64 totalBytes, quint64 freeBytes, bool isSDCard = false)
{
    return { id, id == QLatin1String("internal") ? QStringLiteral("Internal Storage") : id, totalBytes,
        freeBytes, isSDCard };
}

// 1,024,000 bytes total and 256,000 free. This is the one-volume list that, together with a
// battery level, makes an Android device no longer lack details.
inline const StorageVolume internalVolume = volume(QStringLiteral("internal"), 1'024'000, 256'000);

// A minimal DeviceInfo: iOS gets afc and every other platform gets mtp. Every other field keeps
// its default, which is why the tests compare against it after setting only the fields they
// expect.
inline DeviceInfo record(const QString& udid, DevicePlatform platform)
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = platform;
    device.protocolMode = platform == DevicePlatform::iOS ? ProtocolMode::afc : ProtocolMode::mtp;
    return device;
}

// Stands in for libusb's hot-plug callbacks: trigger() reports a change from a thread of its own.
class FakeHotplugMonitor : public USBHotplugMonitor {
public:
    // Only the first start stores the handler and counts. A second start while watching is ignored
    // but still returns true, so starts() counts real starts, which
    // ListenersAreCountedAndTheLastOneStops relies on.
    bool start(ChangeHandler onChange) override
    {
        const std::lock_guard lock(m_mutex);
        if (!m_handler) {
            m_handler = std::move(onChange);
            ++m_starts;
        }
        return true;
    }
    // A stop counts only when a handler was stored, so a stop without a matching start leaves
    // stops() unchanged.
    void stop() override
    {
        const std::lock_guard lock(m_mutex);
        if (m_handler)
            ++m_stops;
        m_handler = nullptr;
    }
    // The handler runs on a new thread and is joined while the mutex is held. The manager
    // therefore receives the change off its own thread, and a concurrent stop() waits until the
    // call has returned.
    void trigger()
    {
        const std::lock_guard lock(m_mutex);
        if (m_handler)
            std::thread(m_handler).join();
    }
    bool isWatching() const
    {
        const std::lock_guard lock(m_mutex);
        return bool(m_handler);
    }
    int starts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_starts;
    }
    int stops() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stops;
    }

private:
    mutable std::mutex m_mutex;
    ChangeHandler m_handler;
    int m_starts = 0;
    int m_stops = 0;
};

// Every published list, in order.
class PublishedLists {
public:
    // m_context is the connection's context object, so destroying PublishedLists disconnects the
    // lambda and it never appends through a dangling this.
    explicit PublishedLists(DeviceManager& manager)
    {
        QObject::connect(&manager, &DeviceManager::devicesChanged, &m_context,
            [this, &manager] { lists.append(manager.devices()); });
    }
    // One snapshot of devices() per devicesChanged emission, taken inside the handler.
    QList<QList<DeviceInfo>> lists;

private:
    QObject m_context;
};

// The manager against a simulated usbmuxd, fed USB records, a hot-plug trigger and recording detail
// sources. The timers are left long: the tests drive refreshes themselves unless they check the timers.
class DeviceManagerTest : public testing::Test {
protected:
    // Opening the gates releases any scan or fetch still parked on them. Without this, waitForDone
    // would block forever and pool tasks would touch members already destroyed.
    void TearDown() override
    {
        scanGate.open();
        androidGate.open();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Without adbPath the locator gets an empty list; a copy of it answers both the scanner's and
    // the manager's ADB queries.
    DeviceManagerDependencies dependencies(const std::optional<QString>& adbPath = std::nullopt)
    {
        DeviceManagerDependencies result;
        const ADBToolLocator locator(adbPath ? QStringList { *adbPath } : QStringList {});
        result.scanner = std::make_shared<DeviceScanner>(
            usb, [locator](const QString& serial) { return locator.isAdbDeviceConnected(serial); });
        result.isAdbDeviceConnected = [locator](const std::optional<QString>& serial) {
            return locator.isAdbDeviceConnected(serial);
        };
        // Each call of the conflict check counts as one scan, and the tests compare scans to count
        // rescans. exchange(false) makes the gate a one-shot: only the next scan waits at scanGate
        // and later ones pass straight through.
        result.isConflictingAppRunning = [this] {
            ++scans;
            if (gateNextScan.exchange(false))
                scanGate.pass();
            return conflict.load();
        };
        // The call is recorded before the failure check, so a failed fetch still shows up in
        // iosFetchesSoFar().
        result.fetchIOSDetails = [this](const QString& udid, bool wantName, bool wantStorage) {
            {
                const std::lock_guard lock(mutex);
                iosFetches.append({ udid, wantName, wantStorage });
            }
            // An empty optional is how the manager is told the device could not be reached.
            if (failIOSDetails)
                return std::optional<DeviceManagerDependencies::IOSDetails>();
            return DeviceManagerDependencies::fetchIOSDetailsOverLockdown(udid, wantName, wantStorage);
        };
        result.fetchAndroidDetails = [this](const DeviceInfo& device) {
            AndroidDetails answer;
            bool gated = false;
            {
                // The answer is read before waiting: a gated fetch returns what was true when it began.
                const std::lock_guard lock(mutex);
                androidFetches.append(device.udid);
                // value() gives default-constructed details for a udid with no entry, so such a
                // phone lacks its battery level and volumes.
                answer = androidDetails.value(device.udid);
                // The gate is one-shot per arming: reset() means only the first fetch of that udid
                // waits, and later fetches return at once.
                gated = gatedAndroidFetch == device.udid;
                if (gated)
                    gatedAndroidFetch.reset();
            }
            if (gated)
                androidGate.pass();
            return answer;
        };
        // Shared with the fixture, so tests can call trigger() and read the start and stop counts
        // of the same object the manager uses.
        result.hotplugMonitor = hotplug;
        result.listRefreshInterval = std::chrono::hours(1);
        result.storageRefreshInterval = std::chrono::hours(1);
        return result;
    }

    // Returns waitUntil's result, so a test can ASSERT_TRUE on it instead of hanging when the
    // manager never settles.
    static bool waitUntilIdle(const DeviceManager& manager)
    {
        return waitUntil([&manager] { return !manager.isBusy(); });
    }

    void setAndroidDetails(const QString& udid, const AndroidDetails& details)
    {
        const std::lock_guard lock(mutex);
        androidDetails.insert(udid, details);
    }
    // Arms the one-shot gate. The next fetch for udid blocks at androidGate.pass() after reading
    // its answer, until the test opens the gate.
    void gateAndroidFetch(const QString& udid)
    {
        const std::lock_guard lock(mutex);
        gatedAndroidFetch = udid;
    }
    QStringList androidFetchesSoFar() const
    {
        const std::lock_guard lock(mutex);
        return androidFetches;
    }
    // One recorded iOS fetch with the fields it asked for. PrintTo renders it as {udid name
    // storage}, so a failing expectation shows which fields were requested.
    struct IOSFetch {
        QString udid;
        bool wantName = false;
        bool wantStorage = false;
        bool operator==(const IOSFetch&) const = default;
        friend void PrintTo(const IOSFetch& fetch, std::ostream* out)
        {
            *out << '{' << fetch.udid.toStdString() << (fetch.wantName ? " name" : "")
                 << (fetch.wantStorage ? " storage" : "") << '}';
        }
    };
    QList<IOSFetch> iosFetchesSoFar() const
    {
        const std::lock_guard lock(mutex);
        return iosFetches;
    }

    // Every test runs against the simulated usbmuxd, never a daemon of the machine.
    SimulatedIOSDevice simulator;
    std::shared_ptr<FedUSBDeviceSource> usb = std::make_shared<FedUSBDeviceSource>();
    std::shared_ptr<FakeHotplugMonitor> hotplug = std::make_shared<FakeHotplugMonitor>();
    // These four are atomics because the conflict check and the iOS fetch read or write them on
    // pool threads while the test thread sets or reads them.
    std::atomic<int> scans { 0 };
    std::atomic<bool> conflict { false };
    std::atomic<bool> gateNextScan { false };
    std::atomic<bool> failIOSDetails { false };
    Gate scanGate;
    Gate androidGate;

    // Guards androidDetails, gatedAndroidFetch, androidFetches and iosFetches, which the detail
    // lambdas touch from pool threads.
    mutable std::mutex mutex;
    QHash<QString, AndroidDetails> androidDetails;
    std::optional<QString> gatedAndroidFetch;
    QStringList androidFetches;
    QList<IOSFetch> iosFetches;
};

} // namespace DeviceManagerTesting
