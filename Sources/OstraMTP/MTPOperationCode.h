/*
 * Declares the MTP operation codes in three groups: the standard operations from 0x1001 to 0x101B,
 * the object property operations from 0x9801 to 0x9805, and the Android codes from 0x95C1 to
 * 0x95C5. Alongside sits a table of all 37 cases that mtpOperationCodeFromRaw scans, plus the raw
 * and name conversions. The table's length is written out, so adding a case means changing both
 * the enum and the array.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Operation codes of MTP commands and data containers; the Android extension operations are vocabulary only.
enum class MTPOperationCode : std::uint16_t {
    getDeviceInfo = 0x1001,
    openSession = 0x1002,
    closeSession = 0x1003,
    getStorageIDs = 0x1004,
    getStorageInfo = 0x1005,
    getNumObjects = 0x1006,
    getObjectHandles = 0x1007,
    getObjectInfo = 0x1008,
    getObject = 0x1009,
    getThumb = 0x100A,
    deleteObject = 0x100B,
    sendObjectInfo = 0x100C,
    sendObject = 0x100D,
    initiateCapture = 0x100E,
    formatStore = 0x100F,
    resetDevice = 0x1010,
    selfTest = 0x1011,
    setObjectProtection = 0x1012,
    powerDown = 0x1013,
    getDevicePropDesc = 0x1014,
    getDevicePropValue = 0x1015,
    setDevicePropValue = 0x1016,
    resetDevicePropValue = 0x1017,
    terminateOpenCapture = 0x1018,
    moveObject = 0x1019,
    copyObject = 0x101A,
    getPartialObject = 0x101B,
    // Past 0x101B the codes jump; raw values between the groups, such as 0x1020, map to no case.
    getObjectPropsSupported = 0x9801,
    getObjectPropDesc = 0x9802,
    getObjectPropValue = 0x9803,
    setObjectPropValue = 0x9804,
    getObjectPropList = 0x9805,
    // These five come after getObjectPropList in the table although their codes are lower; lookup
    // does not depend on the order.
    androidGetPartialObject64 = 0x95C1,
    androidSendPartialObject = 0x95C2,
    androidTruncateObject = 0x95C3,
    androidBeginEditObject = 0x95C4,
    androidEndEditObject = 0x95C5,
};

// Every case in declaration order.
inline constexpr std::array<MTPOperationCode, 37> allMTPOperationCodes {
    MTPOperationCode::getDeviceInfo,
    MTPOperationCode::openSession,
    MTPOperationCode::closeSession,
    MTPOperationCode::getStorageIDs,
    MTPOperationCode::getStorageInfo,
    MTPOperationCode::getNumObjects,
    MTPOperationCode::getObjectHandles,
    MTPOperationCode::getObjectInfo,
    MTPOperationCode::getObject,
    MTPOperationCode::getThumb,
    MTPOperationCode::deleteObject,
    MTPOperationCode::sendObjectInfo,
    MTPOperationCode::sendObject,
    MTPOperationCode::initiateCapture,
    MTPOperationCode::formatStore,
    MTPOperationCode::resetDevice,
    MTPOperationCode::selfTest,
    MTPOperationCode::setObjectProtection,
    MTPOperationCode::powerDown,
    MTPOperationCode::getDevicePropDesc,
    MTPOperationCode::getDevicePropValue,
    MTPOperationCode::setDevicePropValue,
    MTPOperationCode::resetDevicePropValue,
    MTPOperationCode::terminateOpenCapture,
    MTPOperationCode::moveObject,
    MTPOperationCode::copyObject,
    MTPOperationCode::getPartialObject,
    MTPOperationCode::getObjectPropsSupported,
    MTPOperationCode::getObjectPropDesc,
    MTPOperationCode::getObjectPropValue,
    MTPOperationCode::setObjectPropValue,
    MTPOperationCode::getObjectPropList,
    MTPOperationCode::androidGetPartialObject64,
    MTPOperationCode::androidSendPartialObject,
    MTPOperationCode::androidTruncateObject,
    MTPOperationCode::androidBeginEditObject,
    MTPOperationCode::androidEndEditObject,
};

// A lossless cast, since the enum's underlying type is uint16_t; buildCommandPacket uses it to
// fill the header's code field.
constexpr std::uint16_t rawValue(MTPOperationCode value)
{
    return static_cast<std::uint16_t>(value);
}
// Returns nullopt for any code absent from allMTPOperationCodes.
std::optional<MTPOperationCode> mtpOperationCodeFromRaw(std::uint16_t raw);
// The case's own name, e.g. "openSession".
std::string_view caseName(MTPOperationCode value);
