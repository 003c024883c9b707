/*
 * Converts one computer's manifest entry to and from JSON: five scalar members plus a "files"
 * object keyed by relative path, whose values SyncFileEntry encodes and decodes. Encoding fails as
 * a whole when any date, the entry's or a file's, cannot be written.
 */
#include "SyncHostEntry.h"

#include "Platform/InternetDateTime.h"
#include "Platform/JSONObjectReader.h"

#include <algorithm>

namespace {

constexpr QLatin1StringView deviceUDIDKey("deviceUDID");
constexpr QLatin1StringView filesKey("files");
constexpr QLatin1StringView lastSyncedKey("lastSynced");
constexpr QLatin1StringView localFolderPathKey("localFolderPath");
constexpr QLatin1StringView macNameKey("macName");
constexpr QLatin1StringView remoteFolderPathKey("remoteFolderPath");

} // namespace

std::optional<QJsonObject> SyncHostEntry::toJson() const
{
    const auto lastSyncedText = formatInternetDateTime(lastSynced);
    // No partial object is returned, so a written entry never lacks some of its files.
    if (!lastSyncedText)
        return std::nullopt;

    // A JSON object keeps its members sorted; handing them over in that order makes every insert an
    // append, where a hash's order would cost a shift of the members for each of a large folder's files.
    QStringList paths = files.keys();
    std::sort(paths.begin(), paths.end());
    QJsonObject fileObjects;
    for (const QString& path : paths) {
        const auto fileObject = files.value(path).toJson();
        if (!fileObject)
            return std::nullopt;
        fileObjects.insert(path, *fileObject);
    }

    return QJsonObject {
        { deviceUDIDKey, deviceUDID },
        { filesKey, fileObjects },
        { lastSyncedKey, *lastSyncedText },
        { localFolderPathKey, localFolderPath },
        { macNameKey, macName },
        { remoteFolderPathKey, remoteFolderPath },
    };
}

SyncHostEntry SyncHostEntry::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    SyncHostEntry entry;
    entry.macName = reader.string(macNameKey);
    entry.deviceUDID = reader.string(deviceUDIDKey);
    entry.remoteFolderPath = reader.string(remoteFolderPathKey);
    entry.localFolderPath = reader.string(localFolderPathKey);
    entry.lastSynced = reader.internetDateTime(lastSyncedKey);

    const JSONObjectReader files = reader.nested(filesKey);
    // Reserving for the member count avoids rehashing while a large folder's entries are inserted.
    entry.files.reserve(files.json().size());
    for (auto member = files.json().constBegin(); member != files.json().constEnd(); ++member)
        entry.files.insert(member.key(), SyncFileEntry::fromJson(member.value(), files.pathTo(member.key())));
    return entry;
}
