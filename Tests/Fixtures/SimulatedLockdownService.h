#pragma once

#include "Bridge/CTypes.h"

#include <QString>

class SimulatedDeviceRegistry;
class SocketStream;

// lockdownd of one simulated device on one connection, without SSL: QueryType, GetValue (the global
// domain and "com.apple.disk_usage"), StartSession, StopSession and StartService; any other request is
// answered with {Error: "UnknownRequest"}. Every answer echoes Request, as the library requires.
class SimulatedLockdownService {
public:
    // The pairing identities that the simulated usbmuxd hands out and lockdownd accepts.
    static constexpr const char* hostId = "6A1E3D0C-5B7F-4C2A-9E84-0F1D2C3B4A59";
    static constexpr const char* systemBuid = "2F4C8A71-0B3D-4E6F-8A19-7C5D3E2B1A04";
    static constexpr const char* deviceType = "com.apple.mobile.lockdown";

    SimulatedLockdownService(SimulatedDeviceRegistry& registry, const QString& udid);

    // Answers requests until the client hangs up or the stream is shut down.
    void serve(SocketStream& stream);
    // The answer to one request (exposed for the fixture's own tests).
    PlistPtr answer(plist_t request);

private:
    PlistPtr getValue(plist_t request, PlistPtr reply);
    PlistPtr startSession(plist_t request, PlistPtr reply);
    PlistPtr startService(plist_t request, PlistPtr reply);

    SimulatedDeviceRegistry& m_registry;
    QString m_udid;
    QString m_sessionId;
};
