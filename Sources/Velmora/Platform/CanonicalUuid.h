#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The canonical text of a UUID as stored files and settings hold it: 36 characters, upper-case
// hexadecimal with hyphens, no braces.
QString canonicalUuidText(const QUuid& uuid);
// The 36-character hyphenated form in either letter case only; braces or other spellings that QUuid
// would accept give nothing.
std::optional<QUuid> uuidFromCanonicalText(const QString& text);
