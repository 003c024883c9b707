/*
 * Maps raw event codes to the enum by searching the table of cases, and names each case, following
 * the header's list of fifteen codes.
 */
#include "MTPEventCode.h"

std::optional<MTPEventCode> mtpEventCodeFromRaw(std::uint16_t raw)
{
    // Only codes listed in allMTPEventCodes match: raw 0x400F, past unreportStatus, yields
    // nothing, and a case left out of that table would never be found.
    for (MTPEventCode value : allMTPEventCodes) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

std::string_view caseName(MTPEventCode value)
{
    switch (value) {
    case MTPEventCode::undefined:
        return "undefined";
    case MTPEventCode::cancelTransaction:
        return "cancelTransaction";
    case MTPEventCode::objectAdded:
        return "objectAdded";
    case MTPEventCode::objectRemoved:
        return "objectRemoved";
    case MTPEventCode::storeAdded:
        return "storeAdded";
    case MTPEventCode::storeRemoved:
        return "storeRemoved";
    case MTPEventCode::devicePropChanged:
        return "devicePropChanged";
    case MTPEventCode::objectInfoChanged:
        return "objectInfoChanged";
    case MTPEventCode::deviceInfoChanged:
        return "deviceInfoChanged";
    case MTPEventCode::requestObjectTransfer:
        return "requestObjectTransfer";
    case MTPEventCode::storeFull:
        return "storeFull";
    case MTPEventCode::deviceReset:
        return "deviceReset";
    case MTPEventCode::storageInfoChanged:
        return "storageInfoChanged";
    case MTPEventCode::captureComplete:
        return "captureComplete";
    case MTPEventCode::unreportStatus:
        return "unreportStatus";
    }
    // Reached only for a value outside the declared cases, such as one cast from an unlisted raw
    // code; it yields an empty view.
    return {};
}
