#pragma once

#include "SimulatedDeviceFaults.h"
#include "SimulatedDeviceProfile.h"
#include "SimulatedDeviceRegistry.h"
#include "SimulatedServiceConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SocketStream;

// A simulated usbmuxd with simulated iOS devices behind it, in this process, so that tests run the
// real libimobiledevice and libusbmuxd end to end without a phone or a daemon, and without SSL.
//
// The constructor listens on a UNIX socket in a private temporary folder and points libusbmuxd at it
// through USBMUXD_SOCKET_ADDRESS ("UNIX:<path>"), which the library reads for every connection; the
// destructor puts the variable back. Make one per test, before the code under test connects; only one
// may exist at a time.
//
// Devices come and go with attach() and detach(), which also send Attached/Detached events to every
// client of Listen. Faults are switched per device with SimulatedDeviceFaults. Device services are
// pluggable: registerService(name, handler) makes lockdownd's StartService of that name hand out a
// port, and a Connect to that port runs the handler on its own thread with the connected stream.
//
// The destructor shuts every connection down and joins every thread; sessions and library handles
// made against the simulator should be released first (they then close cleanly), and event
// subscriptions ended.
//
//     SimulatedIOSDevice simulator;
//     SimulatedDeviceFaults faults;
//     faults.failingHandshakes = 2;
//     simulator.attach(SimulatedDeviceProfile::withUdid("00008030-001A2B3C4D5E6F70"), faults);
//     simulator.registerService("com.apple.mobile.house_arrest", [](SimulatedServiceConnection& connection) {
//         while (PlistPtr request = PlistFraming::read(connection.stream)) { ... }
//     });
//     LockdownSession session("00008030-001A2B3C4D5E6F70"); // opens on the third attempt
class SimulatedIOSDevice {
public:
    SimulatedIOSDevice();
    ~SimulatedIOSDevice();

    SimulatedIOSDevice(const SimulatedIOSDevice&) = delete;
    SimulatedIOSDevice& operator=(const SimulatedIOSDevice&) = delete;

    QString socketPath() const;

    // Throws std::invalid_argument for a duplicate UDID or device id.
    void attach(const SimulatedDeviceProfile& profile, const SimulatedDeviceFaults& faults = {});
    // The device vanishes: no longer listed, its open connections dropped, connections to it refused.
    void detach(const QString& udid);
    bool isAttached(const QString& udid) const;

    // Throw std::invalid_argument when the device is not attached.
    void setFaults(const QString& udid, const SimulatedDeviceFaults& faults);
    SimulatedDeviceFaults faults(const QString& udid) const;
    void setDiskUsage(const QString& udid, const std::optional<QVariantMap>& diskUsage);

    void registerService(const QString& service, SimulatedServiceHandler handler);

    // What a device was asked, in order, kept after it is detached: lockdownd request names, and the
    // services that StartService handed out a port for.
    QStringList lockdownRequests(const QString& udid) const;
    QStringList startedServices(const QString& udid) const;

    SimulatedDeviceRegistry& registry() { return m_registry; }

    static constexpr const char* socketAddressVariable = "USBMUXD_SOCKET_ADDRESS";

private:
    struct Connection {
        std::shared_ptr<SocketStream> stream;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void acceptLoop();
    void startConnection(int fd);
    void joinFinishedConnections();

    QTemporaryDir m_folder;
    SimulatedDeviceRegistry m_registry;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::optional<QByteArray> m_previousAddress;
    std::mutex m_connectionsMutex;
    std::list<Connection> m_connections;
    std::thread m_acceptThread;
};
