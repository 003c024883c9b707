/*
 * Maps raw container type values to the enum and names each case.
 */
#include "MTPContainerType.h"

std::optional<MTPContainerType> mtpContainerTypeFromRaw(std::uint16_t raw)
{
    // Cases run 0 to 4 without gaps, so one bound suffices: raw 4 is event, raw 5 is nothing.
    if (raw <= rawValue(MTPContainerType::event)) return static_cast<MTPContainerType>(raw);
    return std::nullopt;
}

std::string_view caseName(MTPContainerType type)
{
    switch (type) {
    case MTPContainerType::undefined:
        return "undefined";
    case MTPContainerType::command:
        return "command";
    case MTPContainerType::data:
        return "data";
    case MTPContainerType::response:
        return "response";
    case MTPContainerType::event:
        return "event";
    }
    return "undefined";
}
