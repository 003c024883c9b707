#pragma once

#include "MTPContainerHeader.h"

#include <cstdint>
#include <vector>

// One received or built MTP container: its header and the bytes after the 12 header bytes.
struct MTPPacket {
    MTPContainerHeader header;
    std::vector<std::uint8_t> payload;

    bool operator==(const MTPPacket&) const = default;
};
