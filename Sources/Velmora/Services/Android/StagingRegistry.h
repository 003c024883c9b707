#pragma once

#include "Services/Android/StagedItem.h"
#include "Services/Android/StagingCopyDemand.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

// The staging copies that are running, at most one per key (a phone and a path on it) that callers are
// handed, so that every caller that asks for an item while it is being copied gets the same copy instead
// of starting another one into the same place. Copies run on the pool for long work (longRunningPool()), so
// that they never hold up the short tasks of the global pool; when the registry goes, it asks them to stop
// and waits until they have ended, so none outlives the service whose members it uses.
class StagingRegistry {
public:
    using Copy = std::function<void(std::stop_token)>;

    StagingRegistry() = default;
    ~StagingRegistry();
    StagingRegistry(const StagingRegistry&) = delete;
    StagingRegistry& operator=(const StagingRegistry&) = delete;

    // The running copy for key; else, when isCurrent() says the finished item at path can be used as it
    // is, that item; else a new copy that runs `copy`, whose error (if it throws) is the item's error.
    // The caller wants the copy until `wanted` is requested to stop (for good when it cannot be): a copy
    // is stopped once none of its callers wants it (StagingCopyDemand), and one being stopped so is not
    // handed out again; a new copy takes its place.
    StagedItem stage(const QString& key, const QString& path, const std::function<bool()>& isCurrent,
        Copy copy, const std::stop_token& wanted = {});
    // Number of copies still running.
    int runningCount() const;

private:
    struct Running {
        StagedItem item;
        std::shared_ptr<StagingCopyDemand> demand;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    // The copy of each key that callers are handed; one that nobody wanted any more may still be
    // ending beside it.
    QHash<QString, Running> m_running;
    int m_runningCount = 0;
};
