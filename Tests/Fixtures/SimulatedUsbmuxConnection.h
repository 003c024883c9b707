#pragma once

#include "Bridge/CTypes.h"

#include <QtGlobal>
#include <memory>

class SimulatedDeviceRegistry;
class SocketStream;

// One client connection to the simulated usbmuxd: answers ListDevices, Listen, Connect,
// ReadPairRecord and ReadBUID (anything else gets result 1, bad command). Listen keeps the connection
// for device events; a successful Connect turns it into a raw stream to lockdownd or to the handler
// of the service behind the port.
class SimulatedUsbmuxConnection {
public:
    SimulatedUsbmuxConnection(SimulatedDeviceRegistry& registry, std::shared_ptr<SocketStream> stream);

    // Runs until the client hangs up or the stream is shut down.
    void serve();

private:
    void listen(quint32 tag);
    void connect(plist_t request, quint32 tag);
    PlistPtr pairRecord() const;

    SimulatedDeviceRegistry& m_registry;
    std::shared_ptr<SocketStream> m_stream;
};
