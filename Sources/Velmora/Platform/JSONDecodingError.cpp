/*
 * Builds decoding errors with fixed English wording and keeps a UTF-8 copy of the description, so
 * what() can return a pointer that lives as long as the error.
 */
#include "JSONDecodingError.h"

// m_utf8 is declared after m_description, so it is built from the text that has already been moved
// in.
JSONDecodingError::JSONDecodingError(QString description, QStringList codingPath)
    : m_description(std::move(description))
    , m_codingPath(std::move(codingPath))
    , m_utf8(m_description.toUtf8())
{
}

JSONDecodingError JSONDecodingError::keyNotFound(const QString& key, const QStringList& codingPath)
{
    return { QStringLiteral("No value associated with key \"%1\".").arg(key), codingPath };
}

JSONDecodingError JSONDecodingError::typeMismatch(const QString& expected, const QStringList& codingPath)
{
    return { QStringLiteral("Expected to decode %1 but found another value instead.").arg(expected),
        codingPath };
}

JSONDecodingError JSONDecodingError::dataCorrupted(const QString& description, const QStringList& codingPath)
{
    return { description, codingPath };
}

QString JSONDecodingError::logText() const
{
    if (m_codingPath.isEmpty())
        return m_description;
    return m_codingPath.join(u'.') + QStringLiteral(": ") + m_description;
}
