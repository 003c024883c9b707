#pragma once

#include <cstdint>

// The device's answer to a STAT request; mode 0 means the path does not exist.
struct ADBStatResult {
    uint32_t mode;
    uint32_t size;
    uint32_t mtime;

    bool exists() const { return mode != 0; }
    bool isDirectory() const { return (mode & 0xF000u) == 0x4000u; }

    bool operator==(const ADBStatResult&) const = default;
};
