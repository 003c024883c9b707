#pragma once

#include <QtGlobal>

#include <optional>

// The connection kinds that the usbmuxd daemon reports, with its numbers.
enum class ConnectionType : quint32 { usb = 1, network = 2 };

inline quint32 rawValue(ConnectionType type) { return static_cast<quint32>(type); }
std::optional<ConnectionType> connectionTypeFromRaw(quint32 raw);
