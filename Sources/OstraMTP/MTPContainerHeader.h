#pragma once

#include "MTPContainerType.h"

#include <cstdint>

// The fixed 12-byte start of every MTP container.
struct MTPContainerHeader {
    // Encoded length of the header itself.
    static constexpr std::uint32_t size = 12;
    // A length field with this value marks a data container whose end is the end of its transfer: MTP's
    // way of carrying objects of 4 GiB or more.
    static constexpr std::uint32_t unknownLength = 0xFFFFFFFF;

    // Bytes of the whole container, header included.
    std::uint32_t length;
    MTPContainerType type;
    // Operation code (command, data), response code (response) or event code (event).
    std::uint16_t code;
    std::uint32_t transactionID;

    bool operator==(const MTPContainerHeader&) const = default;
};
