/*
 * Derives a storage card from a volume: the SD flag picks the symbol, the badge and the folder a
 * click opens, and the usage ratio picks the bar colour.
 */
#include "StorageCardModel.h"

StorageCardModel StorageCardModel::make(const StorageVolume& volume)
{
    StorageCardModel card;
    card.name = volume.name;
    card.symbol = volume.isSDCard ? QStringLiteral("sdcard.fill") : QStringLiteral("internaldrive.fill");
    card.badge = volume.isSDCard ? QStringLiteral("SD Card") : QStringLiteral("Internal");
    card.usageRatio = volume.usageRatio();
    card.fillColor = fillColorForRatio(card.usageRatio);
    card.capacityText = volume.formattedCapacity();
    card.path = volume.isSDCard ? sdCardPath : internalStoragePath;
    return card;
}

SemanticColor StorageCardModel::fillColorForRatio(double ratio)
{
    // Both thresholds are strict: a ratio of exactly 0.9 is orange and exactly 0.75 stays accent.
    if (ratio > criticalRatio)
        return SemanticColor::red;
    if (ratio > warningRatio)
        return SemanticColor::orange;
    return SemanticColor::accent;
}
