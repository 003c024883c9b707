#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Finds the adb tool of the Android platform tools and asks it whether a phone is in Turbo Mode.
// Both run synchronously, keep no state between calls and fail silently with the negative answer.
class ADBToolLocator {
public:
    // The install locations in the order they are tried; the first is the SDK under the user's home
    // folder, read from the environment on every call.
    static QStringList defaultCandidates();

    // Tries defaultCandidates() on every call.
    ADBToolLocator() = default;
    // Tries exactly these paths (tests pass a list that cannot meet a tool installed on the machine).
    explicit ADBToolLocator(QStringList candidates);

    // The first candidate that is an executable file for the current user; nothing is cached.
    std::optional<QString> findAdbBinary() const;

    // Turbo Mode probe: true exactly when "adb devices" lists serial in the state "device"; with no
    // serial (absent or empty), when it lists any phone in that state. False on any failure.
    bool isAdbDeviceConnected(const std::optional<QString>& serial) const;

    // The reading of the probe on the output of "adb devices".
    static bool devicesOutputListsDevice(QStringView output, const std::optional<QString>& serial);

    // The probe blocks its caller, so it runs off the GUI thread: in the device manager's rescan task,
    // for each recognised phone on every device-list refresh, and in its detail tasks. The tool gets a
    // bounded wait, enough for the adb server to start on first use, so that a refresh never hangs.
    static constexpr std::chrono::milliseconds probeTimeLimit { 10000 };

private:
    std::optional<QStringList> m_candidates;
};
