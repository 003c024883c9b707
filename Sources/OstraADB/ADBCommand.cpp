/*
 * Maps a raw 32-bit command word from the wire to an ADBCommand, giving nullopt for any value that
 * is not one of the seven listed commands.
 */
#include "ADBCommand.h"

std::optional<ADBCommand> adbCommandFromRaw(uint32_t raw)
{
    // Casting an arbitrary value is defined because the enum has a fixed underlying type.
    switch (static_cast<ADBCommand>(raw)) {
    case ADBCommand::cnxn:
    case ADBCommand::auth:
    case ADBCommand::open:
    case ADBCommand::okay:
    case ADBCommand::clse:
    case ADBCommand::wrte:
    case ADBCommand::stls:
        return static_cast<ADBCommand>(raw);
    }
    return std::nullopt;
}
