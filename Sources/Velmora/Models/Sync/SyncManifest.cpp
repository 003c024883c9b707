/*
 * Turns the whole manifest into JSON bytes and back, handing each host's object to SyncHostEntry.
 * Parse and shape failures are raised as JSONDecodingError.
 */
#include "SyncManifest.h"

#include "Platform/JSONDecodingError.h"
#include "Platform/JSONObjectReader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

constexpr QLatin1StringView hostsKey("hosts");
constexpr QLatin1StringView versionKey("version");

} // namespace

std::optional<QByteArray> SyncManifest::encode() const
{
    QJsonObject hostObjects;
    for (auto host = hosts.constBegin(); host != hosts.constEnd(); ++host) {
        const auto hostObject = host.value().toJson();
        if (!hostObject)
            return std::nullopt;
        hostObjects.insert(host.key(), *hostObject);
    }
    const QJsonObject document { { hostsKey, hostObjects }, { versionKey, version } };
    // QJsonObject keeps keys sorted, so hosts and their members come out in one order whatever the
    // order of the hash's iteration.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

SyncManifest SyncManifest::decode(const QByteArray& data)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("The data is not valid JSON: %1.").arg(parseError.errorString()), {});
    }
    // A top-level array or scalar is handed over as an undefined value, so it is never read as if
    // it were the manifest object.
    const JSONObjectReader reader(document.isObject() ? QJsonValue(document.object()) : QJsonValue());

    SyncManifest manifest;
    const qint64 version = reader.integer(versionKey);
    // The version is read as a 64-bit integer, so a value such as 3000000000 is rejected here
    // instead of being truncated by the int conversion.
    if (version < std::numeric_limits<int>::min() || version > std::numeric_limits<int>::max())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a version number"), reader.pathTo(versionKey));
    manifest.version = int(version);

    const JSONObjectReader hostObjects = reader.nested(hostsKey);
    for (auto host = hostObjects.json().constBegin(); host != hostObjects.json().constEnd(); ++host) {
        manifest.hosts.insert(
            host.key(), SyncHostEntry::fromJson(host.value(), hostObjects.pathTo(host.key())));
    }
    return manifest;
}
