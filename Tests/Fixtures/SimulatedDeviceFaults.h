#pragma once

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

    static constexpr const char* sessionRefusalError = "SessionInactive";

    bool operator==(const SimulatedDeviceFaults&) const = default;
};
