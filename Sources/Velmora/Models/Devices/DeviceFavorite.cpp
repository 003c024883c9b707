/*
 * Converts DeviceFavorite bookmarks to and from JSON, one object at a time or as a whole stored
 * array. The id text and the createdAt number come from the CanonicalUuid and ReferenceDate
 * helpers. Decoding is all or nothing, and qHash covers the same seven fields that == compares.
 */
#include "DeviceFavorite.h"

#include "Platform/CanonicalUuid.h"
#include "Platform/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

std::optional<QString> requiredString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Missing, null and non-string values are all rejected for a required field.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Outer nullopt: present with a wrong type. Inner nullopt: missing or null, so absent.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Missing and null both mean absent, so an explicit null reads the same as a left-out key.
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
        { QStringLiteral("id"), canonicalUuidText(id) },
        { QStringLiteral("deviceUDID"), deviceUDID },
        { QStringLiteral("name"), name },
        { QStringLiteral("path"), path },
        { QStringLiteral("createdAt"), secondsSinceReferenceDate(createdAt) },
    };
    // Absent app fields leave their keys out; fromJson reads a missing key back as absent, so the
    // round trip keeps absent fields apart from empty strings.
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
    // All fields are read first and then checked together; an optional field of the wrong type
    // rejects the entry instead of being dropped.
    if (!idText || !deviceUDID || !name || !path || !appBundleId || !appName || !createdAtValue.isDouble())
        return std::nullopt;

    const auto id = uuidFromCanonicalText(*idText);
    const auto createdAt = dateFromReferenceSeconds(createdAtValue.toDouble());
    // The entry is also rejected when uuidFromCanonicalText refuses the id text or
    // dateFromReferenceSeconds refuses the createdAt number.
    if (!id || !createdAt)
        return std::nullopt;

    return DeviceFavorite { *id, *deviceUDID, *name, *path, *appBundleId, *appName, *createdAt };
}

QByteArray DeviceFavorite::encodeList(const QList<DeviceFavorite>& favorites)
{
    QJsonArray array;
    for (const DeviceFavorite& favorite : favorites)
        array.append(favorite.toJson());
    // Compact leaves out whitespace, so the stored bytes form one line.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<DeviceFavorite>> DeviceFavorite::decodeList(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A parse error, or a top level that is not an array, gives nothing; an empty array gives an
    // empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    const QJsonArray array = document.array();
    QList<DeviceFavorite> favorites;
    favorites.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto favorite = fromJson(value);
        // Returning here discards every entry already read.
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
