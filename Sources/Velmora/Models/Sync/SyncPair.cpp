/*
 * Describes one sync pair for the interface and converts pairs, and lists of pairs, to and from
 * stored JSON. The display texts depend on whether the pair counts as Android, which the bundle ID
 * and device name decide. storedCopy gives the form with a running status reset and progress
 * cleared. Encoding writes lastSyncedAt as seconds from the reference date and fails as a whole if
 * that date is invalid. Decoding requires the identity, path and mode members but defaults the two
 * switches, the date, status and progress when they are absent.
 */
#include "SyncPair.h"

#include "Platform/CanonicalUuid.h"
#include "Platform/JSONDecodingError.h"
#include "Platform/JSONObjectReader.h"
#include "Platform/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr QLatin1StringView idKey("id");
constexpr QLatin1StringView deviceUDIDKey("deviceUDID");
constexpr QLatin1StringView deviceNameKey("deviceName");
constexpr QLatin1StringView appBundleIDKey("appBundleID");
constexpr QLatin1StringView appNameKey("appName");
constexpr QLatin1StringView remoteFolderPathKey("remoteFolderPath");
constexpr QLatin1StringView localFolderPathKey("localFolderPath");
constexpr QLatin1StringView syncModeKey("syncMode");
constexpr QLatin1StringView deleteSyncEnabledKey("deleteSyncEnabled");
constexpr QLatin1StringView moveFilesEnabledKey("moveFilesEnabled");
constexpr QLatin1StringView lastSyncedAtKey("lastSyncedAt");
constexpr QLatin1StringView statusKey("status");
constexpr QLatin1StringView progressKey("progress");

// The last component of a device path, a trailing "/" ignored; "/" when there is no name at all.
QString lastPathComponent(const QString& path)
{
    // Trace: "/DCIM/Camera/" ends at 12 after the trailing slash is dropped; the last slash before
    // that is at 5, giving "Camera". A name without slashes returns itself, since lastIndexOf
    // gives -1 and start is 0. "///" gives "/".
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return path.mid(start, end - start);
}

} // namespace

bool SyncPair::isAndroid() const
{
    // The device-storage bundle ID or an empty one marks an Android pair, and so does a device
    // name containing "Android" in any case; every other pair counts as iPhone.
    return appBundleID == deviceStorageBundleID || appBundleID.isEmpty()
        || deviceName.contains(QLatin1StringView("Android"), Qt::CaseInsensitive);
}

QString SyncPair::deviceWord() const
{
    return isAndroid() ? QStringLiteral("Android") : QStringLiteral("iPhone");
}

QString SyncPair::modeDisplayName() const
{
    switch (syncMode) {
    case SyncMode::biDirectional:
        return QStringLiteral("Bi-directional");
    case SyncMode::toiPhone:
        // Only the to-device direction names the platform, for example "Move to Android"; the
        // to-computer texts are fixed.
        return (moveFilesEnabled ? QStringLiteral("Move to ") : QStringLiteral("To ")) + deviceWord();
    case SyncMode::toMac:
        return moveFilesEnabled ? QStringLiteral("Move to Computer") : QStringLiteral("To Computer");
    }
    Q_UNREACHABLE();
}

QString SyncPair::displayRemotePath() const
{
    // The root or an empty path shows "<app> (Root)". Device storage shows the full path after a
    // colon. Any other app shows only the last folder name, so "/Documents/Notes" becomes "<app> /
    // Notes".
    if (remoteFolderPath == QLatin1StringView("/") || remoteFolderPath.isEmpty())
        return appName + QStringLiteral(" (Root)");
    if (appBundleID == deviceStorageBundleID)
        return appName + QStringLiteral(": ") + remoteFolderPath;
    return appName + QStringLiteral(" / ") + lastPathComponent(remoteFolderPath);
}

SyncPair SyncPair::storedCopy() const
{
    SyncPair copy = *this;
    // Only a syncing status is reset to idle and any other status is kept, while progress is
    // always reset to its default.
    if (copy.status.isSyncing())
        copy.status = SyncStatus::idle();
    copy.progress = SyncProgress {};
    return copy;
}

