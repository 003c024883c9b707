/*
 * Keeps the list of attached iOS and Android devices current and publishes it. Refreshes come from
 * two timers, usbmuxd events and libusb hotplug notices; each runs a scan in a background task
 * whose result is applied on the manager's thread, with at most one scan running and later
 * requests folded into one pending scan. After a scan, records keep the details already known, and
 * detail tasks (one per device key at a time) or storage refreshes fill in the rest. Their results
 * are matched by attached-device key and stamped on a shared fetch clock, so an older fetch never
 * overwrites a newer one, and a listening generation counter drops events queued before the last
 * start or stop.
 */
#include "DeviceManager.h"

#include "Platform/Background.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/QueuedContinuation.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Devices/USBHotplugMonitor.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <utility>

// One background scan's outcome, handed back by value to the manager's thread.
struct DeviceManager::ScanResult {
    // False also when no conflict check is configured.
    bool conflictingAppRunning = false;
    QList<DeviceInfo> devices; // iOS first, then Android, unsorted
};

// What one fetch found out about one device; only the fields it asked about are filled.
struct DeviceManager::FetchedDetails {
    quint64 stamp = 0; // when the fetch started, on the manager's fetch clock
    QString device; // DeviceInfo::attachedDeviceKey()
    DevicePlatform platform = DevicePlatform::iOS;
    std::optional<QString> deviceName;
    // Filled only for iOS devices.
    std::optional<LockdownSession::StorageInfo> storage;
    bool androidFetched = false; // then batteryLevel (absent included) and volumes (when any) count
    std::optional<int> batteryLevel;
    QList<StorageVolume> volumes;
    // Filled only by fetchMissingDetails() for Android phones, from the adb probe.
    std::optional<ProtocolMode> protocolMode;
};

namespace {

// Absent when no iOS fetcher is configured, just as when the fetcher cannot reach the device.
std::optional<DeviceManagerDependencies::IOSDetails> fetchIOS(
    const DeviceManagerDependencies& dependencies, const QString& udid, bool wantName, bool wantStorage)
{
    if (!dependencies.fetchIOSDetails)
        return std::nullopt;
    return dependencies.fetchIOSDetails(udid, wantName, wantStorage);
}

// An empty LiveDeviceInfo when no Android fetcher is configured.
LiveDeviceInfo fetchAndroid(const DeviceManagerDependencies& dependencies, const DeviceInfo& device)
{
    if (!dependencies.fetchAndroidDetails)
        return {};
    return dependencies.fetchAndroidDetails(device);
}

} // namespace

void DeviceManager::SubscriptionDeleter::operator()(usbmuxd_subscription_context* context) const
{
    // Run by m_subscription when it is reset or destroyed.
    usbmuxd_events_unsubscribe(context);
}

DeviceManager::DeviceManager(QObject* parent)
    : DeviceManager(DeviceManagerDependencies::defaults(), parent)
{
}

DeviceManager::DeviceManager(DeviceManagerDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::make_shared<const DeviceManagerDependencies>(std::move(dependencies)))
{
    // The timers only get their intervals here; startListening() starts them.
    m_listTimer.setInterval(m_dependencies->listRefreshInterval);
    m_storageTimer.setInterval(m_dependencies->storageRefreshInterval);
    connect(&m_listTimer, &QTimer::timeout, this, [this] { refreshDeviceList(false); });
    connect(&m_storageTimer, &QTimer::timeout, this, [this] {
        // The periodic storage refresh is skipped while no device is listed.
        if (!m_devices.isEmpty())
            refreshStorageInfo();
    });
}

DeviceManager::~DeviceManager()
{
    // The registrations carry this manager's address: end them before it goes.
    stopTimers();
    stopIOSListening();
    stopAndroidListening();
}

void DeviceManager::setHasUSBConflict(bool conflict)
{
    // Emits only on an actual change, so repeated scans with the same state send no signal.
    if (conflict == m_hasUSBConflict)
        return;
    m_hasUSBConflict = conflict;
    emit hasUSBConflictChanged();
}

