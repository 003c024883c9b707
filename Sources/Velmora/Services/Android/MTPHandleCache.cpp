#include "MTPHandleCache.h"

std::optional<quint32> MTPHandleCache::lookup(
    const QString& deviceID, quint32 storageID, const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return lookupLocked(Key { deviceID, storageID, path });
}

void MTPHandleCache::insert(const QString& deviceID, quint32 storageID, const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    m_handles.insert(Key { deviceID, storageID, path }, handle);
}

std::optional<quint32> MTPHandleCache::lookup(
    const QString& deviceID, const QString& attachment, quint32 storageID, const QString& path) const
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) != attachment)
        return std::nullopt;
    return lookupLocked(Key { deviceID, storageID, path });
}

void MTPHandleCache::insert(const QString& deviceID, const QString& attachment, quint32 storageID,
    const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    if (m_attachments.value(deviceID) == attachment)
        m_handles.insert(Key { deviceID, storageID, path }, handle);
}

std::optional<quint32> MTPHandleCache::lookupLocked(const Key& key) const
{
    const auto found = m_handles.constFind(key);
    if (found == m_handles.cend() || *found == rootHandle)
        return std::nullopt;
    return *found;
}

void MTPHandleCache::removeTree(const QString& deviceID, const QString& path)
{
    const QString below = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    std::lock_guard lock(m_mutex);
    m_handles.removeIf([&](const QHash<Key, quint32>::iterator& entry) {
        const Key& key = entry.key();
        return key.deviceID == deviceID && (key.path == path || key.path.startsWith(below));
    });
}

void MTPHandleCache::removeDevice(const QString& deviceID)
{
    std::lock_guard lock(m_mutex);
    m_handles.removeIf(
        [&](const QHash<Key, quint32>::iterator& entry) { return entry.key().deviceID == deviceID; });
    m_attachments.remove(deviceID);
}

void MTPHandleCache::sessionOpened(const QString& deviceID, const QString& attachment)
{
    if (attachment.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    const auto known = m_attachments.constFind(deviceID);
    if (known != m_attachments.cend() && *known == attachment)
        return;
    m_handles.removeIf(
        [&](const QHash<Key, quint32>::iterator& entry) { return entry.key().deviceID == deviceID; });
    m_attachments.insert(deviceID, attachment);
}

qsizetype MTPHandleCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}
