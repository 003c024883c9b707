#include "StagingCopyOutcome.h"

#include <utility>

void StagingCopyOutcome::finish(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_hasEnded)
            return;
        m_hasEnded = true;
        m_failure = std::move(failure);
    }
    m_ended.notify_all();
}

bool StagingCopyOutcome::hasEnded() const
{
    const std::lock_guard lock(m_mutex);
    return m_hasEnded;
}

bool StagingCopyOutcome::wait(std::chrono::milliseconds limit, const std::stop_token& stop) const
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, stop, limit, [this] { return m_hasEnded; });
}

bool StagingCopyOutcome::wait(const std::stop_token& stop) const
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait(lock, stop, [this] { return m_hasEnded; });
}

void StagingCopyOutcome::get() const
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_hasEnded; });
    if (m_failure)
        std::rethrow_exception(m_failure);
}
