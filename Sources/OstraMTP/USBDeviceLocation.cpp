/*
 * Parses and writes kernel device names of the form bus-port.port; fromKernelName accepts the bus
 * and each port only as whole numbers from 1 to 255, at most seven ports, and kernelName turns a
 * location back into that text.
 */
#include "USBDeviceLocation.h"

#include <charconv>

namespace {

constexpr std::size_t maxPortDepth = 7;

// The whole text must be one number in [minimum, 255]: "", "0", "256" or "2:1" give nothing.
std::optional<std::uint8_t> number(std::string_view text, unsigned minimum)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum
        || value > 255)
        return std::nullopt;
    return std::uint8_t(value);
}

} // namespace

std::optional<USBDeviceLocation> USBDeviceLocation::fromKernelName(std::string_view name)
{
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::uint8_t> bus = number(name.substr(0, dash), 1);
    if (!bus)
        return std::nullopt;
    USBDeviceLocation location { *bus, {} };
    std::string_view ports = name.substr(dash + 1);
    // Each pass takes the text up to the next dot; e.g. "2.4" yields 2 and then 4, while an empty
    // part as in "1-" or "1-2..3" fails the whole name.
    while (true) {
        const std::size_t dot = ports.find('.');
        const std::optional<std::uint8_t> port = number(ports.substr(0, dot), 1);
        // With seven ports already held, an eighth fails instead of being added.
        if (!port || location.portNumbers.size() == maxPortDepth)
            return std::nullopt;
        location.portNumbers.push_back(*port);
        if (dot == std::string_view::npos)
            return location;
        ports.remove_prefix(dot + 1);
    }
}

std::string USBDeviceLocation::kernelName() const
{
    std::string name = std::to_string(busNumber) + "-";
    for (std::size_t i = 0; i < portNumbers.size(); ++i)
        name += (i == 0 ? "" : ".") + std::to_string(portNumbers[i]);
    return name;
}
