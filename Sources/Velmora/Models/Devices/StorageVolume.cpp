/*
 * Derives usage figures and display texts for one storage volume from its total and free byte
 * counts.
 */
#include "StorageVolume.h"

#include "Platform/ByteCountFormat.h"

quint64 StorageVolume::usedBytes() const
{
    // A free count above the total gives 0 used instead of wrapping the unsigned subtraction.
    return freeBytes > totalBytes ? 0 : totalBytes - freeBytes;
}

double StorageVolume::usageRatio() const
{
    // A volume with no capacity reads as 0.0 instead of dividing by zero.
    if (totalBytes == 0)
        return 0.0;
    return double(usedBytes()) / double(totalBytes);
}

QString StorageVolume::formattedFreeSpace() const
{
    return formatByteCount(qint64(freeBytes)) + QStringLiteral(" free");
}

QString StorageVolume::formattedCapacity() const
{
    return formattedFreeSpace() + QStringLiteral(" of ") + formatByteCount(qint64(totalBytes));
}

size_t qHash(const StorageVolume& volume, size_t seed)
{
    return qHashMulti(seed, volume.id, volume.name, volume.totalBytes, volume.freeBytes, volume.isSDCard);
}
