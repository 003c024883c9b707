#pragma once

#include <QString>

#include <array>
#include <optional>

// How a device is reached; the raw value is also the text shown to the user.
enum class ProtocolMode { afc, mtp, adbTurbo };

inline constexpr std::array<ProtocolMode, 3> allProtocolModes { ProtocolMode::afc, ProtocolMode::mtp,
    ProtocolMode::adbTurbo };

QString rawValue(ProtocolMode mode);
std::optional<ProtocolMode> protocolModeFromRaw(const QString& raw);
