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
    QDateTime modifiedDate; // UTC; in a host entry, the date of the computer's copy
    // In a host entry only: the date of the device's copy, where the device keeps a date of its own
    // (an adb listing shows whole minutes, MTP dates a file by its arrival). Absent when the device's
    // copy bears modifiedDate. A run never re-dates a copy it did not write, so each side is compared
    // with its own date. An invalid date stands for absent, which keeps the entries of large scans small.
    QDateTime deviceModifiedDate;

    // The date the device's copy bore when the entry was recorded.
    const QDateTime& deviceDate() const
    {
        return deviceModifiedDate.isValid() ? deviceModifiedDate : modifiedDate;
    }
    // This entry (the computer's copy) with the device copy's date beside it, kept only where the
    // manifest would write the two dates differently.
    SyncFileEntry withDeviceDate(const QDateTime& deviceCopyDate) const;

    // {"modifiedDate": ISO-8601 without fraction, "size": integer}, and "deviceModifiedDate" in the same
    // form only when that date is held; nothing when a date cannot be written in that form.
    std::optional<QJsonObject> toJson() const;
    // "modifiedDate" and "size" required; "deviceModifiedDate" optional, so that a manifest written
    // before it existed reads as before, and a reader that does not know it ignores it. Throws
    // JSONDecodingError.
    static SyncFileEntry fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    bool operator==(const SyncFileEntry&) const = default;
};

// Relative path ("/" between names, none leading) to the file's entry: what a scan gives and what a
// host entry keeps.
using SyncFileMap = QHash<QString, SyncFileEntry>;
