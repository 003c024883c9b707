/*
 * All copies of a confirmation share one promise through a shared State. Whichever copy answers
 * first fulfils it, and when the last copy goes, the destructor fulfils it with false.
 */
#include "DeletionConfirmation.h"

#include <mutex>

class DeletionConfirmation::State {
public:
    // Runs when the last shared owner is gone; after an earlier answer this call does nothing.
    ~State() { answer(false); }

    void answer(bool deleteFiles)
    {
        const std::lock_guard lock(m_mutex);
        // A promise can be set only once, and a second set_value throws, so the flag turns each
        // later answer into a no-op.
        if (m_answered)
            return;
        m_answered = true;
        m_promise.set_value(deleteFiles);
    }

    bool isAnswered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answered;
    }

    std::future<bool> future()
    {
        const std::lock_guard lock(m_mutex);
        // A promise hands out its future only once; a second call throws std::future_error.
        return m_promise.get_future();
    }

private:
    mutable std::mutex m_mutex;
    std::promise<bool> m_promise;
    bool m_answered = false;
};

DeletionConfirmation::DeletionConfirmation()
    : m_state(std::make_shared<State>())
{
}

void DeletionConfirmation::answer(bool deleteFiles) const
{
    m_state->answer(deleteFiles);
}

bool DeletionConfirmation::isAnswered() const
{
    return m_state->isAnswered();
}

std::future<bool> DeletionConfirmation::result() const
{
    return m_state->future();
}
