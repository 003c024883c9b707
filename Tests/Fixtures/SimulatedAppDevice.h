#pragma once

#include "SimulatedAFCServer.h"
#include "SimulatedHouseArrestService.h"
#include "SimulatedIOSDevice.h"
#include "SimulatedInstallationProxy.h"

#include <QString>
#include <memory>

class AFCClient;

// A simulated iPhone with house_arrest and installation_proxy, and one app whose container is served
// over AFC: the setting of every test of the AFC client and the app list.
//
//     SimulatedAppDevice device;
//     device.container->writeFile("/Documents/a.txt", "hello");
//     std::shared_ptr<AFCClient> client = device.connect(); // on a thread of its own
//     auto items = offMainThread([&] { return client->listContents("/Documents"); });
//
// Release every client before the device.
class SimulatedAppDevice {
public:
    static const QString udid;
    static const QString bundleId;

    SimulatedAppDevice();

    // Opens a lockdown session and an AFC client for bundle off the GUI thread; rethrows what the
    // client's construction threw.
    std::shared_ptr<AFCClient> connect(const QString& bundle = bundleId);

    SimulatedIOSDevice simulator;
    SimulatedHouseArrestService houseArrest { simulator };
    SimulatedInstallationProxy installationProxy { simulator };
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
};
