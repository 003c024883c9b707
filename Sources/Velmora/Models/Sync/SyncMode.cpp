/*
 * Converts sync modes to the text stored with a pair and back. Matching is exact, so "To
 * Computer", a shown text, parses to nothing.
 */
#include "SyncMode.h"

QString rawValue(SyncMode mode)
{
    switch (mode) {
    case SyncMode::biDirectional:
        return QStringLiteral("Bi-directional");
    case SyncMode::toiPhone:
        return QStringLiteral("To iPhone");
    case SyncMode::toMac:
        return QStringLiteral("To Mac");
    }
    Q_UNREACHABLE();
}

std::optional<SyncMode> syncModeFromRaw(const QString& raw)
{
    for (SyncMode mode : allSyncModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}
