#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// An AFC status code as libimobiledevice's AFC calls return it; codes 24 to 29 have no case.
enum class AFCError : std::int32_t {
    success = 0,
    unknownError = 1,
    opHeaderInvalid = 2,
    noResources = 3,
    readError = 4,
    writeError = 5,
    unknownPacketType = 6,
    invalidArg = 7,
    objectNotFound = 8,
    objectIsDir = 9,
    permDenied = 10,
    serviceNotConnected = 11,
    opTimeout = 12,
    tooMuchData = 13,
    endOfData = 14,
    opNotSupported = 15,
    objectExists = 16,
    objectBusy = 17,
    noSpaceLeft = 18,
    opWouldBlock = 19,
    ioError = 20,
    opInterrupted = 21,
    opInProgress = 22,
    internalError = 23,
    muxError = 30,
    noMem = 31,
    notEnoughData = 32,
    dirNotEmpty = 33,
    sslError = 34,
};

inline std::int32_t rawValue(AFCError error) { return static_cast<std::int32_t>(error); }
std::optional<AFCError> afcErrorFromRaw(std::int32_t code);
// The case's own name, e.g. "objectNotFound".
QString caseName(AFCError error);
// "AFC Error: <case name> (code <code>)"
QString errorDescription(AFCError error);
