#pragma once

#include "Models/Sync/SyncMode.h"
#include "Models/Sync/SyncProgress.h"
#include "Models/Sync/SyncStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One folder on this computer tied to one folder on one device: inside an iOS app's container, or in
// an Android device's own storage. Identified in lists by id; equal only when all thirteen fields are,
// so two copies of one pair differ while a run changes its figures.
//
// The defaults are those of a new pair; its maker gives it a fresh random id.
struct SyncPair {
    // Stands for a device's own storage where an app's bundle identifier would be.
    static inline const QString deviceStorageBundleID = QStringLiteral("device.storage");

    QUuid id;
    QString deviceUDID;
    QString deviceName; // the device's name when the pair was made
    QString appBundleID; // or deviceStorageBundleID
    QString appName; // or the label of the device's storage
    QString remoteFolderPath; // "/" is the root of the app container or storage
    QString localFolderPath; // absolute
    SyncMode syncMode = SyncMode::biDirectional;
    bool deleteSyncEnabled = true; // only bi-directional pairs propagate deletions
    bool moveFilesEnabled = false;
    std::optional<QDateTime> lastSyncedAt; // UTC; end of the last successful run
    SyncStatus status;
    SyncProgress progress;

    // A device-storage pair, a pair without an app, or a device whose name holds "android" in any
    // letter case.
    bool isAndroid() const;
    // "Android" or "iPhone", the device word of the texts shown.
    QString deviceWord() const;
    // The mode as a pair row shows it: "Bi-directional", "To Android" / "To iPhone", "To Computer",
    // or with the move option "Move to " and the side.
    QString modeDisplayName() const;
    // The device side as the sync menu shows it: "<app> (Root)", "<storage>: <whole path>" or
    // "<app> / <last folder name>".
    QString displayRemotePath() const;

    // The copy that is stored: never a running state. Syncing becomes idle and the progress is zero;
    // the other statuses stay as they are.
    SyncPair storedCopy() const;

    // Every member; "lastSyncedAt" (seconds since 2001-01-01 00:00:00 UTC) only when there is a date.
    // Nothing when that date is invalid.
    std::optional<QJsonObject> toJson() const;
    // Tolerant of the members a new pair would have by default: "deleteSyncEnabled" (true),
    // "moveFilesEnabled" (false), "lastSyncedAt" (none), "status" (idle) and "progress" (zero) may be
    // missing or null; the other seven are required. A member of the wrong type fails, also an
    // optional one. Throws JSONDecodingError.
    static SyncPair fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    // The stored form of a whole list: one compact JSON array in list order; nothing when a pair cannot
    // be encoded.
    static std::optional<QByteArray> encodeList(const QList<SyncPair>& pairs);
    // All or nothing: one unreadable element fails the whole list. Throws JSONDecodingError.
    static QList<SyncPair> decodeList(const QByteArray& data);

    bool operator==(const SyncPair&) const = default;
};
