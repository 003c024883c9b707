/*
 * Records a staging copy's end once and delivers it to blocking waiters through a condition
 * variable and to ended()'s futures through promises. A promise asked for before the end is parked
 * in m_endings and finished by finish(); one asked for afterwards is finished at once with the
 * stored failure.
 */
#include "StagingCopyOutcome.h"

#include "Platform/BlockingWait.h"

#include <utility>

namespace {

void tellEnd(QPromise<void>& ending, const std::exception_ptr& failure)
{
    if (failure)
        ending.setException(failure);
    ending.finish();
}

} // namespace

void StagingCopyOutcome::finish(std::exception_ptr failure)
{
    std::vector<std::shared_ptr<QPromise<void>>> endings;
    {
        const std::lock_guard lock(m_mutex);
        // A second finish is ignored, so the first outcome stands.
        if (m_hasEnded)
            return;
        m_hasEnded = true;
        m_failure = failure;
        endings.swap(m_endings);
    }
    m_ended.notify_all();
    // Outside the lock: their continuations run inside this call.
    for (const std::shared_ptr<QPromise<void>>& ending : endings)
        tellEnd(*ending, failure);
}

QFuture<void> StagingCopyOutcome::ended() const
{
    auto ending = std::make_shared<QPromise<void>>();
    ending->start();
    QFuture<void> future = ending->future();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_mutex);
        // Before the end the promise is parked for finish(); afterwards it is finished below,
        // outside the lock.
        if (!m_hasEnded) {
            m_endings.push_back(std::move(ending));
            return future;
        }
        failure = m_failure;
    }
    tellEnd(*ending, failure);
    return future;
}

bool StagingCopyOutcome::hasEnded() const
{
    const std::lock_guard lock(m_mutex);
    return m_hasEnded;
}

bool StagingCopyOutcome::wait(std::chrono::milliseconds limit, const std::stop_token& stop) const
{
    const BlockingWait blocking;
    std::unique_lock lock(m_mutex);
    // False when the limit passes or stop is requested before the end.
    return m_ended.wait_for(lock, stop, limit, [this] { return m_hasEnded; });
}

void StagingCopyOutcome::get() const
{
    const BlockingWait blocking;
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_hasEnded; });
    if (m_failure)
        std::rethrow_exception(m_failure);
}
