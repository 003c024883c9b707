/*
 * Derives the keys, names and storage text the interface shows from a DeviceInfo's raw fields. It
 * also hashes every field that == compares, passing the optional ones through hashOptional.
 */
#include "DeviceInfo.h"

#include "Platform/ByteCountFormat.h"

#include <algorithm>

namespace {

template <typename T>
size_t hashOptional(size_t seed, const std::optional<T>& value)
{
    // Mixing in has_value first means an absent value also changes the seed, as a case of its own.
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

QString DeviceInfo::id() const
{
    // Example: udid "abc" with handle 7 gives "abc-7"; Android phones, with handle 0, end in "-0".
    return udid + QLatin1Char('-') + QString::number(handle);
}

QString DeviceInfo::attachedDeviceKey() const
{
    return usbLocation ? udid + QLatin1Char('@') + *usbLocation : udid;
}

bool DeviceInfo::isDataAccessible() const
{
    // A locked device is never accessible; an unlocked iOS device always is, and any other device
    // only with at least one volume.
    if (isLocked)
        return false;
    return platform == DevicePlatform::iOS || !volumes.isEmpty();
}

std::optional<QString> DeviceInfo::givenName() const
{
    // A name of only whitespace counts as none, but a kept name is returned untrimmed.
    if (deviceName && !deviceName->trimmed().isEmpty())
        return deviceName;
    return std::nullopt;
}

QString DeviceInfo::shownName() const
{
    if (const std::optional<QString> name = givenName())
        return *name;
    return platform == DevicePlatform::iOS ? QStringLiteral("iOS Device") : QStringLiteral("Android Device");
}

std::optional<QString> DeviceInfo::formattedStorageSummary() const
{
    qint64 free = 0;
    qint64 total = 0;
    // Android figures come from the first volume alone, and a zero total gives nothing; otherwise
    // both stored figures are needed and the total must be at least 1.
    if (platform == DevicePlatform::android && !volumes.isEmpty()) {
        total = qint64(volumes.first().totalBytes);
        free = qint64(volumes.first().freeBytes);
        if (total == 0)
            return std::nullopt;
    } else {
        if (!freeStorageBytes || !totalStorageBytes || *totalStorageBytes < 1)
            return std::nullopt;
        free = *freeStorageBytes;
        total = *totalStorageBytes;
    }
    // std::min keeps free from ever being shown above total.
    return formatByteCount(std::min(free, total)) + QStringLiteral(" free of ") + formatByteCount(total);
}

size_t qHash(const DeviceInfo& device, size_t seed)
{
    seed = qHashMulti(seed, device.udid, rawValue(device.platform), device.handle, device.productId,
        device.vendorId, rawValue(device.connectionType), rawValue(device.protocolMode));
    seed = hashOptional(seed, device.deviceName);
    seed = hashOptional(seed, device.manufacturer);
    seed = hashOptional(seed, device.serialNumber);
    seed = hashOptional(seed, device.usbLocation);
    seed = hashOptional(seed, device.batteryLevel);
    seed = qHashMulti(seed, device.isLocked);
    seed = hashOptional(seed, device.freeStorageBytes);
    seed = hashOptional(seed, device.totalStorageBytes);
    seed = qHashMulti(seed, device.volumes.size());
    for (const StorageVolume& volume : device.volumes)
        seed = qHash(volume, seed);
    return seed;
}
