/*
 * Wraps one JSON object together with the path that led to it. Each typed getter goes through
 * required() or optionalValue(), which treat a missing member and an explicit null alike, then
 * checks the JSON type and throws with the member's key appended to the path. nested() hands a
 * child reader the extended path, so an error deep in a record names every key from the top.
 */
#include "JSONObjectReader.h"

#include "Platform/InternetDateTime.h"
#include "Platform/JSONDecodingError.h"

JSONObjectReader::JSONObjectReader(const QJsonValue& value, QStringList codingPath)
    : m_codingPath(std::move(codingPath))
{
    if (!value.isObject())
        throw JSONDecodingError::typeMismatch(QStringLiteral("an object"), m_codingPath);
    m_object = value.toObject();
}

QJsonValue JSONObjectReader::required(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    // A null counts as missing; keyNotFound carries the object's own path, and the key is named in
    // the message.
    if (value.isUndefined() || value.isNull())
        throw JSONDecodingError::keyNotFound(key, m_codingPath);
    return value;
}

std::optional<QJsonValue> JSONObjectReader::optionalValue(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JSONObjectReader::string(QLatin1StringView key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a string"), pathTo(key));
    return value.toString();
}

qint64 JSONObjectReader::integer(QLatin1StringView key) const
{
    const auto whole = integralValue(required(key));
    if (!whole)
        throw JSONDecodingError::typeMismatch(QStringLiteral("a whole number"), pathTo(key));
    return *whole;
}

double JSONObjectReader::number(QLatin1StringView key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a number"), pathTo(key));
    return value.toDouble();
}

QDateTime JSONObjectReader::internetDateTime(QLatin1StringView key) const
{
    // A member that is not a string fails as a type mismatch inside string() before any parsing; a
    // string with a fraction or a bad offset fails here as corrupted data.
    const auto date = parseInternetDateTime(string(key));
    if (!date) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("Expected date string to be ISO8601-formatted."), pathTo(key));
    }
    return *date;
}

JSONObjectReader JSONObjectReader::nested(QLatin1StringView key) const
{
    return JSONObjectReader(required(key), pathTo(key));
}

std::optional<bool> JSONObjectReader::optionalBool(QLatin1StringView key) const
{
    const auto value = optionalValue(key);
    if (!value)
        return std::nullopt;
    // A member that is present with the wrong type throws; it is not treated as absent.
    if (!value->isBool())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a boolean"), pathTo(key));
    return value->toBool();
}

std::optional<double> JSONObjectReader::optionalNumber(QLatin1StringView key) const
{
    const auto value = optionalValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a number"), pathTo(key));
    return value->toDouble();
}

std::optional<qint64> JSONObjectReader::integralValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives its fallback for fractions and values beyond qint64; two fallbacks that
    // both come back tell that apart from a stored 0 or 1.
    const qint64 withZero = value.toInteger(0);
    // For 3.5 the two calls give 0 and 1, so it is refused; for a stored 0 both give 0, so it is
    // kept.
    const qint64 withOne = value.toInteger(1);
    if (withZero != withOne)
        return std::nullopt;
    return withZero;
}
