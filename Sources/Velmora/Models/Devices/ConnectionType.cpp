/*
 * Maps usbmuxd's numbers 1 and 2 to cases; any other number gives nullopt.
 */
#include "ConnectionType.h"

std::optional<ConnectionType> connectionTypeFromRaw(quint32 raw)
{
    switch (raw) {
    case 1:
        return ConnectionType::usb;
    case 2:
        return ConnectionType::network;
    default:
        return std::nullopt;
    }
}
