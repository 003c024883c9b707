/*
 * Declares the MTP event codes with their raw values, a table of every case, and the conversions
 * between cases, raw values and names.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Event codes; the library receives no events, so this table is vocabulary only.
enum class MTPEventCode : std::uint16_t {
    // The codes start at 0x4000 and run without gaps up to 0x400E.
    undefined = 0x4000,
    cancelTransaction = 0x4001,
    objectAdded = 0x4002,
    objectRemoved = 0x4003,
    storeAdded = 0x4004,
    storeRemoved = 0x4005,
    devicePropChanged = 0x4006,
    objectInfoChanged = 0x4007,
    deviceInfoChanged = 0x4008,
    requestObjectTransfer = 0x4009,
    storeFull = 0x400A,
    deviceReset = 0x400B,
    storageInfoChanged = 0x400C,
    captureComplete = 0x400D,
    unreportStatus = 0x400E,
};

// Every case in declaration order.
inline constexpr std::array<MTPEventCode, 15> allMTPEventCodes {
    MTPEventCode::undefined,
    MTPEventCode::cancelTransaction,
    MTPEventCode::objectAdded,
    MTPEventCode::objectRemoved,
    MTPEventCode::storeAdded,
    MTPEventCode::storeRemoved,
    MTPEventCode::devicePropChanged,
    MTPEventCode::objectInfoChanged,
    MTPEventCode::deviceInfoChanged,
    MTPEventCode::requestObjectTransfer,
    MTPEventCode::storeFull,
    MTPEventCode::deviceReset,
    MTPEventCode::storageInfoChanged,
    MTPEventCode::captureComplete,
    MTPEventCode::unreportStatus,
};

// Being constexpr, it can serve wherever a constant expression is needed.
constexpr std::uint16_t rawValue(MTPEventCode value)
{
    return static_cast<std::uint16_t>(value);
}
// Searches allMTPEventCodes, so that table's size, 15, must grow with every case added to the
// enum.
std::optional<MTPEventCode> mtpEventCodeFromRaw(std::uint16_t raw);
// The case's own name, e.g. "cancelTransaction".
std::string_view caseName(MTPEventCode value);
