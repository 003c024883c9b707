#pragma once

#include "MTPObjectFormat.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// One object (file or folder) of the phone: the ObjectInfo dataset plus the object's handle.
struct MTPObjectInfo {
    // The object handle; the record's identity. Not part of the wire dataset.
    std::uint32_t id;
    std::uint32_t storageID;
    MTPObjectFormat objectFormat;
    std::uint16_t protectionStatus;
    // The dataset's 32-bit size: 0xFFFFFFFF for objects of 4 GiB or more.
    std::uint32_t compressedSize;
    // The full size when known from elsewhere; the dataset has no room for it.
    std::optional<std::uint64_t> true64BitSize;
    std::uint16_t thumbFormat;
    std::uint32_t thumbCompressedSize;
    std::uint32_t thumbPixWidth;
    std::uint32_t thumbPixHeight;
    std::uint32_t imagePixWidth;
    std::uint32_t imagePixHeight;
    std::uint32_t imageBitDepth;
    // Handle of the containing folder.
    std::uint32_t parentObject;
    // PTP association type; 1 is a generic folder.
    std::uint16_t associationType;
    std::uint32_t associationDesc;
    std::uint32_t sequenceNumber;
    std::string filename;
    std::optional<std::chrono::system_clock::time_point> dateCreated;
    std::optional<std::chrono::system_clock::time_point> dateModified;
    std::string keywords;

    // The format alone decides: phones do not fill the association type consistently.
    bool isDirectory() const { return objectFormat == MTPObjectFormat::associationFolder; }
    std::uint64_t effectiveSize() const { return true64BitSize.value_or(compressedSize); }

    bool operator==(const MTPObjectInfo&) const = default;
};
