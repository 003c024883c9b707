/*
 * Queues sessions per phone in ticket order behind one mutex and one condition variable. take()
 * appends a ticket and waits until the phone has no holder and that ticket is first. takeIfFree()
 * grants only when nobody holds or waits, and end() clears the holder and wakes every waiter to
 * check again. A phone's entry is erased once no one holds or waits.
 */
#include "MTPSessionTurns.h"

#include "Platform/OperationCancelled.h"

#include <algorithm>
#include <stdexcept>

MTPSessionTurn MTPSessionTurns::take(const QString& phone, const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    Phone& state = m_phones[phone];
    // A thread already holding this phone could only end that turn after take() returns, so
    // waiting here would never finish; the call is refused instead.
    if (state.holder && state.holderThread == std::this_thread::get_id())
        throw std::logic_error("An MTP session with " + phone.toStdString()
            + " is open on this thread already: a second one would wait for it for ever");
    const std::uint64_t ticket = m_nextTicket++;
    state.waiting.push_back(ticket);
    // The entry stays in the table while anyone waits or holds, so the reference stays good.
    const bool given
        = m_changed.wait(lock, stop, [&] { return !state.holder && state.waiting.front() == ticket; });
    if (!given) {
        state.waiting.erase(std::find(state.waiting.begin(), state.waiting.end(), ticket));
        if (state.waiting.empty() && !state.holder)
            m_phones.erase(phone);
        lock.unlock();
        // The one behind may be first now.
        m_changed.notify_all();
        throw OperationCancelled();
    }
    state.waiting.pop_front();
    return grant(state, phone, ticket);
}

std::optional<MTPSessionTurn> MTPSessionTurns::takeIfFree(const QString& phone)
{
    const std::lock_guard lock(m_mutex);
    Phone& state = m_phones[phone];
    if (state.holder || !state.waiting.empty())
        return std::nullopt;
    return grant(state, phone, m_nextTicket++);
}

MTPSessionTurn MTPSessionTurns::grant(Phone& state, const QString& phone, std::uint64_t ticket)
{
    state.holder = ticket;
    state.holderThread = std::this_thread::get_id();
    return MTPSessionTurn(*this, phone, ticket);
}

void MTPSessionTurns::end(const QString& phone, std::uint64_t ticket)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_phones.find(phone);
        // A ticket that no longer holds the phone is ignored, so a late or repeated end does not
        // free another session's turn.
        if (found == m_phones.end() || found->second.holder != ticket)
            return;
        found->second.holder.reset();
        found->second.holderThread = {};
        if (found->second.waiting.empty())
            m_phones.erase(found);
    }
    // Notified after the lock is released; every waiter checks again whether its ticket is now
    // first.
    m_changed.notify_all();
}

std::size_t MTPSessionTurns::waitingCount(const QString& phone) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_phones.find(phone);
    // find, unlike operator[] in take(), leaves no empty entry behind for a phone never asked for.
    return found == m_phones.end() ? 0 : found->second.waiting.size();
}

bool MTPSessionTurns::isHeld(const QString& phone) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_phones.find(phone);
    return found != m_phones.end() && found->second.holder.has_value();
}