// Listening

void DeviceManager::startListening()
{
    // Only the first of nested startListening() calls subscribes; every call restarts both timers
    // and forces a refresh with storage. E.g. count 0→1 subscribes, 1→2 only restarts timers and
    // refreshes.
    if (m_listenerCount++ == 0) {
        // The new generation is captured by the event relay and the hotplug callback, so anything
        // they queued in an earlier period is recognised as stale.
        ++m_listeningGeneration;
        startIOSListening();
        startAndroidListening();
    }
    m_listTimer.start();
    m_storageTimer.start();
    refreshDeviceList(true);
}

void DeviceManager::stopListening()
{
    // A stop with no listener is ignored; listening ends only when the last listener stops.
    if (m_listenerCount == 0 || --m_listenerCount > 0)
        return;
    // Events already on their way to the GUI thread belong to the period that ends here.
    ++m_listeningGeneration;
    stopTimers();
    stopIOSListening();
    stopAndroidListening();
}

void DeviceManager::stopTimers()
{
    m_listTimer.stop();
    m_storageTimer.stop();
}

void DeviceManager::startIOSListening()
{
    // The relay is owned here and passed as the callback's user data, carrying the generation
    // current at subscription.
    m_eventRelay = std::make_unique<EventRelay>(EventRelay { this, m_listeningGeneration });
    usbmuxd_subscription_context_t context = nullptr;
    const int result = usbmuxd_events_subscribe(&context, &DeviceManager::onUsbmuxdEvent, m_eventRelay.get());
    if (result != 0) {
        // The periodic scans still find iOS devices.
        qCCritical(DiagnosticsLogger::shared().usb, "Failed to subscribe to usbmuxd events: %d", result);
        // Without a subscription the relay is dropped and m_subscription stays empty.
        m_eventRelay.reset();
        return;
    }
    m_subscription.reset(context);
}

void DeviceManager::stopIOSListening()
{
    // Unsubscribing waits for a callback that is running, so the relay outlives every call.
    m_subscription.reset();
    m_eventRelay.reset();
}

void DeviceManager::startAndroidListening()
{
    qCInfo(DiagnosticsLogger::shared().usb, "Starting libusb USB hotplug monitoring for Android...");
    // With no monitor, refreshes come only from the timers and usbmuxd events.
    if (!m_dependencies->hotplugMonitor)
        return;
    const quint64 generation = m_listeningGeneration;
    // The monitor's callback only queues handleHotplugChange() onto the manager's thread, tagged
    // with the generation at start.
    m_hotplugWatching = m_dependencies->hotplugMonitor->start([this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { handleHotplugChange(generation); }, Qt::QueuedConnection);
    });
    if (!m_hotplugWatching)
        qCInfo(DiagnosticsLogger::shared().usb, "USB hotplug notifications are not available");
}

void DeviceManager::stopAndroidListening()
{
    if (!m_hotplugWatching)
        return;
    // Reached only after a start that reported success.
    m_dependencies->hotplugMonitor->stop();
    m_hotplugWatching = false;
}

// Runs on libusbmuxd's event thread, which holds the library's listener lock meanwhile: copy the
// event, hand it over and return.
void DeviceManager::onUsbmuxdEvent(const usbmuxd_event_t* event, void* userData)
{
    if (!event || !userData)
        return;
    // Copied because the event pointer is valid only during this callback; the copy travels inside
    // the queued lambda.
    const usbmuxd_event_t copy = *event;
    const EventRelay& relay = *static_cast<const EventRelay*>(userData);
    // The relay's fields are read here on the event thread; the relay lives until unsubscribing,
    // which waits for this callback.
    DeviceManager* manager = relay.manager;
    const quint64 generation = relay.generation;
    QMetaObject::invokeMethod(
        manager, [manager, copy, generation] { manager->handleDeviceEvent(copy, generation); },
        Qt::QueuedConnection);
}

