/*
 * Writes UUIDs in one upper-case hyphenated form and reads back only the plain 36-character form.
 * That form is checked by pattern before QUuid parses it.
 */
#include "CanonicalUuid.h"

#include <QRegularExpression>

QString canonicalUuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromCanonicalText(const QString& text)
{
    // \A and \z anchor the whole text, so nothing may come before or after the UUID.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}
