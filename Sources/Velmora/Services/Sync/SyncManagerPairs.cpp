// SyncManager: the list of pairs and its stored form.

#include "SyncManager.h"

#include <algorithm>

void SyncManager::loadSyncPairs()
{
    setSyncPairs(m_store.load());
}

void SyncManager::setSyncPairs(QList<SyncPair> pairs)
{
    // An equal list changes nothing: no run is stopped and no signal is sent.
    if (pairs == m_syncPairs)
        return;
    m_syncPairs = std::move(pairs);
    // A run whose pair left the list ends at its next step.
    for (auto run = m_runs.cbegin(); run != m_runs.cend(); ++run) {
        // A run is kept only while some pair in the new list carries its id.
        const bool kept = std::any_of(m_syncPairs.cbegin(), m_syncPairs.cend(),
            [&](const SyncPair& pair) { return pair.id == run.key(); });
        if (!kept)
            run.value().request_stop();
    }
    emit syncPairsChanged();
}

void SyncManager::saveSyncPairs()
{
    QList<SyncPair> stored;
    stored.reserve(m_syncPairs.size());
    // Each pair is reduced to its storedCopy() before it is written, as SyncPairStore expects.
    std::transform(m_syncPairs.cbegin(), m_syncPairs.cend(), std::back_inserter(stored),
        [](const SyncPair& pair) { return pair.storedCopy(); });
    m_store.save(stored);
}

void SyncManager::updateSyncPair(const SyncPair& pair)
{
    const auto found = std::find_if(m_syncPairs.cbegin(), m_syncPairs.cend(),
        [&](const SyncPair& candidate) { return candidate.id == pair.id; });
    // An unknown id changes nothing and saves nothing.
    if (found == m_syncPairs.cend())
        return;
    // The change goes through setSyncPairs so that the equality check, the stopping of runs and
    // the signal all apply, and the list is then saved.
    QList<SyncPair> updated = m_syncPairs;
    updated[found - m_syncPairs.cbegin()] = pair;
    setSyncPairs(std::move(updated));
    saveSyncPairs();
}
