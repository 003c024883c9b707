#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The figures of a sync pair's current or last run, and the texts the sync menu and banner show.
struct SyncProgress {
    qint64 totalFiles = 0; // files this run transfers
    qint64 completedFiles = 0;
    qint64 totalBytes = 0; // bytes this run transfers
    qint64 completedBytes = 0; // bytes of the finished files
    qint64 currentFileBytes = 0; // bytes done of the file in flight
    QString currentFileName; // the last file the run copied or removed
    QString stage; // short text of the run's current stage

    // The done bytes are completedBytes + currentFileBytes, never more than totalBytes.
    // "<done> / <total>" as byte-count texts.
    QString bytesDescription() const;
    // The done fraction of totalBytes as a whole percentage, truncated: "99%"; "0%" for no bytes.
    QString progressPercentDescription() const;
    // "<current>/<total>" where current counts the file in flight, never above the total; empty while
    // the run has no files.
    QString filesDescription() const;

    // All seven members: the five counts as integers, the two texts as strings.
    QJsonObject toJson() const;
    // All seven members required. Throws JSONDecodingError.
    static SyncProgress fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    bool operator==(const SyncProgress&) const = default;

private:
    qint64 doneBytes() const;
};
