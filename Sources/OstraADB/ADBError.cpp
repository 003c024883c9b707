/*
 * Builds the user-facing description once, at construction; what() and description() return that
 * stored text.
 */
#include "ADBError.h"

ADBError::ADBError(Kind kind, std::string detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
    // The first three kinds prefix their detail text.
    switch (kind) {
    case Kind::authFailed:
        m_description = "ADB Authentication failed: " + m_detail;
        break;
    case Kind::protocolViolation:
        m_description = "ADB protocol violation: " + m_detail;
        break;
    case Kind::syncFailed:
        m_description = "ADB SYNC operation failed: " + m_detail;
        break;
    // From here on the text is fixed; any detail is still stored and compared but not shown.
    case Kind::notConnected:
        m_description = "ADB device is not connected.";
        break;
    case Kind::timeout:
        m_description = "ADB connection timed out.";
        break;
    case Kind::connectionRefused:
        m_description = "ADB connection was refused by target device.";
        break;
    case Kind::channelClosed:
        m_description = "ADB stream channel was closed.";
        break;
    }
}
