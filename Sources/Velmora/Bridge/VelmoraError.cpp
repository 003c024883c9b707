/*
 * Builds each error's user text once, at construction: the kind's prefix plus the detail, or fixed
 * text for the AFC and cancelled kinds. The text is also kept as UTF-8, so what() can hand out a
 * pointer that lives as long as the error.
 */
#include "VelmoraError.h"

namespace {

QString prefix(VelmoraError::Kind kind)
{
    switch (kind) {
    case VelmoraError::Kind::deviceNotFound:
        return QStringLiteral("Device not found: ");
    case VelmoraError::Kind::lockdownFailed:
        return QStringLiteral("Lockdown error: ");
    case VelmoraError::Kind::serviceStartFailed:
        return QStringLiteral("Failed to start service: ");
    case VelmoraError::Kind::houseArrestFailed:
        return QStringLiteral("House Arrest error: ");
    case VelmoraError::Kind::instProxyFailed:
        return QStringLiteral("InstProxy error: ");
    case VelmoraError::Kind::fileIOError:
        return QStringLiteral("File I/O error: ");
    // These two get their whole text in the constructor, so they need no prefix here.
    case VelmoraError::Kind::afcError:
    case VelmoraError::Kind::transferCancelled:
        break;
    }
    return QString();
}

} // namespace

VelmoraError VelmoraError::afcError(AFCError error)
{
    return { Kind::afcError, QString(), error };
}

VelmoraError::VelmoraError(Kind kind, const QString& detail, AFCError afcStatus)
    : m_kind(kind)
    , m_detail(detail)
    , m_afcStatus(afcStatus)
{
    switch (kind) {
    case Kind::afcError:
        m_description = errorDescription(afcStatus);
        break;
    case Kind::transferCancelled:
        m_description = QStringLiteral("Transfer was cancelled");
        break;
    default:
        // Example: fileIOError("disk full") gives "File I/O error: disk full".
        m_description = prefix(kind) + detail;
        break;
    }
    m_utf8 = m_description.toUtf8();
}
