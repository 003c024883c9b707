#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the USB device list tells about one attached device, before anything decides what it is.
// A string is absent when the device has none (or it could not be read); present but empty when the
// device reports an empty one.
struct USBDeviceRecord {
    // The system's name for the device's entry: the kernel's name in sysfs, "<bus>-<port>.<port>...".
    std::optional<QString> entryName;
    quint32 vendorId = 0;
    quint32 productId = 0;
    std::optional<QString> manufacturer;
    std::optional<QString> product;
    std::optional<QString> serialNumber;

    bool operator==(const USBDeviceRecord&) const = default;
};
