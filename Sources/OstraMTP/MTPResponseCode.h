/*
 * Declares the MTP response codes as a 16-bit enumeration, a constant list of every case, a
 * raw-value accessor, a checked conversion from raw values and a lookup of case names. The
 * conversion searches the list and the names come from a switch. A new case therefore has to go
 * into the enum, into allMTPResponseCodes (including its size of 32) and into caseName together.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Response codes of MTP response containers, 0x2001 to 0x2020 without gaps.
enum class MTPResponseCode : std::uint16_t {
    // The numbers are the exact 16-bit codes a phone sends. Renaming a case is harmless, but
    // changing a value breaks the conversion of received codes.
    ok = 0x2001,
    generalError = 0x2002,
    sessionNotOpen = 0x2003,
    invalidTransactionID = 0x2004,
    operationNotSupported = 0x2005,
    parameterNotSupported = 0x2006,
    incompleteTransfer = 0x2007,
    invalidStorageID = 0x2008,
    invalidObjectHandle = 0x2009,
    devicePropNotSupported = 0x200A,
    invalidObjectFormatCode = 0x200B,
    storeFull = 0x200C,
    objectWriteProtected = 0x200D,
    storeReadOnly = 0x200E,
    accessDenied = 0x200F,
    noThumbnailPresent = 0x2010,
    selfTestFailed = 0x2011,
    partialDeletion = 0x2012,
    storeNotAvailable = 0x2013,
    specificationByFormatUnsupported = 0x2014,
    noValidObjectInfo = 0x2015,
    invalidCodeFormat = 0x2016,
    unknownVendorCode = 0x2017,
    captureAlreadyTerminated = 0x2018,
    deviceBusy = 0x2019,
    invalidParentObject = 0x201A,
    invalidDevicePropFormat = 0x201B,
    invalidDevicePropValue = 0x201C,
    invalidParameter = 0x201D,
    sessionAlreadyOpen = 0x201E,
    transactionCancelled = 0x201F,
    destinationUnsupported = 0x2020,
};

// Every case in declaration order.
inline constexpr std::array<MTPResponseCode, 32> allMTPResponseCodes {
    MTPResponseCode::ok,
    MTPResponseCode::generalError,
    MTPResponseCode::sessionNotOpen,
    MTPResponseCode::invalidTransactionID,
    MTPResponseCode::operationNotSupported,
    MTPResponseCode::parameterNotSupported,
    MTPResponseCode::incompleteTransfer,
    MTPResponseCode::invalidStorageID,
    MTPResponseCode::invalidObjectHandle,
    MTPResponseCode::devicePropNotSupported,
    MTPResponseCode::invalidObjectFormatCode,
    MTPResponseCode::storeFull,
    MTPResponseCode::objectWriteProtected,
    MTPResponseCode::storeReadOnly,
    MTPResponseCode::accessDenied,
    MTPResponseCode::noThumbnailPresent,
    MTPResponseCode::selfTestFailed,
    MTPResponseCode::partialDeletion,
    MTPResponseCode::storeNotAvailable,
    MTPResponseCode::specificationByFormatUnsupported,
    MTPResponseCode::noValidObjectInfo,
    MTPResponseCode::invalidCodeFormat,
    MTPResponseCode::unknownVendorCode,
    MTPResponseCode::captureAlreadyTerminated,
    MTPResponseCode::deviceBusy,
    MTPResponseCode::invalidParentObject,
    MTPResponseCode::invalidDevicePropFormat,
    MTPResponseCode::invalidDevicePropValue,
    MTPResponseCode::invalidParameter,
    MTPResponseCode::sessionAlreadyOpen,
    MTPResponseCode::transactionCancelled,
    MTPResponseCode::destinationUnsupported,
};

// This cast to the wire value is usable in constant expressions, e.g.
// rawValue(MTPResponseCode::storeFull) is 0x200C.
constexpr std::uint16_t rawValue(MTPResponseCode value)
{
    return static_cast<std::uint16_t>(value);
}
// Gives nothing for any code outside 0x2001 to 0x2020, so callers handle vendor and unknown codes
// themselves.
std::optional<MTPResponseCode> mtpResponseCodeFromRaw(std::uint16_t raw);
// The case's own name, e.g. "generalError".
std::string_view caseName(MTPResponseCode value);