void DeviceManager::handleDeviceEvent(const usbmuxd_event_t& event, quint64 generation)
{
    // Drops events queued in an earlier listening period or arriving while not listening.
    if (generation != m_listeningGeneration || !isListening())
        return;
    // Only add, remove and paired events trigger a refresh; other usbmuxd events are ignored.
    if (eventForcesRefresh(event.event))
        refreshDeviceList(true);
}

void DeviceManager::handleHotplugChange(quint64 generation)
{
    // Any USB device counts, a keyboard as much as a phone.
    if (generation != m_listeningGeneration || !isListening())
        return;
    refreshDeviceList(true);
}

bool DeviceManager::eventForcesRefresh(int usbmuxdEventCode)
{
    return usbmuxdEventCode == UE_DEVICE_ADD || usbmuxdEventCode == UE_DEVICE_REMOVE
        || usbmuxdEventCode == UE_DEVICE_PAIRED;
}

// Refreshing the list

void DeviceManager::refreshDeviceList(bool forceStorageRefresh)
{
    if (m_scanRunning) {
        // Requests during a scan fold into one pending scan that forces storage if any of them
        // did: a false request followed by a true one leaves true.
        m_pendingScan = m_pendingScan.value_or(false) || forceStorageRefresh;
        return;
    }
    startScan(forceStorageRefresh);
}

void DeviceManager::startScan(bool forceStorageRefresh)
{
    m_scanRunning = true;
    const QFuture<std::optional<ScanResult>> scanning
        = runInBackground([dependencies = m_dependencies]() -> std::optional<ScanResult> {
              try {
                  ScanResult scan;
                  scan.conflictingAppRunning
                      = dependencies->isConflictingAppRunning && dependencies->isConflictingAppRunning();
                  if (dependencies->scanner) {
                      scan.devices = dependencies->scanner->scanIOSDevices();
                      scan.devices += dependencies->scanner->scanAndroidDevices();
                  }
                  return scan;
              } catch (const std::exception& error) {
                  qCWarning(DiagnosticsLogger::shared().usb, "Device scan failed: %s", error.what());
                  return std::nullopt;
              }
          });
    continueOnThreadOf(
        this, scanning, [this, forceStorageRefresh](const QFuture<std::optional<ScanResult>>& done) {
            // A future that ends without a result changes nothing here.
            if (done.resultCount() == 0)
                return;
            const std::optional<ScanResult> scan = done.result();
            // Cleared before any pending scan, since startScan() sets it again.
            m_scanRunning = false;
            if (scan)
                applyScan(*scan, forceStorageRefresh);
            if (m_pendingScan) {
                const bool forced = *m_pendingScan;
                // Reset before the next scan so requests made during it start a fresh pending
                // entry.
                m_pendingScan.reset();
                startScan(forced);
            }
        });
}

void DeviceManager::applyScan(const ScanResult& scan, bool forceStorageRefresh)
{
    setHasUSBConflict(scan.conflictingAppRunning);
    QList<DeviceInfo> devices
        = carryOverKnownDetails(sortedByIdentifier(scan.devices), m_devices, forceStorageRefresh);
    const bool needsDetails
        = forceStorageRefresh || std::any_of(devices.cbegin(), devices.cend(), &DeviceManager::lacksDetails);
    // Published before fetching, so new devices appear at once with what the scan gave them.
    publish(devices);
    if (needsDetails)
        refreshDetailsForDevices(devices, forceStorageRefresh);
}

QList<DeviceInfo> DeviceManager::sortedByIdentifier(QList<DeviceInfo> devices)
{
    // stable_sort keeps the scan order for equal udids, such as two phones that report one serial
    // number.
    std::stable_sort(devices.begin(), devices.end(), [](const DeviceInfo& a, const DeviceInfo& b) {
        // UTF-16 order differs from code point order where a surrogate pair meets U+E000 and above.
        return a.udid.toUcs4() < b.udid.toUcs4();
    });
    return devices;
}

