#pragma once

#include <cstdint>
#include <optional>

// Sync record ids: the four ASCII characters read as a little-endian integer.
enum class ADBSyncCommand : uint32_t {
    list = 0x5453494C,
    dent = 0x544E4544,
    stat = 0x54415453,
    lst2 = 0x3254534C,
    sta2 = 0x32415453,
    send = 0x444E4553,
    recv = 0x56434552,
    data = 0x41544144,
    done = 0x454E4F44,
    okay = 0x59414B4F,
    fail = 0x4C494146,
    quit = 0x54495551,
};

inline uint32_t rawValue(ADBSyncCommand command)
{
    return static_cast<uint32_t>(command);
}
std::optional<ADBSyncCommand> adbSyncCommandFromRaw(uint32_t raw);
