#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Services/Devices/DeviceManagerDependencies.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <usbmuxd.h>

// The one owner of the list of attached devices that the whole interface shows, and of the flag that
// another application holds an Android phone's USB interface. It hears iOS devices come and go from
// usbmuxd and any USB device from the hot-plug monitor, rescans on every such event, every 1.5 seconds
// and on request, fills in what a scan cannot tell (names, storage, battery, volumes) in background
// tasks, refreshes storage figures every 5 seconds, and publishes the list sorted by identifier, only
// when it changed.
//
// Lives and changes on the GUI thread only. The scans (with their pgrep and adb child processes) and
// the detail and storage fetches run in background tasks; their results are applied here.
class DeviceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DeviceInfo> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool hasUSBConflict READ hasUSBConflict WRITE setHasUSBConflict NOTIFY hasUSBConflictChanged)

public:
    // The real usbmuxd, USB, adb, pgrep and lockdown access. Touches no device.
    explicit DeviceManager(QObject* parent = nullptr);
    explicit DeviceManager(DeviceManagerDependencies dependencies, QObject* parent = nullptr);
    // Ends the subscriptions and timers of listeners that never stopped; tasks still running finish
    // without touching the manager.
    ~DeviceManager() override;

    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The attached devices, sorted by udid.
    const QList<DeviceInfo>& devices() const { return m_devices; }
    bool hasUSBConflict() const { return m_hasUSBConflict; }
    // Notifies only a change: every scan assigns the flag, and the sidebar redraws on each notice.
    void setHasUSBConflict(bool conflict);

    // Each shown main window listens; the first listener subscribes to usbmuxd events, starts hot-plug
    // watching and both timers, and every call refreshes at once with the storage figures forced.
    void startListening();
    // The last listener to stop ends the subscription, the hot-plug watching and the timers. A stop
    // without a matching start is ignored.
    void stopListening();
    int listenerCount() const { return m_listenerCount; }
    bool isListening() const { return m_listenerCount > 0; }

    // Rescans in a background task, carries known details over, publishes the list if it changed and
    // fetches missing details (all of them when forced). Asked while a rescan runs, it runs once more
    // when that one ends; a forced request wins over a plain one.
    void refreshDeviceList(bool forceStorageRefresh);
    // In a background task: storage figures of iOS devices, battery and volumes of Android phones, of
    // the device with that identifier or of every device; nothing when no device matches.
    void refreshStorageInfo(const std::optional<QString>& udid = std::nullopt);

    // A rescan, detail fetch or storage fetch runs or waits to run.
    bool isBusy() const { return isScanning() || m_fetchesRunning > 0; }
    // A rescan runs or waits to run.
    bool isScanning() const { return m_scanRunning || m_pendingScan; }

    // The steps of a refresh, on their own.
    // Stable, by identifier compared code point by code point.
    static QList<DeviceInfo> sortedByIdentifier(QList<DeviceInfo> devices);
    // For each scanned record, what is already known of the known record of the same device
    // (DeviceInfo::attachedDeviceKey(): two phones that report one serial number are two devices): name,
    // manufacturer and battery when known, volumes when there are any, the protocol mode always, and the
    // storage figures unless forced.
    static QList<DeviceInfo> carryOverKnownDetails(
        const QList<DeviceInfo>& scanned, const QList<DeviceInfo>& known, bool forceStorageRefresh);
    // iOS: no name or no free storage figure; Android: no volumes or no battery level.
    static bool lacksDetails(const DeviceInfo& device);
    // Device added, removed and paired events; the others change nothing.
    static bool eventForcesRefresh(int usbmuxdEventCode);

signals:
    void devicesChanged();
    void hasUSBConflictChanged();

private:
    struct ScanResult;
    struct FetchedDetails;
    struct FetchStamps {
        quint64 figures = 0; // storage figures, battery level and volumes
        quint64 protocolMode = 0;
    };
    struct SubscriptionDeleter {
        void operator()(usbmuxd_subscription_context* context) const;
    };
    // The user data of one usbmuxd subscription: which manager, and which listening period.
    struct EventRelay {
        DeviceManager* manager = nullptr;
        quint64 generation = 0;
    };

    static void onUsbmuxdEvent(const usbmuxd_event_t* event, void* userData);

    void startIOSListening();
    void stopIOSListening();
    void startAndroidListening();
    void stopAndroidListening();
    void stopTimers();
    void handleDeviceEvent(const usbmuxd_event_t& event, quint64 generation);
    void handleHotplugChange(quint64 generation);

    void startScan(bool forceStorageRefresh);
    void applyScan(const ScanResult& scan, bool forceStorageRefresh);
    // Starts a detail task for each device that needs one (every device when forced), one task per
    // device at a time: a request for a device whose task runs is kept (forced wins over plain) and
    // carried out on the device as listed once that task has ended.
    void refreshDetailsForDevices(const QList<DeviceInfo>& devices, bool forceStorageRefresh);
    void startDetailTask(const DeviceInfo& device, bool forceStorageRefresh);
    // On a background thread: what a device lacks (everything when forced), and its figures alone.
    static std::optional<FetchedDetails> fetchMissingDetails(const DeviceManagerDependencies& dependencies,
        std::atomic<quint64>& clock, const DeviceInfo& device, bool forceStorageRefresh);
    static std::optional<FetchedDetails> fetchFigures(
        const DeviceManagerDependencies& dependencies, std::atomic<quint64>& clock, const DeviceInfo& device);
    static FetchedDetails startedFetch(std::atomic<quint64>& clock, const DeviceInfo& device);
    void applyFetchedDetails(const QList<FetchedDetails>& fetched);
    void publish(QList<DeviceInfo> devices);

    std::shared_ptr<const DeviceManagerDependencies> m_dependencies;
    QList<DeviceInfo> m_devices;
    bool m_hasUSBConflict = false;

    int m_listenerCount = 0;
    quint64 m_listeningGeneration = 0;
    std::unique_ptr<EventRelay> m_eventRelay;
    // Declared after the relay it points to, so that it ends first.
    std::unique_ptr<usbmuxd_subscription_context, SubscriptionDeleter> m_subscription;
    bool m_hotplugWatching = false;
    QTimer m_listTimer;
    QTimer m_storageTimer;

    bool m_scanRunning = false;
    std::optional<bool> m_pendingScan; // a rescan asked for while one ran; true when forced
    int m_fetchesRunning = 0;
    // The devices whose detail task runs, by DeviceInfo::attachedDeviceKey(), each with the request that
    // came meanwhile (true when forced).
    QHash<QString, std::optional<bool>> m_detailTasks;
    // Every fetch of one device's details is stamped when it starts (on a background thread): figures
    // from a fetch that began before the ones already applied are not put back. The stamps applied are
    // kept by DeviceInfo::attachedDeviceKey().
    std::shared_ptr<std::atomic<quint64>> m_fetchClock = std::make_shared<std::atomic<quint64>>(0);
    QHash<QString, FetchStamps> m_appliedStamps;
};