QList<DeviceInfo> DeviceManager::carryOverKnownDetails(
    const QList<DeviceInfo>& scanned, const QList<DeviceInfo>& known, bool forceStorageRefresh)
{
    QList<DeviceInfo> result;
    result.reserve(scanned.size());
    // Taken by value so it can be amended and moved into the result.
    for (DeviceInfo device : scanned) {
        // Two phones that report one serial number are two devices, each with details of its own.
        const auto match = std::find_if(known.cbegin(), known.cend(), [&device](const DeviceInfo& candidate) {
            return candidate.attachedDeviceKey() == device.attachedDeviceKey();
        });
        if (match != known.cend()) {
            // Only values the known record has are carried over; where it has none, the scan's
            // value stays.
            if (match->deviceName)
                device.deviceName = match->deviceName;
            if (match->manufacturer)
                device.manufacturer = match->manufacturer;
            if (match->batteryLevel)
                device.batteryLevel = match->batteryLevel;
            if (!match->volumes.isEmpty())
                device.volumes = match->volumes;
            // The scan's mode counts only for a new device; afterwards the detail task decides.
            device.protocolMode = match->protocolMode;
            // A forced refresh keeps the scan's storage figures instead of the known ones, until a
            // fetch replaces them.
            if (!forceStorageRefresh) {
                device.freeStorageBytes = match->freeStorageBytes;
                device.totalStorageBytes = match->totalStorageBytes;
            }
        }
        result.append(std::move(device));
    }
    return result;
}

bool DeviceManager::lacksDetails(const DeviceInfo& device)
{
    // iOS needs a name and free storage; Android needs volumes and a battery level.
    switch (device.platform) {
    case DevicePlatform::iOS:
        return !device.deviceName || !device.freeStorageBytes;
    case DevicePlatform::android:
        return device.volumes.isEmpty() || !device.batteryLevel;
    }
    return false;
}

void DeviceManager::publish(QList<DeviceInfo> devices)
{
    // An unchanged list emits nothing and leaves the stamps alone.
    if (devices == m_devices)
        return;
    const QList<DeviceInfo> previous = std::exchange(m_devices, std::move(devices));
    if (m_dependencies->deviceLeft) {
        // Matches by udid, not by key, so deviceLeft fires once per previous record whose udid is
        // no longer listed.
        for (const DeviceInfo& device : previous) {
            const bool listed = std::any_of(m_devices.cbegin(), m_devices.cend(),
                [&device](const DeviceInfo& current) { return current.udid == device.udid; });
            if (!listed)
                m_dependencies->deviceLeft(device.udid);
        }
    }
    // Stamps of keys no longer listed are forgotten, so a device that returns starts from zero
    // stamps and takes any fetch.
    for (auto it = m_appliedStamps.begin(); it != m_appliedStamps.end();) {
        const QString& key = it.key();
        const bool listed = std::any_of(m_devices.cbegin(), m_devices.cend(),
            [&key](const DeviceInfo& device) { return device.attachedDeviceKey() == key; });
        it = listed ? std::next(it) : m_appliedStamps.erase(it);
    }
    emit devicesChanged();
}

// Details and storage

void DeviceManager::refreshDetailsForDevices(const QList<DeviceInfo>& devices, bool forceStorageRefresh)
{
    for (const DeviceInfo& device : devices) {
        // Without forcing, devices that have all their details are skipped.
        if (!forceStorageRefresh && !lacksDetails(device))
            continue;
        // A device whose details cannot be read is asked for them on every refresh; tasks that each
        // open a session of their own would pile up behind the one that runs.
        if (const auto running = m_detailTasks.find(device.attachedDeviceKey());
            running != m_detailTasks.end()) {
            *running = running->value_or(false) || forceStorageRefresh;
            continue;
        }
        startDetailTask(device, forceStorageRefresh);
    }
}

