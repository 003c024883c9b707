#pragma once

#include <cstdint>
#include <string>

// One storage of the phone: the StorageInfo dataset plus the storage's identifier.
struct MTPStorageInfo {
    // Storage identifier; also the record's identity.
    std::uint32_t id;
    // PTP storage type: 1 fixed ROM, 2 removable ROM, 3 fixed RAM, 4 removable RAM.
    std::uint16_t storageType;
    std::uint16_t fileSystemType;
    std::uint16_t accessCapability;
    std::uint64_t maxCapacity;
    std::uint64_t freeSpaceInBytes;
    std::uint32_t freeSpaceInObjects;
    std::string storageDescription;
    std::string volumeIdentifier;

    // Only removable RAM counts: a removable ROM (type 2) is not a card the user writes to.
    bool isRemovable() const { return storageType == 4; }
    // Total minus free; 0 when the phone reports more free space than capacity.
    std::uint64_t usedSpaceInBytes() const;
    // Used over total as a fraction from 0 to 1; 0 for a storage of no capacity.
    double usagePercentage() const;

    bool operator==(const MTPStorageInfo&) const = default;
};
