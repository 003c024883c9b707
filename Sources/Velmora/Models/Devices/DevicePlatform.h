#pragma once

#include <QString>

#include <array>
#include <optional>

enum class DevicePlatform { iOS, android };

inline constexpr std::array<DevicePlatform, 2> allDevicePlatforms { DevicePlatform::iOS, DevicePlatform::android };

QString rawValue(DevicePlatform platform);
std::optional<DevicePlatform> devicePlatformFromRaw(const QString& raw);
// Symbol image shown next to a device of this platform.
QString systemImage(DevicePlatform platform);
