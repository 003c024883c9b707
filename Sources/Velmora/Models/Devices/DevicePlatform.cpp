/*
 * Maps each device platform to the text stored for it and back, and picks its symbol image.
 * Parsing compares the input with every platform's raw value, so the two directions stay in step.
 */
#include "DevicePlatform.h"

QString rawValue(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::iOS:
        return QStringLiteral("iOS");
    case DevicePlatform::android:
        return QStringLiteral("Android");
    }
    Q_UNREACHABLE();
}

std::optional<DevicePlatform> devicePlatformFromRaw(const QString& raw)
{
    for (DevicePlatform platform : allDevicePlatforms) {
        if (rawValue(platform) == raw)
            return platform;
    }
    return std::nullopt;
}

QString systemImage(DevicePlatform platform)
{
    // Any platform other than iOS gets the generic phone symbol.
    return platform == DevicePlatform::iOS ? QStringLiteral("iphone.gen3") : QStringLiteral("smartphone");
}
