/*
 * Looks up MTPOperationCode cases from raw 16-bit operation codes and names each case, both driven
 * by the declarations in the header. Lookup scans allMTPOperationCodes in order, so it finds
 * exactly the cases listed there; naming is a switch with one branch per case, so both must be
 * kept in step with the enum when a code is added.
 */
#include "MTPOperationCode.h"

// The 37 raw values are distinct, so the table's order decides nothing: 0x1009 yields getObject
// wherever it sits, while 0x101C, between the standard and the extension ranges, yields nullopt.
std::optional<MTPOperationCode> mtpOperationCodeFromRaw(std::uint16_t raw)
{
    for (MTPOperationCode value : allMTPOperationCodes) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

std::string_view caseName(MTPOperationCode value)
{
    // The returned views point at string literals, so they stay valid for the whole run of the
    // program.
    switch (value) {
    case MTPOperationCode::getDeviceInfo:
        return "getDeviceInfo";
    case MTPOperationCode::openSession:
        return "openSession";
    case MTPOperationCode::closeSession:
        return "closeSession";
    case MTPOperationCode::getStorageIDs:
        return "getStorageIDs";
    case MTPOperationCode::getStorageInfo:
        return "getStorageInfo";
    case MTPOperationCode::getNumObjects:
        return "getNumObjects";
    case MTPOperationCode::getObjectHandles:
        return "getObjectHandles";
    case MTPOperationCode::getObjectInfo:
        return "getObjectInfo";
    case MTPOperationCode::getObject:
        return "getObject";
    case MTPOperationCode::getThumb:
        return "getThumb";
    case MTPOperationCode::deleteObject:
        return "deleteObject";
    case MTPOperationCode::sendObjectInfo:
        return "sendObjectInfo";
    case MTPOperationCode::sendObject:
        return "sendObject";
    case MTPOperationCode::initiateCapture:
        return "initiateCapture";
    case MTPOperationCode::formatStore:
        return "formatStore";
    case MTPOperationCode::resetDevice:
        return "resetDevice";
    case MTPOperationCode::selfTest:
        return "selfTest";
    case MTPOperationCode::setObjectProtection:
        return "setObjectProtection";
    case MTPOperationCode::powerDown:
        return "powerDown";
    case MTPOperationCode::getDevicePropDesc:
        return "getDevicePropDesc";
    case MTPOperationCode::getDevicePropValue:
        return "getDevicePropValue";
    case MTPOperationCode::setDevicePropValue:
        return "setDevicePropValue";
    case MTPOperationCode::resetDevicePropValue:
        return "resetDevicePropValue";
    case MTPOperationCode::terminateOpenCapture:
        return "terminateOpenCapture";
    case MTPOperationCode::moveObject:
        return "moveObject";
    case MTPOperationCode::copyObject:
        return "copyObject";
    case MTPOperationCode::getPartialObject:
        return "getPartialObject";
    case MTPOperationCode::getObjectPropsSupported:
        return "getObjectPropsSupported";
    case MTPOperationCode::getObjectPropDesc:
        return "getObjectPropDesc";
    case MTPOperationCode::getObjectPropValue:
        return "getObjectPropValue";
    case MTPOperationCode::setObjectPropValue:
        return "setObjectPropValue";
    case MTPOperationCode::getObjectPropList:
        return "getObjectPropList";
    // The Android extension cases keep their prefix in the name, so they stay apart from the
    // standard getPartialObject.
    case MTPOperationCode::androidGetPartialObject64:
        return "androidGetPartialObject64";
    case MTPOperationCode::androidSendPartialObject:
        return "androidSendPartialObject";
    case MTPOperationCode::androidTruncateObject:
        return "androidTruncateObject";
    case MTPOperationCode::androidBeginEditObject:
        return "androidBeginEditObject";
    case MTPOperationCode::androidEndEditObject:
        return "androidEndEditObject";
    }
    // Reached only for a value outside the declared cases, which can come from a static_cast of an
    // unknown raw code; the caller gets an empty view, not an exception.
    return {};
}
