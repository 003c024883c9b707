#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// Handles of folders that listings and path walks have found, so that a path walked once is not walked
// again. A handle means something only on the phone and storage it came from, so entries are kept per
// phone (DeviceInfo::attachedDeviceKey(): two phones that report one serial number are two phones) and
// storage: after one phone is replaced by another, the new phone's paths are walked afresh instead of
// being answered with the first phone's handles.
//
// Paths are storage-relative and canonical ("/DCIM/Camera": no doubled or trailing slashes). A folder
// that is renamed or deleted takes its entry and the entries of everything below it out (removeTree),
// so that a new folder of the old name is walked afresh instead of being answered with a handle that
// names another object or none. Every call takes the lock for that one operation only.
//
// A phone plugged in again hands out new handles. The cache knows the attachment of each phone's last
// session (sessionOpened) and keeps only handles of that one: the forms of lookup() and insert() that
// name the session's attachment find nothing and keep nothing for another, so a session still running
// over an earlier attachment (or over another phone that reports the same identifier) neither uses
// the current handles nor leaves its own among them.
//
// An entry is a picture of the past all the same: the phone's own apps rename a folder keeping its
// handle (a gallery renames an album), or delete it and make another one of its name. Before a use relies
// on an entry, the phone's description of the handle confirms it (DeviceFileService); an entry found or
// confirmed in one of the phone's sessions (sessionOpened) since the use began is not asked about again
// (lookupForUse(): a call of one session, or a folder upload or a sync run of many: MTPWork).
class MTPHandleCache {
public:
    // The handle that stands for the top level of a storage; as a cached value it counts as no entry.
    static constexpr quint32 rootHandle = 0xFFFFFFFF;

    std::optional<quint32> lookup(const QString& deviceID, quint32 storageID, const QString& path) const;
    void insert(const QString& deviceID, quint32 storageID, const QString& path, quint32 handle);
    // The same for a session over `attachment`: nothing is found or kept unless it is the phone's
    // attachment as the last sessionOpened() gave it (none given counts as the empty one).
    std::optional<quint32> lookup(
        const QString& deviceID, const QString& attachment, quint32 storageID, const QString& path) const;
    void insert(const QString& deviceID, const QString& attachment, quint32 storageID, const QString& path,
        quint32 handle);
    // An entry as a use that runs over `attachment` finds it: its handle, and whether the phone's
    // description showed it so in one of the phone's sessions after the first `sessionsBefore`, those of
    // the use (an entry kept in a session counts as shown in it). Nothing is found as lookup() finds
    // nothing.
    struct UseEntry {
        quint32 handle = 0;
        bool confirmed = false;
    };
    std::optional<UseEntry> lookupForUse(const QString& deviceID, const QString& attachment,
        quint32 storageID, const QString& path, quint64 sessionsBefore) const;
    // The sessions opened on the phone so far; the last one is its current session.
    quint64 sessionsOpened(const QString& deviceID) const;
    // The phone described the entry's handle as the entry holds it, in its current session.
    void confirm(const QString& deviceID, const QString& attachment, quint32 storageID, const QString& path,
        quint32 handle);
    // Drops the phone's entries for path and every path below it, in all of its storages (an item's
    // storage is not always known, and a dropped entry only costs a walk). "/" drops all of them.
    void removeTree(const QString& deviceID, const QString& path);
    // Drops every entry of the phone: it has left the device list.
    void removeDevice(const QString& deviceID);
    // An MTP session was opened on the phone over the given attachment (MTPTransportProtocol::attachment),
    // and is the phone's current session until the next one opens (a phone serves one at a time). One
    // other than the last seen means the phone was plugged in again and hands out new handles, so its
    // entries are dropped; an empty attachment (unknown) drops nothing.
    void sessionOpened(const QString& deviceID, const QString& attachment);
    qsizetype size() const;

private:
    struct Key {
        QString deviceID;
        quint32 storageID;
        QString path;

        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.deviceID, key.storageID, key.path);
    }

    struct Value {
        quint32 handle = 0;
        // The phone's session (m_sessions) in which the entry was kept or last confirmed.
        quint64 shownInSession = 0;
    };

    // Expect m_mutex held.
    // The entry of the key; none for the root handle, which counts as no entry.
    const Value* entryLocked(const Key& key) const;
    void insertLocked(const Key& key, quint32 handle);

    mutable std::mutex m_mutex;
    QHash<Key, Value> m_handles;
    QHash<QString, QString> m_attachments;
    // The number of sessions opened on each phone so far: the last one is its current session.
    QHash<QString, quint64> m_sessions;
};