void DeviceManager::startDetailTask(const DeviceInfo& device, bool forceStorageRefresh)
{
    // The nullopt entry marks a running task with no queued request.
    m_detailTasks.insert(device.attachedDeviceKey(), std::nullopt);
    ++m_fetchesRunning;
    const QFuture<std::optional<FetchedDetails>> fetching
        = runInBackground([dependencies = m_dependencies, clock = m_fetchClock, device, forceStorageRefresh] {
              return fetchMissingDetails(*dependencies, *clock, device, forceStorageRefresh);
          });
    continueOnThreadOf(this, fetching,
        [this, key = device.attachedDeviceKey()](const QFuture<std::optional<FetchedDetails>>& done) {
            if (done.resultCount() == 0)
                return;
            const std::optional<FetchedDetails> fetched = done.result();
            --m_fetchesRunning;
            if (fetched)
                applyFetchedDetails({ *fetched });
            // take() removes the entry whether or not a request came, so the next refresh can
            // start a new task for this key.
            const std::optional<bool> request = m_detailTasks.take(key);
            if (!request)
                return;
            // What was asked for meanwhile, of the device as it is listed now.
            const auto listed = std::find_if(m_devices.cbegin(), m_devices.cend(),
                [&key](const DeviceInfo& device) { return device.attachedDeviceKey() == key; });
            if (listed != m_devices.cend())
                refreshDetailsForDevices({ *listed }, *request);
        });
}

void DeviceManager::refreshStorageInfo(const std::optional<QString>& udid)
{
    QList<DeviceInfo> targets;
    for (const DeviceInfo& device : m_devices) {
        // All listed devices when no udid is given, otherwise every one with that udid, which may
        // be more than one.
        if (!udid || device.udid == *udid)
            targets.append(device);
    }
    if (targets.isEmpty())
        return;

    // One task reads all targets in turn and hands them back as one batch.
    ++m_fetchesRunning;
    const QFuture<QList<FetchedDetails>> fetching
        = runInBackground([dependencies = m_dependencies, clock = m_fetchClock, targets] {
              QList<FetchedDetails> fetched;
              for (const DeviceInfo& device : targets) {
                  // Devices whose figures could not be read are left out of the batch.
                  if (std::optional<FetchedDetails> figures = fetchFigures(*dependencies, *clock, device))
                      fetched.append(std::move(*figures));
              }
              return fetched;
          });
    continueOnThreadOf(this, fetching, [this](const QFuture<QList<FetchedDetails>>& done) {
        if (done.resultCount() == 0)
            return;
        --m_fetchesRunning;
        applyFetchedDetails(done.result());
    });
}

std::optional<DeviceManager::FetchedDetails> DeviceManager::fetchMissingDetails(
    const DeviceManagerDependencies& dependencies, std::atomic<quint64>& clock, const DeviceInfo& device,
    bool forceStorageRefresh)
{
    // Stamping before asking orders results by when they started: a fetch that started later wins
    // even if it finishes first.
    FetchedDetails details = startedFetch(clock, device);
    try {
        if (device.platform == DevicePlatform::iOS) {
            const bool wantName = !device.deviceName;
            const bool wantStorage = forceStorageRefresh || !device.freeStorageBytes;
            // Nothing wanted means no result, so nothing is applied.
            if (!wantName && !wantStorage)
                return std::nullopt;
            const auto answer = fetchIOS(dependencies, device.udid, wantName, wantStorage);
            if (!answer)
                return std::nullopt;
            if (wantName)
                details.deviceName = answer->deviceName;
            if (wantStorage)
                details.storage = answer->storage;
            return details;
        }
        // An Android record with volumes and a battery level needs nothing unless forced.
        if (!forceStorageRefresh && !device.volumes.isEmpty() && device.batteryLevel)
            return std::nullopt;
        const LiveDeviceInfo answer = fetchAndroid(dependencies, device);
        // A phone busy with a transfer is read at a later refresh; until then it keeps what it shows.
        if (answer.phoneInUse)
            return std::nullopt;
        // Marks battery and volumes as read, so an absent battery level replaces the shown one.
        details.androidFetched = true;
        details.batteryLevel = answer.battery;
        details.volumes = answer.volumes;
        // Runs the adb tool once more, here off the GUI thread.
        const bool turbo
            = dependencies.isAdbDeviceConnected && dependencies.isAdbDeviceConnected(device.serialNumber);
        // After a device's first scan this is what sets its mode, since carryOverKnownDetails()
        // keeps the known mode.
        details.protocolMode = turbo ? ProtocolMode::adbTurbo : ProtocolMode::mtp;
        return details;
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().usb, "Device details fetch failed: %s", error.what());
        return std::nullopt;
    }
}

