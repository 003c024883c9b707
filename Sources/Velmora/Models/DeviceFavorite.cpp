/*
 * Reads and writes DeviceFavorite bookmarks as JSON: toJson and fromJson handle one object, while
 * encodeList and decodeList handle a whole stored array. The helpers convert dates to seconds
 * since 2001 and check ids and field types. Decoding is strict: an entry with a missing or wrongly
 * typed field, a malformed id or an unusable date makes the whole list unreadable. qHash covers
 * the same seven fields that == compares, so equal favorites hash alike.
 */
#include "DeviceFavorite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// Dates are stored the way the platform's JSON encoder writes them by default: seconds since
// 2001-01-01 00:00:00 UTC, with a fraction.
constexpr qint64 referenceDateMSecsSinceEpoch = 978'307'200'000;
// Keeps the conversion to milliseconds inside qint64; about 31 million years either way.
constexpr double maxReferenceSeconds = 1e15;

double secondsSinceReferenceDate(const QDateTime& date)
{
    // Example: 2001-01-01 00:00:01.500 UTC is 978'307'201'500 ms; minus the reference that leaves
    // 1500, so 1.5 seconds.
    return double(date.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    // NaN, infinities and values past 1e15 seconds give nothing; at 1e15 the milliseconds reach
    // 1e18, still below the qint64 limit of about 9.2e18 after adding the reference. llround keeps
    // the nearest millisecond.
    if (!std::isfinite(seconds) || std::abs(seconds) > maxReferenceSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        std::llround(seconds * 1000.0) + referenceDateMSecsSinceEpoch, Qt::UTC);
}

// The 36-character hyphenated form only; braces or other spellings QUuid would accept are not.
std::optional<QUuid> uuidFromString(const QString& text)
{
    // Static, so the pattern is compiled once; \A and \z anchor it to the whole text, so braces or
    // trailing text fail.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QString> requiredString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A missing, null or non-string value all give nothing.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Outer nullopt: present with a wrong type. Inner nullopt: missing or null, so absent.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString> {};
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString> { value.toString() };
}

} // namespace

QJsonObject DeviceFavorite::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("deviceUDID"), deviceUDID },
        { QStringLiteral("name"), name },
        { QStringLiteral("path"), path },
        { QStringLiteral("createdAt"), secondsSinceReferenceDate(createdAt) },
    };
    // Absent app fields leave their keys out, and fromJson reads a missing key back as absent; a
    // present empty string is written and kept.
    if (appBundleId)
        object.insert(QStringLiteral("appBundleId"), *appBundleId);
    if (appName)
        object.insert(QStringLiteral("appName"), *appName);
    return object;
}

std::optional<DeviceFavorite> DeviceFavorite::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    const auto idText = requiredString(object, QLatin1StringView("id"));
    const auto deviceUDID = requiredString(object, QLatin1StringView("deviceUDID"));
    const auto name = requiredString(object, QLatin1StringView("name"));
    const auto path = requiredString(object, QLatin1StringView("path"));
    const auto appBundleId = optionalString(object, QLatin1StringView("appBundleId"));
    const auto appName = optionalString(object, QLatin1StringView("appName"));
    const QJsonValue createdAtValue = object.value(QLatin1StringView("createdAt"));
    // Every field is read before any is checked; an appBundleId or appName of the wrong type
    // rejects the entry instead of being dropped.
    if (!idText || !deviceUDID || !name || !path || !appBundleId || !appName || !createdAtValue.isDouble())
        return std::nullopt;

    const auto id = uuidFromString(*idText);
    const auto createdAt = dateFromReferenceSeconds(createdAtValue.toDouble());
    // Right types are not enough: an id not in the hyphenated form or a date out of range also
    // rejects the entry.
    if (!id || !createdAt)
        return std::nullopt;

    return DeviceFavorite { *id, *deviceUDID, *name, *path, *appBundleId, *appName, *createdAt };
}

QByteArray DeviceFavorite::encodeList(const QList<DeviceFavorite>& favorites)
{
    QJsonArray array;
    for (const DeviceFavorite& favorite : favorites)
        array.append(favorite.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<DeviceFavorite>> DeviceFavorite::decodeList(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Bad JSON, or a top level that is not an array, gives nothing; an empty array gives an empty
    // list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    const QJsonArray array = document.array();
    QList<DeviceFavorite> favorites;
    favorites.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto favorite = fromJson(value);
        // One bad entry discards the entries already read.
        if (!favorite)
            return std::nullopt;
        favorites.append(std::move(*favorite));
    }
    return favorites;
}

size_t qHash(const DeviceFavorite& favorite, size_t seed) noexcept
{
    // has_value() keeps an absent field apart from a present empty one.
    return qHashMulti(seed, favorite.id, favorite.deviceUDID, favorite.name, favorite.path,
        favorite.appBundleId.has_value(), favorite.appBundleId.value_or(QString()),
        favorite.appName.has_value(), favorite.appName.value_or(QString()), favorite.createdAt);
}
