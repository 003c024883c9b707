#pragma once

#include "Services/Devices/USBDeviceSource.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

struct libusb_context;

// The USB device list of libusb. Identifiers come from the device descriptors, which libusb reads
// without opening the device; the strings come from sysfs, and only where sysfs lacks the device is
// the device opened to read its string descriptors.
class LibUSBDeviceSource : public USBDeviceSource {
public:
    static constexpr const char* defaultSysfsRoot = "/sys/bus/usb/devices";

    explicit LibUSBDeviceSource(QString sysfsRoot = QString::fromLatin1(defaultSysfsRoot));
    ~LibUSBDeviceSource() override;

    QList<USBDeviceRecord> attachedDevices() override;

    // The kernel's name of a device: "usb<bus>" for a root hub, else "<bus>-<port>.<port>...".
    static QString kernelName(uint8_t bus, std::span<const uint8_t> ports);
    // Fills the three strings from the device's sysfs folder (a missing attribute means the device has
    // no such string); false when the folder does not exist.
    static bool readSysfsStrings(const QString& deviceFolder, USBDeviceRecord& record);

private:
    struct ContextDeleter {
        void operator()(libusb_context* context) const;
    };

    std::mutex m_mutex;
    QString m_sysfsRoot;
    std::unique_ptr<libusb_context, ContextDeleter> m_context; // made on first use
    bool m_reportedStartFailure = false;
};