std::optional<QJsonObject> SyncPair::toJson() const
{
    QJsonObject object {
        { idKey, canonicalUuidText(id) },
        { deviceUDIDKey, deviceUDID },
        { deviceNameKey, deviceName },
        { appBundleIDKey, appBundleID },
        { appNameKey, appName },
        { remoteFolderPathKey, remoteFolderPath },
        { localFolderPathKey, localFolderPath },
        { syncModeKey, rawValue(syncMode) },
        { deleteSyncEnabledKey, deleteSyncEnabled },
        { moveFilesEnabledKey, moveFilesEnabled },
        { statusKey, status.toJson() },
        { progressKey, progress.toJson() },
    };
    // An absent date is left out, but a present invalid one fails the whole encoding rather than
    // writing a number for it.
    if (lastSyncedAt) {
        if (!lastSyncedAt->isValid())
            return std::nullopt;
        object.insert(lastSyncedAtKey, secondsSinceReferenceDate(*lastSyncedAt));
    }
    return object;
}

SyncPair SyncPair::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    SyncPair pair;

    const QString idText = reader.string(idKey);
    // The id must be canonical UUID text; anything else throws dataCorrupted at the id's coding
    // path.
    const auto id = uuidFromCanonicalText(idText);
    if (!id) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("Attempted to decode UUID from invalid UUID string."), reader.pathTo(idKey));
    }
    pair.id = *id;
    pair.deviceUDID = reader.string(deviceUDIDKey);
    pair.deviceName = reader.string(deviceNameKey);
    pair.appBundleID = reader.string(appBundleIDKey);
    pair.appName = reader.string(appNameKey);
    pair.remoteFolderPath = reader.string(remoteFolderPathKey);
    pair.localFolderPath = reader.string(localFolderPathKey);

    const QString modeText = reader.string(syncModeKey);
    const auto mode = syncModeFromRaw(modeText);
    if (!mode) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("Cannot initialize SyncMode from invalid String value %1").arg(modeText),
            reader.pathTo(syncModeKey));
    }
    pair.syncMode = *mode;

    // When absent, delete sync defaults to on and moving files to off.
    pair.deleteSyncEnabled = reader.optionalBool(deleteSyncEnabledKey).value_or(true);
    pair.moveFilesEnabled = reader.optionalBool(moveFilesEnabledKey).value_or(false);
    // lastSyncedAt is optional, but a number that maps to no date throws rather than being
    // dropped.
    if (const auto seconds = reader.optionalNumber(lastSyncedAtKey)) {
        pair.lastSyncedAt = dateFromReferenceSeconds(*seconds);
        if (!pair.lastSyncedAt) {
            throw JSONDecodingError::dataCorrupted(
                QStringLiteral("The date is out of range."), reader.pathTo(lastSyncedAtKey));
        }
    }
    if (const auto status = reader.optionalValue(statusKey))
        pair.status = SyncStatus::fromJson(*status, reader.pathTo(statusKey));
    if (const auto progress = reader.optionalValue(progressKey))
        pair.progress = SyncProgress::fromJson(*progress, reader.pathTo(progressKey));
    return pair;
}

std::optional<QByteArray> SyncPair::encodeList(const QList<SyncPair>& pairs)
{
    QJsonArray array;
    for (const SyncPair& pair : pairs) {
        const auto object = pair.toJson();
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    // Compact, unlike the manifest's indented output.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<SyncPair> SyncPair::decodeList(const QByteArray& data)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("The data is not valid JSON: %1.").arg(parseError.errorString()), {});
    }
    // Valid JSON that is not an array, such as a single object, is a type mismatch at the root's
    // empty coding path.
    if (!document.isArray())
        throw JSONDecodingError::typeMismatch(QStringLiteral("an array"), {});

    const QJsonArray array = document.array();
    QList<SyncPair> pairs;
    pairs.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        pairs.append(fromJson(array.at(index), { QString::number(index) }));
    return pairs;
}
