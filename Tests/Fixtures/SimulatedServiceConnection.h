#pragma once

#include <QString>
#include <functional>

class SocketStream;

// One client connection to a device service that lockdownd started, handed to the service's handler.
// The handler owns the conversation: it reads and answers on stream (PlistFraming for plist services)
// until the client hangs up or a read fails, then returns. The simulator shuts the stream down when
// it is destroyed or the device is detached, so a handler must return when a read fails.
struct SimulatedServiceConnection {
    SocketStream& stream;
    QString udid;
    QString service;
    quint16 port = 0;
};

using SimulatedServiceHandler = std::function<void(SimulatedServiceConnection&)>;
