#pragma once

#include <cstdint>
#include <optional>

// Message commands: the four ASCII characters read as a little-endian integer.
enum class ADBCommand : uint32_t {
    cnxn = 0x4E584E43,
    auth = 0x48545541,
    open = 0x4E45504F,
    okay = 0x59414B4F,
    clse = 0x45534C43,
    wrte = 0x45545257,
    stls = 0x534C5453,
};

inline uint32_t rawValue(ADBCommand command)
{
    return static_cast<uint32_t>(command);
}
std::optional<ADBCommand> adbCommandFromRaw(uint32_t raw);
