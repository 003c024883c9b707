#pragma once

#include <QString>
#include <map>

// Faults that a test switches on for one simulated device.
struct SimulatedDeviceFaults {
    // Where a failing handshake breaks.
    enum class HandshakeFailure {
        // lockdownd answers StartSession with {Error: sessionRefusalError}.
        sessionRefused,
        // usbmuxd refuses the Connect to the lockdown port (result 3), so no lockdown client is made.
        lockdownConnectionRefused,
    };

    // The next this many handshakes fail, then they succeed again.
    int failingHandshakes = 0;
    HandshakeFailure handshakeFailure = HandshakeFailure::sessionRefused;
    // StartSession answers {Error: "PasswordProtected"}, as a locked device does (checked after the
    // failing handshakes are used up).
    bool passwordProtected = false;

    // How a started device service fails when the client connects to it.
    enum class ServiceFailure {
        // usbmuxd refuses the Connect to the service's port, so no service client is made.
        connectionRefused,
        // The Connect succeeds, but the device has stopped reading before it answered, so the
        // client's first request cannot be sent (a protocol-level failure); the handler never runs.
        requestsRefused,
    };
    // By service name ("com.apple.mobile.house_arrest").
    std::map<QString, ServiceFailure> serviceFailures;

    static constexpr const char* sessionRefusalError = "SessionInactive";

    bool operator==(const SimulatedDeviceFaults&) const = default;
};
