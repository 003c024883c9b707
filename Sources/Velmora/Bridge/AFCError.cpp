/*
 * Converts between raw AFC status numbers and AFCError cases and gives each case its name. Two
 * name tables cover the two runs of defined codes, 0 to 23 and 30 to 34; the table index is the
 * code itself, or the code minus 30.
 */
#include "AFCError.h"

#include <array>

namespace {

constexpr std::array<const char*, 24> lowCaseNames { "success", "unknownError", "opHeaderInvalid",
    "noResources", "readError", "writeError", "unknownPacketType", "invalidArg", "objectNotFound", "objectIsDir",
    "permDenied", "serviceNotConnected", "opTimeout", "tooMuchData", "endOfData", "opNotSupported",
    "objectExists", "objectBusy", "noSpaceLeft", "opWouldBlock", "ioError", "opInterrupted", "opInProgress",
    "internalError" };
constexpr std::int32_t firstHighCode = 30;
constexpr std::array<const char*, 5> highCaseNames { "muxError", "noMem", "notEnoughData", "dirNotEmpty",
    "sslError" };

} // namespace

std::optional<AFCError> afcErrorFromRaw(std::int32_t code)
{
    if (code >= 0 && code < std::int32_t(lowCaseNames.size()))
        return static_cast<AFCError>(code);
    // Example: 32 passes 30 <= 32 < 35 and becomes notEnoughData; 27 is in neither run and gives
    // nullopt.
    if (code >= firstHighCode && code < firstHighCode + std::int32_t(highCaseNames.size()))
        return static_cast<AFCError>(code);
    return std::nullopt;
}

QString caseName(AFCError error)
{
    const std::int32_t code = rawValue(error);
    // Example: dirNotEmpty (33) reads highCaseNames[3]; codes below 30 index lowCaseNames
    // directly.
    if (code >= firstHighCode)
        return QString::fromLatin1(highCaseNames.at(std::size_t(code - firstHighCode)));
    return QString::fromLatin1(lowCaseNames.at(std::size_t(code)));
}

QString errorDescription(AFCError error)
{
    return QStringLiteral("AFC Error: %1 (code %2)").arg(caseName(error)).arg(rawValue(error));
}
