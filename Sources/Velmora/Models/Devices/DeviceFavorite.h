#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A folder on a device that the user bookmarked, optionally inside the container of one iOS app.
// Identified in lists by id; equal only when all seven fields are equal.
struct DeviceFavorite {
    QUuid id;
    QString deviceUDID;
    QString name;
    QString path; // inside the app container when appBundleId is present
    std::optional<QString> appBundleId;
    std::optional<QString> appName;
    QDateTime createdAt; // UTC

    bool operator==(const DeviceFavorite&) const = default;

    // {"id": upper-case UUID, "deviceUDID", "name", "path", ["appBundleId"], ["appName"],
    //  "createdAt": seconds since 2001-01-01 00:00:00 UTC}; absent app fields leave their keys out.
    QJsonObject toJson() const;
    // Needs "id", "deviceUDID", "name", "path" and "createdAt" of the right types; a missing or null
    // "appBundleId" or "appName" is absent; unknown keys are ignored. Nothing for anything else.
    static std::optional<DeviceFavorite> fromJson(const QJsonValue& json);

    // The stored form of a whole list: one compact JSON array in list order.
    static QByteArray encodeList(const QList<DeviceFavorite>& favorites);
    // All or nothing: a list with one unreadable entry gives nothing.
    static std::optional<QList<DeviceFavorite>> decodeList(const QByteArray& data);
};

size_t qHash(const DeviceFavorite& favorite, size_t seed = 0) noexcept;
