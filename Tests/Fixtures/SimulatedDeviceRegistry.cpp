/*
 * Keeps the device state that the simulated usbmuxd and lockdownd share, all under one mutex.
 * Devices attach and detach here, and each change is framed as a usbmuxd event and written to
 * every listening stream. A Connect is resolved against the device's faults and the service ports
 * that startService handed out, and a connected stream is kept so that detach can shut it.
 * Handshake faults are counted down by connect for refused lockdown connections and by
 * startSession for refused sessions. Lockdown requests and started services are kept per UDID,
 * apart from the device list, so they outlive a detach.
 */
#include "SimulatedDeviceRegistry.h"

#include "SocketStream.h"
#include "UsbmuxFrameCodec.h"

#include <algorithm>
#include <stdexcept>

namespace {

void setString(plist_t dictionary, const char* key, const QString& value)
{
    plist_dict_set_item(dictionary, key, plist_new_string(value.toUtf8().constData()));
}

// Builds the Properties dictionary of a device; SerialNumber carries serialNumber(), not udid, so
// a dashed UDID goes out without its dash.
PlistPtr deviceProperties(const SimulatedDeviceProfile& profile)
{
    PlistPtr properties(plist_new_dict());
    plist_dict_set_item(properties.get(), "ConnectionSpeed", plist_new_uint(480'000'000));
    setString(properties.get(), "ConnectionType", QStringLiteral("USB"));
    plist_dict_set_item(properties.get(), "DeviceID", plist_new_uint(profile.deviceId));
    plist_dict_set_item(properties.get(), "LocationID", plist_new_uint(profile.locationId));
    plist_dict_set_item(properties.get(), "ProductID", plist_new_uint(profile.productId));
    setString(properties.get(), "SerialNumber", profile.serialNumber());
    return properties;
}

PlistPtr attachedEvent(const SimulatedDeviceProfile& profile)
{
    PlistPtr event(plist_new_dict());
    plist_dict_set_item(event.get(), "DeviceID", plist_new_uint(profile.deviceId));
    setString(event.get(), "MessageType", QStringLiteral("Attached"));
    // release() hands the Properties dictionary to the event, which frees it along with itself.
    plist_dict_set_item(event.get(), "Properties", deviceProperties(profile).release());
    return event;
}

PlistPtr detachedEvent(quint32 deviceId)
{
    PlistPtr event(plist_new_dict());
    plist_dict_set_item(event.get(), "DeviceID", plist_new_uint(deviceId));
    setString(event.get(), "MessageType", QStringLiteral("Detached"));
    return event;
}

// usbmuxd sends events untagged.
constexpr quint32 eventTag = 0;

} // namespace

void SimulatedDeviceRegistry::attach(
    const SimulatedDeviceProfile& profile, const SimulatedDeviceFaults& faults)
{
    const std::lock_guard lock(m_mutex);
    // A zero id or a clash on either UDID or id throws before anything changes, so no listener
    // hears of a refused device.
    if (profile.deviceId == 0 || find(profile.udid) || entryWithId(profile.deviceId))
        throw std::invalid_argument("a simulated device needs a unique UDID and a unique device id above 0");
    m_devices.push_back({ profile, faults });
    // Sent while the lock is held, so listeners see events in the order the devices change.
    broadcast(attachedEvent(profile).get());
}

void SimulatedDeviceRegistry::detach(const QString& udid)
{
    const std::lock_guard lock(m_mutex);
    const DeviceEntry* found = find(udid);
    if (!found) return;
    const quint32 deviceId = found->profile.deviceId;
    std::erase_if(
        m_devices, [deviceId](const DeviceEntry& entry) { return entry.profile.deviceId == deviceId; });
    // Listeners hear Detached before the device's connections are shut.
    broadcast(detachedEvent(deviceId).get());
    // An unplugged device drops every connection to it; the connection threads unregister themselves.
    for (const DeviceConnection& connection : m_connections) {
        if (connection.deviceId == deviceId) connection.stream->shutdown();
    }
}

bool SimulatedDeviceRegistry::isAttached(const QString& udid) const
{
    const std::lock_guard lock(m_mutex);
    return find(udid) != nullptr;
}

std::optional<SimulatedDeviceProfile> SimulatedDeviceRegistry::device(const QString& udid) const
{
    const std::lock_guard lock(m_mutex);
    const DeviceEntry* found = find(udid);
    if (!found) return std::nullopt;
    return found->profile;
}

