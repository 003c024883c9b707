/*
 * Maps a raw 32-bit sync id to ADBSyncCommand through a switch over the enum's twelve listed ids,
 * returning nothing for any other value.
 */
#include "ADBSyncCommand.h"

std::optional<ADBSyncCommand> adbSyncCommandFromRaw(uint32_t raw)
{
    switch (static_cast<ADBSyncCommand>(raw)) {
    case ADBSyncCommand::list:
    case ADBSyncCommand::dent:
    case ADBSyncCommand::stat:
    case ADBSyncCommand::lst2:
    case ADBSyncCommand::sta2:
    case ADBSyncCommand::send:
    case ADBSyncCommand::recv:
    case ADBSyncCommand::data:
    case ADBSyncCommand::done:
    case ADBSyncCommand::okay:
    case ADBSyncCommand::fail:
    case ADBSyncCommand::quit:
        return static_cast<ADBSyncCommand>(raw);
    }
    return std::nullopt;
}
