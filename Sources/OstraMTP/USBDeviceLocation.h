#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a device is plugged in: its bus and the chain of hub ports from the bus's root to it. Unlike the
// device address, which changes every time the device is plugged in, the location names the socket, so
// two phones of the same model are told apart by it.
struct USBDeviceLocation {
    std::uint8_t busNumber = 0;
    // At most seven ports deep, as USB allows.
    std::vector<std::uint8_t> portNumbers;

    // From the kernel's name of the device, "<bus>-<port>.<port>..." ("1-2.4"); nothing for other text
    // (a root hub's "usb1", a name with an interface part "1-2:1.0", numbers out of range).
    static std::optional<USBDeviceLocation> fromKernelName(std::string_view name);
    std::string kernelName() const;

    bool operator==(const USBDeviceLocation&) const = default;
};
