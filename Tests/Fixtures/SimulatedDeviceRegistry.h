#pragma once

#include "Bridge/CTypes.h"
#include "SimulatedDeviceFaults.h"
#include "SimulatedDeviceProfile.h"
#include "SimulatedServiceConnection.h"

#include <QMap>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SocketStream;

// The state the simulated usbmuxd and lockdownd share: attached devices with their faults, the
// clients listening for device events, the open connections to device ports, the service handlers
// and the ports handed out for them, and a record of what each device was asked. Every operation is
// safe from any thread.
class SimulatedDeviceRegistry {
public:
    static constexpr quint16 lockdownPort = 62078;
    // Ports that StartService hands out count up from here.
    static constexpr quint16 firstServicePort = 49152;

    // usbmuxd's results for Connect.
    enum class ConnectResult { connected = 0, badDevice = 2, refused = 3 };
    struct ConnectTarget {
        ConnectResult result = ConnectResult::badDevice;
        QString udid;
        // Empty for the lockdown port.
        QString service;
        SimulatedServiceHandler handler;
        // The device stops reading before it answers the Connect, and the handler is not run.
        bool refusesRequests = false;
    };

    // Adds a device (throws std::invalid_argument for a duplicate UDID or device id, or an id of 0) and
    // tells the listeners.
    void attach(const SimulatedDeviceProfile& profile, const SimulatedDeviceFaults& faults);
    // Removes the device, tells the listeners and shuts its open connections; later lookups and
    // connections fail. Nothing happens for a device that is not attached.
    void detach(const QString& udid);
    bool isAttached(const QString& udid) const;
    std::optional<SimulatedDeviceProfile> device(const QString& udid) const;
    // The device list of usbmuxd's ListDevices answer.
    PlistPtr deviceList() const;

    // Throw std::invalid_argument when the device is not attached.
    void setFaults(const QString& udid, const SimulatedDeviceFaults& faults);
    SimulatedDeviceFaults faults(const QString& udid) const;
    void setDiskUsage(const QString& udid, const std::optional<QVariantMap>& diskUsage);

    // Registers a client of Listen: sends it the Result with tag and an Attached event for every device
    // present, then every later event until it is removed.
    void addListener(const std::shared_ptr<SocketStream>& stream, quint32 tag);
    void removeListener(const SocketStream* stream);

    // Resolves a Connect; a connected stream is recorded against its device until disconnect().
    ConnectTarget connect(quint32 deviceId, quint16 port, const std::shared_ptr<SocketStream>& stream);
    void disconnect(const SocketStream* stream);

    // Lockdown bookkeeping.
    // How lockdownd answers a StartSession with the right HostID; a refusal uses up one failing handshake.
    enum class SessionStart { accepted, refused, passwordProtected, deviceGone };
    SessionStart startSession(const QString& udid);
    void recordLockdownRequest(const QString& udid, const QString& request);
    // The port for a registered service (recorded as started), absent for an unknown one.
    std::optional<quint16> startService(const QString& udid, const QString& service);

    void registerService(const QString& service, SimulatedServiceHandler handler);
    QStringList lockdownRequests(const QString& udid) const;
    QStringList startedServices(const QString& udid) const;

private:
    struct DeviceEntry {
        SimulatedDeviceProfile profile;
        SimulatedDeviceFaults faults;
    };
    struct ServicePort {
        QString udid;
        QString service;
    };
    struct DeviceConnection {
        std::shared_ptr<SocketStream> stream;
        quint32 deviceId = 0;
    };
    struct History {
        QStringList lockdownRequests;
        QStringList startedServices;
    };

    // Throws std::invalid_argument when the device is not attached.
    DeviceEntry& entry(const QString& udid);
    DeviceEntry* find(const QString& udid);
    const DeviceEntry* find(const QString& udid) const;
    DeviceEntry* entryWithId(quint32 deviceId);
    void broadcast(plist_t event);

    mutable std::mutex m_mutex;
    // In the order of attaching, which is the order usbmuxd lists them in.
    std::vector<DeviceEntry> m_devices;
    std::vector<std::shared_ptr<SocketStream>> m_listeners;
    std::vector<DeviceConnection> m_connections;
    std::map<QString, SimulatedServiceHandler> m_handlers;
    std::map<quint16, ServicePort> m_servicePorts;
    quint16 m_nextServicePort = firstServicePort;
    std::map<QString, History> m_history;
};
