#pragma once

#include "Models/Devices/StorageVolume.h"

#include <QStringView>

#include <optional>

// Reads the battery level and the storage figures out of what "dumpsys battery" and "df -k /sdcard" print
// on the phone. Pure; lines that do not fit are passed over.
namespace ADBDeviceDetailsParser {

// The first line of the form "level: <integer>" (blanks around it allowed); absent when none reads.
std::optional<int> batteryLevel(QStringView dumpsysOutput);

// The single "internal" volume made of the first line whose second and fourth columns (total and free, in
// KiB) read as non-negative integers; absent when no line does.
std::optional<StorageVolume> internalVolume(QStringView dfOutput);

} // namespace ADBDeviceDetailsParser
