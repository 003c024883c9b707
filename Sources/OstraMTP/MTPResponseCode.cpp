/*
 * Converts raw MTP response codes to the enumeration and gives each case its identifier as text.
 */
#include "MTPResponseCode.h"

// This is a linear search over allMTPResponseCodes: 0x2019 yields deviceBusy, while 0x2000, 0x2021
// or any vendor code yields nothing. A case that is in the enum but missing from that array is
// never returned.
std::optional<MTPResponseCode> mtpResponseCodeFromRaw(std::uint16_t raw)
{
    for (MTPResponseCode value : allMTPResponseCodes) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

// The returned views refer to string literals, so they stay valid for the whole program.
std::string_view caseName(MTPResponseCode value)
{
    // The switch names every enumerator and has no default. Compilers that warn on unhandled
    // enumerators can then flag a case added to the enum but not here.
    switch (value) {
    case MTPResponseCode::ok:
        return "ok";
    case MTPResponseCode::generalError:
        return "generalError";
    case MTPResponseCode::sessionNotOpen:
        return "sessionNotOpen";
    case MTPResponseCode::invalidTransactionID:
        return "invalidTransactionID";
    case MTPResponseCode::operationNotSupported:
        return "operationNotSupported";
    case MTPResponseCode::parameterNotSupported:
        return "parameterNotSupported";
    case MTPResponseCode::incompleteTransfer:
        return "incompleteTransfer";
    case MTPResponseCode::invalidStorageID:
        return "invalidStorageID";
    case MTPResponseCode::invalidObjectHandle:
        return "invalidObjectHandle";
    case MTPResponseCode::devicePropNotSupported:
        return "devicePropNotSupported";
    case MTPResponseCode::invalidObjectFormatCode:
        return "invalidObjectFormatCode";
    case MTPResponseCode::storeFull:
        return "storeFull";
    case MTPResponseCode::objectWriteProtected:
        return "objectWriteProtected";
    case MTPResponseCode::storeReadOnly:
        return "storeReadOnly";
    case MTPResponseCode::accessDenied:
        return "accessDenied";
    case MTPResponseCode::noThumbnailPresent:
        return "noThumbnailPresent";
    case MTPResponseCode::selfTestFailed:
        return "selfTestFailed";
    case MTPResponseCode::partialDeletion:
        return "partialDeletion";
    case MTPResponseCode::storeNotAvailable:
        return "storeNotAvailable";
    case MTPResponseCode::specificationByFormatUnsupported:
        return "specificationByFormatUnsupported";
    case MTPResponseCode::noValidObjectInfo:
        return "noValidObjectInfo";
    case MTPResponseCode::invalidCodeFormat:
        return "invalidCodeFormat";
    case MTPResponseCode::unknownVendorCode:
        return "unknownVendorCode";
    case MTPResponseCode::captureAlreadyTerminated:
        return "captureAlreadyTerminated";
    case MTPResponseCode::deviceBusy:
        return "deviceBusy";
    case MTPResponseCode::invalidParentObject:
        return "invalidParentObject";
    case MTPResponseCode::invalidDevicePropFormat:
        return "invalidDevicePropFormat";
    case MTPResponseCode::invalidDevicePropValue:
        return "invalidDevicePropValue";
    case MTPResponseCode::invalidParameter:
        return "invalidParameter";
    case MTPResponseCode::sessionAlreadyOpen:
        return "sessionAlreadyOpen";
    case MTPResponseCode::transactionCancelled:
        return "transactionCancelled";
    case MTPResponseCode::destinationUnsupported:
        return "destinationUnsupported";
    }
    // This is reached only for a value outside the declared cases, such as one cast from an
    // unchecked raw number; it yields an empty view.
    return {};
}