std::optional<DeviceManager::FetchedDetails> DeviceManager::fetchFigures(
    const DeviceManagerDependencies& dependencies, std::atomic<quint64>& clock, const DeviceInfo& device)
{
    // Reads only storage figures, or battery and volumes for Android; never a name or a mode.
    FetchedDetails figures = startedFetch(clock, device);
    try {
        if (device.platform == DevicePlatform::iOS) {
            const auto answer = fetchIOS(dependencies, device.udid, false, true);
            // An answer without storage counts as no answer.
            if (!answer || !answer->storage)
                return std::nullopt;
            figures.storage = answer->storage;
            return figures;
        }
        const LiveDeviceInfo answer = fetchAndroid(dependencies, device);
        if (answer.phoneInUse)
            return std::nullopt;
        figures.androidFetched = true;
        figures.batteryLevel = answer.battery;
        figures.volumes = answer.volumes;
        return figures;
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().usb, "Storage refresh failed: %s", error.what());
        return std::nullopt;
    }
}

DeviceManager::FetchedDetails DeviceManager::startedFetch(
    std::atomic<quint64>& clock, const DeviceInfo& device)
{
    FetchedDetails details;
    // Pre-incrementing the atomic gives each fetch a distinct stamp from 1 up, above the zero
    // stamps of a key not yet applied.
    details.stamp = ++clock;
    details.device = device.attachedDeviceKey();
    details.platform = device.platform;
    return details;
}

// A fetch updates only the records it fetched, and only while they are listed: a device that left
// meanwhile stays gone, and others keep what newer refreshes gave them.
void DeviceManager::applyFetchedDetails(const QList<FetchedDetails>& fetched)
{
    // Works on a copy and publishes once, so a batch causes at most one devicesChanged.
    QList<DeviceInfo> devices = m_devices;
    for (const FetchedDetails& details : fetched) {
        // value() gives zero stamps for a key seen for the first time.
        const FetchStamps applied = m_appliedStamps.value(details.device);
        // Figures and mode are stamped apart because storage refreshes carry no mode. E.g. a
        // detail task stamped 5 ends after a storage refresh stamped 7 was applied: its figures
        // are stale (5 < 7), but its mode still applies.
        const bool figuresCurrent = details.stamp > applied.figures;
        const bool modeCurrent = details.stamp > applied.protocolMode;
        bool listed = false;
        for (DeviceInfo& device : devices) {
            // The platform must match as well as the key.
            if (device.attachedDeviceKey() != details.device || device.platform != details.platform)
                continue;
            listed = true;
            // A name is only filled in, never replaced.
            if (details.deviceName && !device.deviceName)
                device.deviceName = details.deviceName;
            if (figuresCurrent && details.storage) {
                device.freeStorageBytes = details.storage->freeBytes;
                device.totalStorageBytes = details.storage->totalBytes;
            }
            if (figuresCurrent && details.androidFetched) {
                device.batteryLevel = details.batteryLevel;
                // An empty volume list keeps the volumes shown, while the battery level is
                // replaced, absent included.
                if (!details.volumes.isEmpty())
                    device.volumes = details.volumes;
            }
            if (modeCurrent && details.protocolMode)
                device.protocolMode = *details.protocolMode;
        }
        // Stamps are kept only for devices still listed, in line with the pruning in publish().
        if (!listed)
            continue;
        FetchStamps& stamps = m_appliedStamps[details.device];
        // The figures stamp moves only when figures were actually taken from this fetch.
        if (figuresCurrent && (details.storage || details.androidFetched))
            stamps.figures = details.stamp;
        if (modeCurrent && details.protocolMode)
            stamps.protocolMode = details.stamp;
    }
    // publish() emits nothing when the fetched values changed no record.
    publish(std::move(devices));
}
