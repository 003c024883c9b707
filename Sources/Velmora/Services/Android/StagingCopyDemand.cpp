#include "StagingCopyDemand.h"

bool StagingCopyDemand::add(const std::stop_token& wanted)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended)
            return false;
        if (!wanted.stop_possible()) {
            m_keptForGood = true;
            return true;
        }
        ++m_waiting;
    }
    // Made outside the lock: a stop requested already withdraws the caller at once, inside this call.
    auto withdrawal = std::make_unique<std::stop_callback<Withdrawal>>(wanted, Withdrawal { this });
    const std::lock_guard lock(m_mutex);
    m_withdrawals.push_back(std::move(withdrawal));
    return true;
}

void StagingCopyDemand::withdraw()
{
    {
        const std::lock_guard lock(m_mutex);
        if (--m_waiting > 0 || m_keptForGood || m_ended)
            return;
        m_ended = true;
    }
    // Outside the lock: the copy's own stop callbacks run inside this call.
    m_stop.request_stop();
}

void StagingCopyDemand::end()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_stop.request_stop();
}
