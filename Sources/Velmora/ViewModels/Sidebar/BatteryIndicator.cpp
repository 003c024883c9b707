/*
 * Levels at or below lowLevelLimit show a red battery.25: 20 gives red "20%", while 21 gives green
 * battery.100 and "21%".
 */
#include "BatteryIndicator.h"

std::optional<BatteryIndicator> BatteryIndicator::forLevel(std::optional<int> level)
{
    if (!level)
        return std::nullopt;
    const bool low = *level <= lowLevelLimit;
    return BatteryIndicator {
        low ? QStringLiteral("battery.25") : QStringLiteral("battery.100"),
        low ? SemanticColor::red : SemanticColor::green,
        QString::number(*level) + QLatin1Char('%'),
    };
}
