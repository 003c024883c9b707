/*
 * Derives used space and the usage fraction from capacity and free space, clamping inconsistent
 * reports to zero.
 */
#include "MTPStorageInfo.h"

std::uint64_t MTPStorageInfo::usedSpaceInBytes() const
{
    return freeSpaceInBytes > maxCapacity ? 0 : maxCapacity - freeSpaceInBytes;
}

double MTPStorageInfo::usagePercentage() const
{
    if (maxCapacity == 0) return 0;
    return double(usedSpaceInBytes()) / double(maxCapacity);
}
