#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One tracked file of a sync pair: its size and modification date. Both folder scans give one per
// relative path, and a manifest's host entry keeps them as a run left them.
struct SyncFileEntry {
    qint64 size = 0;
    QDateTime modifiedDate; // UTC

    // {"modifiedDate": ISO-8601 without fraction, "size": integer}; nothing when the date cannot be
    // written in that form.
    std::optional<QJsonObject> toJson() const;
    // Both members required. Throws JSONDecodingError.
    static SyncFileEntry fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    bool operator==(const SyncFileEntry&) const = default;
};

// Relative path ("/" between names, none leading) to the file's entry: what a scan gives and what a
// host entry keeps.
using SyncFileMap = QHash<QString, SyncFileEntry>;
