/*
 * Declares the object property enum with its raw codes, the table of all 12 cases that
 * mtpObjectPropertyFromRaw searches, and the conversions; each new case must also be added to the
 * table.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Object property codes; the client itself uses only objectFileName (renaming).
enum class MTPObjectProperty : std::uint16_t {
    storageID = 0xDC01,
    objectFormat = 0xDC02,
    protectionStatus = 0xDC03,
    objectSize = 0xDC04,
    associationType = 0xDC05,
    associationDesc = 0xDC06,
    objectFileName = 0xDC07,
    dateCreated = 0xDC08,
    dateModified = 0xDC09,
    // The codes skip 0xDC0A, so that raw value maps to no case.
    parentObject = 0xDC0B,
    persistentUniqueID = 0xDC41,
    name = 0xDC44,
};

// Every case in declaration order.
inline constexpr std::array<MTPObjectProperty, 12> allMTPObjectProperties {
    MTPObjectProperty::storageID,
    MTPObjectProperty::objectFormat,
    MTPObjectProperty::protectionStatus,
    MTPObjectProperty::objectSize,
    MTPObjectProperty::associationType,
    MTPObjectProperty::associationDesc,
    MTPObjectProperty::objectFileName,
    MTPObjectProperty::dateCreated,
    MTPObjectProperty::dateModified,
    MTPObjectProperty::parentObject,
    MTPObjectProperty::persistentUniqueID,
    MTPObjectProperty::name,
};

// The underlying type is uint16_t, so the cast keeps the code unchanged, and constexpr lets it run
// in constant expressions.
constexpr std::uint16_t rawValue(MTPObjectProperty value)
{
    return static_cast<std::uint16_t>(value);
}
std::optional<MTPObjectProperty> mtpObjectPropertyFromRaw(std::uint16_t raw);
// The case's own name, e.g. "objectFormat".
std::string_view caseName(MTPObjectProperty value);
