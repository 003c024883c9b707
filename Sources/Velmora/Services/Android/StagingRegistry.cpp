#include "StagingRegistry.h"

#include "Platform/Background.h"

#include <memory>

StagingRegistry::~StagingRegistry()
{
    std::unique_lock lock(m_mutex);
    // Those that nobody wanted any more are stopping already.
    for (const Running& running : std::as_const(m_running))
        running.demand->end();
    m_ended.wait(lock, [this] { return m_runningCount == 0; });
}

StagedItem StagingRegistry::stage(const QString& key, const QString& path,
    const std::function<bool()>& isCurrent, Copy copy, const std::stop_token& wanted)
{
    std::lock_guard lock(m_mutex);
    if (const auto running = m_running.constFind(key);
        running != m_running.cend() && running->demand->add(wanted))
        return running->item;
    if (isCurrent())
        return StagedItem::ready(path);

    auto outcome = std::make_shared<StagingCopyOutcome>();
    auto demand = std::make_shared<StagingCopyDemand>();
    demand->add(wanted);
    const StagedItem item(path, outcome);
    m_running.insert(key, Running { item, demand });
    ++m_runningCount;
    runLongRunning([this, key, outcome, demand, copy = std::move(copy)] {
        std::exception_ptr failure;
        try {
            copy(demand->stop());
        } catch (...) {
            failure = std::current_exception();
        }
        // Out of the list before anyone learns the outcome, so that whoever asks next, having seen it,
        // gets a fresh look at the staged item rather than this ended copy. A copy that took the place
        // of this one stays.
        {
            std::lock_guard ending(m_mutex);
            if (const auto listed = m_running.constFind(key);
                listed != m_running.cend() && listed->demand == demand)
                m_running.erase(listed);
        }
        outcome->finish(failure);
        std::lock_guard ending(m_mutex);
        --m_runningCount;
        m_ended.notify_all();
    });
    return item;
}

int StagingRegistry::runningCount() const
{
    std::lock_guard lock(m_mutex);
    return m_runningCount;
}
