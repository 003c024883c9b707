/*
 * Sets up the common AFC test device: one simulated iPhone whose house_arrest service vends
 * container for bundleId, plus a way to open clients from a worker thread.
 */
#include "SimulatedAppDevice.h"

#include "OffMainThread.h"
#include "Services/iOS/AFCClient.h"
#include "Services/iOS/LockdownSession.h"

const QString SimulatedAppDevice::udid = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString SimulatedAppDevice::bundleId = QStringLiteral("com.example.notes");

SimulatedAppDevice::SimulatedAppDevice()
{
    simulator.attach(SimulatedDeviceProfile::withUdid(udid));
    houseArrest.addApp(bundleId, container);
}

std::shared_ptr<AFCClient> SimulatedAppDevice::connect(const QString& bundle)
{
    // The lambda captures by reference, which holds because offMainThread hands back its result
    // before connect returns.
    return offMainThread([&] {
        LockdownSession session(udid, [](std::chrono::milliseconds) {});
        return std::make_shared<AFCClient>(session, bundle);
    });
}
