#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The container type field of every MTP container.
enum class MTPContainerType : std::uint16_t {
    undefined = 0x0000,
    command = 0x0001,
    data = 0x0002,
    response = 0x0003,
    event = 0x0004,
};

constexpr std::uint16_t rawValue(MTPContainerType type)
{
    return static_cast<std::uint16_t>(type);
}
std::optional<MTPContainerType> mtpContainerTypeFromRaw(std::uint16_t raw);
// The case's own name, e.g. "response".
std::string_view caseName(MTPContainerType type);
