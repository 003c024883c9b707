/*
 * Converts raw object property codes to MTPObjectProperty cases by scanning
 * allMTPObjectProperties, and gives each case its name.
 */
#include "MTPObjectProperty.h"

// First match among the 12 cases; a code outside them, e.g. 0xDC0A, gives nullopt.
std::optional<MTPObjectProperty> mtpObjectPropertyFromRaw(std::uint16_t raw)
{
    for (MTPObjectProperty value : allMTPObjectProperties) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

std::string_view caseName(MTPObjectProperty value)
{
    switch (value) {
    case MTPObjectProperty::storageID:
        return "storageID";
    case MTPObjectProperty::objectFormat:
        return "objectFormat";
    case MTPObjectProperty::protectionStatus:
        return "protectionStatus";
    case MTPObjectProperty::objectSize:
        return "objectSize";
    case MTPObjectProperty::associationType:
        return "associationType";
    case MTPObjectProperty::associationDesc:
        return "associationDesc";
    case MTPObjectProperty::objectFileName:
        return "objectFileName";
    case MTPObjectProperty::dateCreated:
        return "dateCreated";
    case MTPObjectProperty::dateModified:
        return "dateModified";
    case MTPObjectProperty::parentObject:
        return "parentObject";
    case MTPObjectProperty::persistentUniqueID:
        return "persistentUniqueID";
    case MTPObjectProperty::name:
        return "name";
    }
    // Only a value cast from an undeclared raw code reaches here; it yields an empty view.
    return {};
}
