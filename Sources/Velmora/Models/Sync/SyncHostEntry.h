#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One computer's view of a sync pair in the manifest: where the pair's folders were and which files
// that computer saw at the end of its last successful run.
struct SyncHostEntry {
    QString macName; // the computer's name when it wrote the entry
    QString deviceUDID;
    QString remoteFolderPath;
    QString localFolderPath; // on that computer
    QDateTime lastSynced; // UTC; end of that computer's last successful run
    SyncFileMap files; // every file of the pair at the end of that run

    // All six members; "files" is an object keyed by relative path, empty when nothing is tracked.
    // Nothing when a date cannot be written in the manifest's form.
    std::optional<QJsonObject> toJson() const;
    // All six members required. Throws JSONDecodingError.
    static SyncHostEntry fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    bool operator==(const SyncHostEntry&) const = default;
};