PlistPtr SimulatedDeviceRegistry::deviceList() const
{
    const std::lock_guard lock(m_mutex);
    PlistPtr list(plist_new_array());
    for (const DeviceEntry& entry : m_devices)
        plist_array_append_item(list.get(), attachedEvent(entry.profile).release());
    PlistPtr answer(plist_new_dict());
    plist_dict_set_item(answer.get(), "DeviceList", list.release());
    return answer;
}

void SimulatedDeviceRegistry::setFaults(const QString& udid, const SimulatedDeviceFaults& faults)
{
    const std::lock_guard lock(m_mutex);
    entry(udid).faults = faults;
}

SimulatedDeviceFaults SimulatedDeviceRegistry::faults(const QString& udid) const
{
    const std::lock_guard lock(m_mutex);
    const DeviceEntry* found = find(udid);
    if (!found) throw std::invalid_argument("the simulated device is not attached");
    return found->faults;
}

void SimulatedDeviceRegistry::setDiskUsage(const QString& udid, const std::optional<QVariantMap>& diskUsage)
{
    const std::lock_guard lock(m_mutex);
    entry(udid).profile.diskUsage = diskUsage;
}

void SimulatedDeviceRegistry::addListener(const std::shared_ptr<SocketStream>& stream, quint32 tag)
{
    // Under the lock, so that no attach or detach falls between the initial devices and the events.
    const std::lock_guard lock(m_mutex);
    // If the Result cannot be written, the client is never registered; a failure in the Attached
    // events that follow is caught by the next broadcast, which drops the listener.
    if (!UsbmuxFrameCodec::write(*stream, UsbmuxFrameCodec::result(0).get(), tag)) return;
    for (const DeviceEntry& entry : m_devices)
        UsbmuxFrameCodec::write(*stream, attachedEvent(entry.profile).get(), eventTag);
    m_listeners.push_back(stream);
}

void SimulatedDeviceRegistry::removeListener(const SocketStream* stream)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [stream](const auto& listener) { return listener.get() == stream; });
}

SimulatedDeviceRegistry::ConnectTarget SimulatedDeviceRegistry::connect(
    quint32 deviceId, quint16 port, const std::shared_ptr<SocketStream>& stream)
{
    const std::lock_guard lock(m_mutex);
    DeviceEntry* device = entryWithId(deviceId);
    // target starts as badDevice for an unknown id; once the device is found, every early return
    // below answers refused.
    ConnectTarget target;
    if (!device) return target;
    target.result = ConnectResult::refused;
    target.udid = device->profile.udid;
    if (port == lockdownPort) {
        SimulatedDeviceFaults& faults = device->faults;
        // Only the connection-refused kind of handshake fault is used up here; the session-refused
        // kind is used up in startSession.
        if (faults.failingHandshakes > 0
            && faults.handshakeFailure
                == SimulatedDeviceFaults::HandshakeFailure::lockdownConnectionRefused) {
            --faults.failingHandshakes;
            return target;
        }
    } else {
        const auto service = m_servicePorts.find(port);
        // A port counts only if startService handed it out for this same device, so a port started
        // for another device is refused.
        if (service == m_servicePorts.end() || service->second.udid != target.udid) return target;
        const auto handler = m_handlers.find(service->second.service);
        if (handler == m_handlers.end()) return target;
        const auto failure = device->faults.serviceFailures.find(service->second.service);
        if (failure != device->faults.serviceFailures.end()) {
            if (failure->second == SimulatedDeviceFaults::ServiceFailure::connectionRefused) return target;
            // requestsRefused still connects and reports the service and handler, but
            // refusesRequests tells the caller that the device stops reading.
            target.refusesRequests = true;
        }
        target.service = service->second.service;
        target.handler = handler->second;
    }
    target.result = ConnectResult::connected;
    // Recorded so that detach can shut this stream; the connection must call disconnect when it
    // ends.
    m_connections.push_back({ stream, deviceId });
    return target;
}

void SimulatedDeviceRegistry::disconnect(const SocketStream* stream)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(
        m_connections, [stream](const auto& connection) { return connection.stream.get() == stream; });
}

