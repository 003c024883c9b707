#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QString>

#include <optional>

// The battery group of a device row and of the mode banner: a full or low battery symbol, green or
// red, and the level as "<n>%".
struct BatteryIndicator {
    // Levels up to this one count as low.
    static constexpr int lowLevelLimit = 20;

    QString symbol; // "battery.100" or "battery.25"
    SemanticColor color = SemanticColor::green;
    QString text;

    // Nothing while the level is unknown.
    static std::optional<BatteryIndicator> forLevel(std::optional<int> level);

    bool operator==(const BatteryIndicator&) const = default;
};
