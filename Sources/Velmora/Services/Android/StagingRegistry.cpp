#include "StagingRegistry.h"

#include "Platform/Background.h"

#include <memory>

StagingRegistry::~StagingRegistry()
{
    m_stop.request_stop();
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_runningCount == 0; });
}

StagedItem StagingRegistry::stage(
    const QString& key, const QString& path, const std::function<bool()>& isCurrent, Copy copy)
{
    std::lock_guard lock(m_mutex);
    if (const auto running = m_running.constFind(key); running != m_running.cend())
        return *running;
    if (isCurrent())
        return StagedItem::ready(path);

    auto outcome = std::make_shared<StagingCopyOutcome>();
    const StagedItem item(path, outcome);
    m_running.insert(key, item);
    ++m_runningCount;
    runLongRunning([this, key, outcome, copy = std::move(copy), stop = m_stop.get_token()] {
        std::exception_ptr failure;
        try {
            copy(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        // Out of the list before anyone learns the outcome, so that whoever asks next, having seen it,
        // gets a fresh look at the staged item rather than this ended copy.
        {
            std::lock_guard ending(m_mutex);
            m_running.remove(key);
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
