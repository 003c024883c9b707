#pragma once

#include <QString>

#include <array>
#include <optional>

// The direction in which a sync pair copies. The raw values are stored with the pair and stay as they
// are, also where the texts shown say "Computer".
enum class SyncMode {
    biDirectional, // "Bi-directional"
    toiPhone, // "To iPhone": from the computer to the device, whatever the device's platform
    toMac, // "To Mac": from the device to the computer
};

inline constexpr std::array<SyncMode, 3> allSyncModes { SyncMode::biDirectional, SyncMode::toiPhone,
    SyncMode::toMac };

QString rawValue(SyncMode mode);
std::optional<SyncMode> syncModeFromRaw(const QString& raw);
