#pragma once

#include "USBDeviceHandle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The few USB operations the MTP transport needs, so that it can run on libusb or on a scripted device
// in tests. Statuses are libusb's codes: 0 for success, a negative LIBUSB_ERROR_* value otherwise.
class USBBackend {
public:
    struct EndpointDescription {
        // Bit 7 set for an IN endpoint.
        std::uint8_t address;
        // bmAttributes; the low two bits are the transfer type (2: bulk).
        std::uint8_t attributes;
        std::uint16_t maxPacketSize;

        bool operator==(const EndpointDescription&) const = default;
    };

    // One alternate setting of one interface of the active configuration.
    struct InterfaceDescription {
        std::uint8_t number;
        std::uint8_t alternateSetting;
        std::uint8_t interfaceClass;
        std::uint8_t interfaceSubClass;
        std::uint8_t interfaceProtocol;
        std::vector<EndpointDescription> endpoints;
        // The interface's string descriptor ("MTP", "ADB Interface"); nothing when it has none or it
        // could not be read without opening the device.
        std::optional<std::string> name;

        bool operator==(const InterfaceDescription&) const = default;
    };

    struct DeviceDescription {
        std::uint16_t vendorID;
        std::uint16_t productID;
        // Where the device sits on the bus; what open() finds it by.
        std::uint8_t busNumber;
        std::uint8_t deviceAddress;
        // Every alternate setting of every interface, in descriptor order.
        std::vector<InterfaceDescription> interfaces;
        // The hub ports from the bus's root to the device; with busNumber its location.
        std::vector<std::uint8_t> portNumbers;

        bool operator==(const DeviceDescription&) const = default;
    };

    struct DeviceList {
        int status;
        std::vector<DeviceDescription> devices;
    };

    struct OpenResult {
        int status;
        // Set exactly when status is 0.
        std::unique_ptr<USBDeviceHandle> handle;
    };

    virtual ~USBBackend() = default;

    // The attached devices, in the bus's enumeration order; reading them opens none.
    virtual DeviceList listDevices() = 0;
    virtual OpenResult open(const DeviceDescription& device) = 0;

    // A status as the user reads it, e.g. "Operation timed out (LIBUSB_ERROR_TIMEOUT)".
    static std::string describeStatus(int status);
};
