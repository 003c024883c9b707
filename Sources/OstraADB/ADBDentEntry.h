#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// One directory entry of a sync listing, identified by its name.
struct ADBDentEntry {
    uint32_t mode;
    uint32_t size;
    uint32_t mtime; // seconds since 1970
    std::string name;

    const std::string& id() const { return name; }
    bool isDirectory() const { return (mode & 0xF000u) == 0x4000u; }
    std::chrono::system_clock::time_point modifiedDate() const;

    bool operator==(const ADBDentEntry&) const = default;
};
