/*
 * Builds one sidebar row from a DeviceInfo. It takes the symbol from the platform, and the
 * subtitle from the maker (or the platform name when it is unknown) and the link. The battery
 * comes from the level, and storage figures appear only when the device gives a summary.
 */
#include "DeviceRowModel.h"

#include <algorithm>

DeviceRowModel DeviceRowModel::make(const DeviceInfo& device)
{
    const bool isIOS = device.platform == DevicePlatform::iOS;
    DeviceRowModel row;
    row.platformSymbol = isIOS ? QStringLiteral("iphone.gen3") : QStringLiteral("smartphone");
    row.name = device.shownName();
    const QString maker
        = device.manufacturer.value_or(isIOS ? QStringLiteral("iOS") : QStringLiteral("Android"));
    const QString link
        = device.connectionType == ConnectionType::network ? QStringLiteral("Wi-Fi") : QStringLiteral("USB");
    row.subtitle = maker + QStringLiteral(" \u2022 ") + link;
    row.battery = BatteryIndicator::forLevel(device.batteryLevel);
    row.isDataAccessible = device.isDataAccessible();
    row.storageSummary = device.formattedStorageSummary();
    if (row.storageSummary) {
        row.showsStorageInfoButton = isIOS;
        // Free is clamped to total, so a free figure of 600 against a total of 500 gives used 0,
        // not a negative bar.
        if (device.freeStorageBytes && device.totalStorageBytes && *device.totalStorageBytes >= 1) {
            const qint64 total = *device.totalStorageBytes;
            const qint64 used = total - std::min(total, *device.freeStorageBytes);
            row.usage = Usage { double(used), double(total) };
        }
    }
    return row;
}
