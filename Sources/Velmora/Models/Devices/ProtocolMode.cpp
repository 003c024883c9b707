/*
 * Converts protocol modes to the text that is both stored and shown, and back. Parsing tries every
 * mode in allProtocolModes and needs the whole string to match exactly, case included.
 */
#include "ProtocolMode.h"

QString rawValue(ProtocolMode mode)
{
    switch (mode) {
    case ProtocolMode::afc:
        return QStringLiteral("iOS File Transfer");
    case ProtocolMode::mtp:
        return QStringLiteral("Standard MTP");
    case ProtocolMode::adbTurbo:
        return QStringLiteral("Turbo Mode (ADB)");
    }
    Q_UNREACHABLE();
}

std::optional<ProtocolMode> protocolModeFromRaw(const QString& raw)
{
    for (ProtocolMode mode : allProtocolModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}
