/*
 * Gives GoogleTest a PrintTo for DeviceInfo, used when an assertion on one fails. It writes every
 * field on one line, and an absent optional shows as none, so it can't be mistaken for an empty
 * text or a zero.
 */
#pragma once

#include "Models/Devices/DeviceInfo.h"

#include <ostream>

// Readable GoogleTest failure messages for device records.
inline void PrintTo(const DeviceInfo& device, std::ostream* out)
{
    // Present texts are quoted, so an empty name prints "" while a missing one prints none.
    const auto text = [](const std::optional<QString>& value) {
        return value ? '"' + value->toStdString() + '"' : std::string("none");
    };
    // Generic, so it serves each optional number field; a battery level of 80 prints 80.
    const auto number
        = [](const auto& value) { return value ? std::to_string(*value) : std::string("none"); };
    *out << '{' << device.udid.toStdString() << ' ' << rawValue(device.platform).toStdString() << " handle "
         << device.handle << " vid " << device.vendorId << " pid " << device.productId << " \""
         << rawValue(device.protocolMode).toStdString() << "\" name " << text(device.deviceName) << " maker "
         << text(device.manufacturer) << " serial " << text(device.serialNumber) << " battery "
         << number(device.batteryLevel) << " free " << number(device.freeStorageBytes) << " total "
         << number(device.totalStorageBytes) << (device.isLocked ? " locked" : "") << " volumes [";
    // Each volume prints as id:free/total, for example " a:100/200".
    for (const StorageVolume& volume : device.volumes)
        *out << ' ' << volume.id.toStdString() << ':' << volume.freeBytes << '/' << volume.totalBytes;
    *out << " ]}";
}
