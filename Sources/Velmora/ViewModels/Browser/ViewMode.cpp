/*
 * Maps each view mode to its string and back; the reverse scans allViewModes with an exact
 * comparison, so an unknown or differently cased string gives absent.
 */
#include "ViewMode.h"

QString rawValue(ViewMode mode)
{
    switch (mode) {
    case ViewMode::list:
        return QStringLiteral("list");
    case ViewMode::grid:
        return QStringLiteral("grid");
    }
    Q_UNREACHABLE();
}

std::optional<ViewMode> viewModeFromRaw(const QString& raw)
{
    for (ViewMode mode : allViewModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}
