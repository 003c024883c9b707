#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Services/Devices/USBDeviceRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <usbmuxd.h>

class USBDeviceSource;

// Turns what is attached right now into device records: iOS devices from the usbmuxd daemon, Android
// phones recognised among the USB devices by fixed word and vendor tables. A scan fills only what the
// bus tells; names, storage, battery and volumes come later from the device manager's detail task.
// Nothing here throws: a failure gives an empty list or no record.
class DeviceScanner {
public:
    // Whether the adb tool lists a serial number in the state "device" (the Turbo Mode probe).
    using ADBProbe = std::function<bool(const QString& serial)>;

    DeviceScanner(std::shared_ptr<USBDeviceSource> usbDevices, ADBProbe adbProbe);

    // One record per iOS device identifier, in no particular order.
    QList<DeviceInfo> scanIOSDevices() const;
    // One record per recognised phone, in the order of the USB device list.
    QList<DeviceInfo> scanAndroidDevices() const;
    // Absent when the device is not taken for an Android phone; asks the probe only for phones.
    std::optional<DeviceInfo> extractAndroidDevice(const USBDeviceRecord& device) const;

    // The records of a usbmuxd device list: a device reported both over the network and over USB
    // gives one record, as USB; otherwise the first report of an identifier wins.
    static QList<DeviceInfo> iosDevicesFromList(std::span<const usbmuxd_device_info_t> list);

    static const QStringList exclusionWords;
    static const QStringList nameWords;
    static const QStringList vendorWords;
    static bool isAndroidVendorId(quint32 vendorId);

private:
    std::shared_ptr<USBDeviceSource> m_usbDevices;
    ADBProbe m_adbProbe;
};
