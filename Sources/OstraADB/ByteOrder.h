#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Little-endian helpers shared by the message and sync codecs. Callers check the bounds first; these
// never look past offset + 4.
namespace OstraADBInternal {

inline uint32_t readUInt32LE(std::span<const uint8_t> bytes, std::size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8)
        | (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline void appendUInt32LE(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 24));
}

} // namespace OstraADBInternal
