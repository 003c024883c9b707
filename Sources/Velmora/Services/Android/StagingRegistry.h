#pragma once

#include "Services/Android/StagedItem.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

// The staging copies that are running, at most one per key (a phone and a path on it), so that every
// caller that asks for an item while it is being copied gets the same copy instead of starting another
// one into the same place. Copies run on the pool for long work (longRunningPool()), so that they never
// hold up the short tasks of the global pool; when the registry goes, it asks them to stop and waits
// until they have ended, so none outlives the service whose members it uses.
class StagingRegistry {
public:
    using Copy = std::function<void(std::stop_token)>;

    StagingRegistry() = default;
    ~StagingRegistry();
    StagingRegistry(const StagingRegistry&) = delete;
    StagingRegistry& operator=(const StagingRegistry&) = delete;

    // The running copy for key; else, when isCurrent() says the finished item at path can be used as it
    // is, that item; else a new copy that runs `copy`, whose error (if it throws) is the item's error.
    StagedItem stage(
        const QString& key, const QString& path, const std::function<bool()>& isCurrent, Copy copy);
    // Number of copies still running.
    int runningCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    QHash<QString, StagedItem> m_running;
    int m_runningCount = 0;
    std::stop_source m_stop;
};
