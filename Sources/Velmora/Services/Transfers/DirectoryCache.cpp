/*
 * Keeps listings in a QHash by key, with a std::list of keys in store order beside it. Each entry
 * holds the iterator to its own key in that list, so one removal erases both without searching.
 * Every public call takes m_mutex; the Locked helpers run under it.
 */
#include "Services/Transfers/DirectoryCache.h"

#include <utility>

DirectoryCache::DirectoryCache(double ttlSeconds, Clock clock)
    : m_ttl(ttlSeconds)
    , m_clock(std::move(clock))
{
}

std::optional<QList<FileItem>> DirectoryCache::get(const QString& key)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return std::nullopt;
    // The expiry test is strict: with a 30 s time to live, a listing stored at t=0 is still
    // returned at t=30 but removed when read at t=30.1.
    const std::chrono::duration<double> age = m_clock() - entry->timestamp;
    if (age > m_ttl) {
        removeLocked(entry);
        return std::nullopt;
    }
    return entry->items;
}

void DirectoryCache::set(const QString& key, const QList<FileItem>& items)
{
    const std::lock_guard lock(m_mutex);
    const auto timestamp = m_clock();
    // An existing key is removed and put back at the end of the store order, so replacing it makes
    // it the newest. Eviction happens only for a new key: with 200 held, the 201st evicts the
    // front key.
    if (const auto existing = m_entries.find(key); existing != m_entries.end())
        removeLocked(existing);
    else if (std::size_t(m_entries.size()) >= maxEntries)
        evictOldestLocked();
    const auto order = m_storeOrder.insert(m_storeOrder.end(), key);
    m_entries.insert(key, CacheEntry { items, timestamp, order });
}

void DirectoryCache::invalidate(const QString& key)
{
    const std::lock_guard lock(m_mutex);
    if (const auto entry = m_entries.find(key); entry != m_entries.end())
        removeLocked(entry);
}

void DirectoryCache::clearAll()
{
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_storeOrder.clear();
}

void DirectoryCache::removeLocked(QHash<QString, CacheEntry>::iterator entry)
{
    m_storeOrder.erase(entry->order);
    m_entries.erase(entry);
}

void DirectoryCache::evictOldestLocked()
{
    if (m_storeOrder.empty())
        return;
    if (const auto oldest = m_entries.find(m_storeOrder.front()); oldest != m_entries.end())
        removeLocked(oldest);
}
