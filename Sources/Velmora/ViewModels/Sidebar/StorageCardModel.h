#pragma once

#include "Models/Devices/StorageVolume.h"
#include "ViewModels/Components/SemanticColor.h"

#include <QString>

// What the card of one storage volume of an Android phone shows, and where a click on it leads.
struct StorageCardModel {
    // Above these ratios the bar warns: orange, then red.
    static constexpr double warningRatio = 0.75;
    static constexpr double criticalRatio = 0.9;

    static inline const QString internalStoragePath = QStringLiteral("/sdcard");
    static inline const QString sdCardPath = QStringLiteral("/storage/sdcard");

    QString name; // from the phone, plain text
    QString symbol; // "sdcard.fill" or "internaldrive.fill"
    QString badge; // "SD Card" or "Internal"
    double usageRatio = 0;
    SemanticColor fillColor = SemanticColor::accent;
    QString capacityText; // "<free> free of <total>"
    QString path; // the folder a click opens

    static StorageCardModel make(const StorageVolume& volume);
    static SemanticColor fillColorForRatio(double ratio);

    bool operator==(const StorageCardModel&) const = default;
};
