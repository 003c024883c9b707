/*
 * Keeps MTP object handles per phone, storage and path behind one mutex, each tagged with the
 * count of the phone's sessions at the time it was kept or last confirmed. sessionOpened()
 * advances that count in m_sessions. When a phone's attachment changes, sessionOpened() drops the
 * phone's entries and records the new attachment in m_attachments. The forms of lookup and insert
 * that name an attachment, lookupForUse and confirm do nothing unless their attachment matches
 * that record.
 */
#include "MTPHandleCache.h"

std::optional<quint32> MTPHandleCache::lookup(
    const QString& deviceID, quint32 storageID, const QString& path) const
{
    std::lock_guard lock(m_mutex);
    const Value* entry = entryLocked(Key { deviceID, storageID, path });
    return entry ? std::optional(entry->handle) : std::nullopt;
}

void MTPHandleCache::insert(const QString& deviceID, quint32 storageID, const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    insertLocked(Key { deviceID, storageID, path }, handle);
}

std::optional<quint32> MTPHandleCache::lookup(
    const QString& deviceID, const QString& attachment, quint32 storageID, const QString& path) const
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) != attachment)
        return std::nullopt;
    const Value* entry = entryLocked(Key { deviceID, storageID, path });
    return entry ? std::optional(entry->handle) : std::nullopt;
}

void MTPHandleCache::insert(const QString& deviceID, const QString& attachment, quint32 storageID,
    const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) == attachment)
        insertLocked(Key { deviceID, storageID, path }, handle);
}

std::optional<MTPHandleCache::UseEntry> MTPHandleCache::lookupForUse(const QString& deviceID,
    const QString& attachment, quint32 storageID, const QString& path, quint64 sessionsBefore) const
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) != attachment)
        return std::nullopt;
    const Value* entry = entryLocked(Key { deviceID, storageID, path });
    if (!entry)
        return std::nullopt;
    // Example: a use that began when sessionsOpened() gave 3 passes 3. An entry kept or confirmed
    // in session 4 comes back confirmed (4 > 3); one last shown in session 3 does not.
    return UseEntry { entry->handle, entry->shownInSession > sessionsBefore };
}

quint64 MTPHandleCache::sessionsOpened(const QString& deviceID) const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.value(deviceID);
}

void MTPHandleCache::confirm(const QString& deviceID, const QString& attachment, quint32 storageID,
    const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) != attachment)
        return;
    const auto found = m_handles.find(Key { deviceID, storageID, path });
    // Only an entry still holding the described handle is marked. One that another insert has
    // replaced since keeps its own session number.
    if (found != m_handles.end() && found->handle == handle)
        found->shownInSession = m_sessions.value(deviceID);
}

const MTPHandleCache::Value* MTPHandleCache::entryLocked(const Key& key) const
{
    const auto found = m_handles.constFind(key);
    return found == m_handles.cend() || found->handle == rootHandle ? nullptr : &*found;
}

void MTPHandleCache::insertLocked(const Key& key, quint32 handle)
{
    // QHash::insert replaces any entry of the key, so inserting again stores the new handle and
    // counts it as shown in the current session.
    m_handles.insert(key, Value { handle, m_sessions.value(key.deviceID) });
}

void MTPHandleCache::removeTree(const QString& deviceID, const QString& path)
{
    // With the slash added, "/DCIM" also drops "/DCIM/Camera" but not "/DCIMX". A path already
    // ending in a slash, such as "/", matches every path below it. The storage ID is not compared.
    const QString below = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    std::lock_guard lock(m_mutex);
    m_handles.removeIf([&](const QHash<Key, Value>::iterator& entry) {
        const Key& key = entry.key();
        return key.deviceID == deviceID && (key.path == path || key.path.startsWith(below));
    });
}

void MTPHandleCache::removeDevice(const QString& deviceID)
{
    std::lock_guard lock(m_mutex);
    m_handles.removeIf(
        [&](const QHash<Key, Value>::iterator& entry) { return entry.key().deviceID == deviceID; });
    // The attachment goes too, so the next sessionOpened() with a non-empty attachment records it
    // afresh.
    m_attachments.remove(deviceID);
}

void MTPHandleCache::sessionOpened(const QString& deviceID, const QString& attachment)
{
    std::lock_guard lock(m_mutex);
    // Counted on from the phone's earlier sessions, also when it left the device list meanwhile: an entry
    // confirmed in one of them never counts as confirmed in this one.
    ++m_sessions[deviceID];
    // An unknown attachment changes neither the entries nor the recorded attachment, though the
    // session has already been counted.
    if (attachment.isEmpty())
        return;
    const auto known = m_attachments.constFind(deviceID);
    if (known != m_attachments.cend() && *known == attachment)
        return;
    // On the first attachment seen or a different one, the phone's entries in every storage go
    // before the new attachment is recorded.
    m_handles.removeIf(
        [&](const QHash<Key, Value>::iterator& entry) { return entry.key().deviceID == deviceID; });
    m_attachments.insert(deviceID, attachment);
}

qsizetype MTPHandleCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}
