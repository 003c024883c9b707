#pragma once

#include "Models/Files/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

// Folder listings kept in memory for a limited time, under keys that the user of the cache chooses
// (compared exactly, case-sensitive). A listing is returned while it is no older than the time to live;
// expiry is tested only when a listing is read, so an expired one stays until it is read, replaced,
// invalidated, cleared or evicted. At most maxEntries listings are held: storing one more evicts the
// listing stored longest ago.
//
// Any thread may call any operation; each one holds the cache's lock from start to end and costs one
// keyed access.
class DirectoryCache {
public:
    // Ages are measured on a monotonic clock, so a change of the wall clock neither keeps nor drops
    // listings early.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::size_t maxEntries = 200;

    explicit DirectoryCache(double ttlSeconds, Clock clock = std::chrono::steady_clock::now);

    // The listing while its age is at most the time to live (an empty listing is a hit); an expired
    // one is removed and gives nothing.
    std::optional<QList<FileItem>> get(const QString& key);
    // Stores the listing with the current time, replacing any listing under the key and restarting its
    // age.
    void set(const QString& key, const QList<FileItem>& items);
    void invalidate(const QString& key);
    void clearAll();

    double ttlSeconds() const { return m_ttl.count(); }

private:
    struct CacheEntry {
        QList<FileItem> items;
        std::chrono::steady_clock::time_point timestamp;
        // Where the key stands in m_storeOrder.
        std::list<QString>::iterator order;
    };

    // Both expect m_mutex held.
    void removeLocked(QHash<QString, CacheEntry>::iterator entry);
    void evictOldestLocked();

    const std::chrono::duration<double> m_ttl;
    const Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, CacheEntry> m_entries;
    // Keys, stored longest ago first.
    std::list<QString> m_storeOrder;
};
