#pragma once

#include "Models/Devices/ConnectionType.h"
#include "Models/Devices/DevicePlatform.h"
#include "Models/Devices/ProtocolMode.h"
#include "Models/Devices/StorageVolume.h"

#include <QList>
#include <QString>

#include <optional>

// One attached device as the device manager publishes it.
struct DeviceInfo {
    // The UDID of an iOS device; for an Android phone the identifier chosen by the device scan.
    QString udid;
    DevicePlatform platform = DevicePlatform::iOS;
    quint32 handle = 0; // usbmuxd device handle; 0 for Android phones
    quint32 productId = 0;
    quint32 vendorId = 0; // 0 for iOS devices
    ConnectionType connectionType = ConnectionType::usb;
    ProtocolMode protocolMode = ProtocolMode::afc;
    std::optional<QString> deviceName;
    std::optional<QString> manufacturer;
    std::optional<QString> serialNumber;
    // Where an Android phone is plugged in, as the kernel names the USB socket ("1-2.4"); absent for iOS
    // devices and where the scan could not tell. It tells two phones of the same model apart.
    std::optional<QString> usbLocation;
    std::optional<int> batteryLevel; // percent
    bool isLocked = false;
    std::optional<qint64> freeStorageBytes;
    std::optional<qint64> totalStorageBytes;
    QList<StorageVolume> volumes; // in the order the device service reported them

    // "<udid>-<handle>": the key of device lists.
    QString id() const;
    // What tells this attached device from every other one: the udid with where it is plugged in
    // ("<udid>@<usbLocation>"), or the udid alone when the location is unknown. Two phones that report one
    // serial number (cheap ones all report 0123456789ABCDEF) share their udid, never their USB socket.
    QString attachedDeviceKey() const;
    bool isDataAccessible() const;
    // "<free> free of <total>" for the sidebar, absent when the figures are unknown.
    std::optional<QString> formattedStorageSummary() const;
    // The name the sidebar and the window titles show: the device's own, else "iOS Device" or "Android
    // Device" while it has none. A device may answer with an empty name: it has none to show either.
    QString shownName() const;
    // The device's own name, absent when it has none or answered with a blank one.
    std::optional<QString> givenName() const;

    bool operator==(const DeviceInfo&) const = default;
};

size_t qHash(const DeviceInfo& device, size_t seed = 0);