SimulatedDeviceRegistry::SessionStart SimulatedDeviceRegistry::startSession(const QString& udid)
{
    const std::lock_guard lock(m_mutex);
    DeviceEntry* found = find(udid);
    if (!found) return SessionStart::deviceGone;
    SimulatedDeviceFaults& faults = found->faults;
    // Failing handshakes come before passwordProtected: with two failing handshakes on a locked
    // device, the first two StartSessions are refused and the third answers passwordProtected.
    if (faults.failingHandshakes > 0
        && faults.handshakeFailure == SimulatedDeviceFaults::HandshakeFailure::sessionRefused) {
        --faults.failingHandshakes;
        return SessionStart::refused;
    }
    return faults.passwordProtected ? SessionStart::passwordProtected : SessionStart::accepted;
}

void SimulatedDeviceRegistry::recordLockdownRequest(const QString& udid, const QString& request)
{
    const std::lock_guard lock(m_mutex);
    // operator[] makes the history entry on first use, and it stays after detach.
    m_history[udid].lockdownRequests.append(request);
}

std::optional<quint16> SimulatedDeviceRegistry::startService(const QString& udid, const QString& service)
{
    const std::lock_guard lock(m_mutex);
    // An unknown service takes no port and is not recorded as started.
    if (!m_handlers.contains(service)) return std::nullopt;
    const quint16 port = m_nextServicePort;
    // Ports count up from 49152 and wrap before reaching the lockdown port: after 62077 comes
    // 49152 again, and that port's earlier entry is overwritten. The 65535 case also wraps instead
    // of overflowing.
    m_nextServicePort = (m_nextServicePort == 65535 || m_nextServicePort + 1 == lockdownPort)
        ? firstServicePort
        : quint16(m_nextServicePort + 1);
    m_servicePorts[port] = { udid, service };
    m_history[udid].startedServices.append(service);
    return port;
}

void SimulatedDeviceRegistry::registerService(const QString& service, SimulatedServiceHandler handler)
{
    const std::lock_guard lock(m_mutex);
    // A second registration under the same name replaces the handler; ports already handed out
    // resolve through the name at connect time, so they reach the new one.
    m_handlers[service] = std::move(handler);
}

QStringList SimulatedDeviceRegistry::lockdownRequests(const QString& udid) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_history.find(udid);
    // A UDID never seen gives an empty list rather than an error.
    return found == m_history.end() ? QStringList() : found->second.lockdownRequests;
}

QStringList SimulatedDeviceRegistry::startedServices(const QString& udid) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_history.find(udid);
    return found == m_history.end() ? QStringList() : found->second.startedServices;
}

// Callers hold m_mutex; the exception leaves through their lock_guard, which unlocks.
SimulatedDeviceRegistry::DeviceEntry& SimulatedDeviceRegistry::entry(const QString& udid)
{
    DeviceEntry* found = find(udid);
    if (!found) throw std::invalid_argument("the simulated device is not attached");
    return *found;
}

SimulatedDeviceRegistry::DeviceEntry* SimulatedDeviceRegistry::find(const QString& udid)
{
    // Linear search over m_devices projected on the UDID; attach keeps UDIDs unique, so at most
    // one entry matches.
    const auto found
        = std::ranges::find(m_devices, udid, [](const DeviceEntry& entry) { return entry.profile.udid; });
    return found == m_devices.end() ? nullptr : &*found;
}

const SimulatedDeviceRegistry::DeviceEntry* SimulatedDeviceRegistry::find(const QString& udid) const
{
    const auto found
        = std::ranges::find(m_devices, udid, [](const DeviceEntry& entry) { return entry.profile.udid; });
    return found == m_devices.end() ? nullptr : &*found;
}

// Same as find, but by usbmuxd device id; callers hold m_mutex.
SimulatedDeviceRegistry::DeviceEntry* SimulatedDeviceRegistry::entryWithId(quint32 deviceId)
{
    for (DeviceEntry& entry : m_devices) {
        if (entry.profile.deviceId == deviceId) return &entry;
    }
    return nullptr;
}

// Takes no lock of its own: attach and detach call it with m_mutex held.
void SimulatedDeviceRegistry::broadcast(plist_t event)
{
    // A listener whose client has gone is dropped.
    std::erase_if(m_listeners,
        [event](const auto& listener) { return !UsbmuxFrameCodec::write(*listener, event, eventTag); });
}
