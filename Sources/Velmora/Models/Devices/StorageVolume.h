#pragma once

#include <QHashFunctions>
#include <QString>

// One storage area of a device.
struct StorageVolume {
    QString id; // unique within its device
    QString name;
    quint64 totalBytes = 0;
    quint64 freeBytes = 0;
    bool isSDCard = false;

    quint64 usedBytes() const;
    double usageRatio() const;
    QString formattedFreeSpace() const;
    QString formattedCapacity() const;

    bool operator==(const StorageVolume&) const = default;
};

size_t qHash(const StorageVolume& volume, size_t seed = 0);
