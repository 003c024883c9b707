/*
 * Maps a device ID, storage ID and path to an MTP object handle. Each method holds m_mutex for its
 * whole body, so calls from several threads do not interleave.
 */
#include "MTPHandleCache.h"

std::optional<quint32> MTPHandleCache::lookup(
    const QString& deviceID, quint32 storageID, const QString& path) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_handles.constFind(Key { deviceID, storageID, path });
    // A stored rootHandle counts as a miss, so a caller never gets it back as a cached handle.
    if (found == m_handles.cend() || *found == rootHandle)
        return std::nullopt;
    return *found;
}

void MTPHandleCache::insert(const QString& deviceID, quint32 storageID, const QString& path, quint32 handle)
{
    std::lock_guard lock(m_mutex);
    m_handles.insert(Key { deviceID, storageID, path }, handle);
}

qsizetype MTPHandleCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}
