/*
 * Keeps an in-memory transport for tests. sendMessage appends to an outgoing queue, which a test
 * drains with popOutgoing or copies with outgoingMessages. receiveMessage takes from an incoming
 * queue that enqueueIncoming fills, first in, first out. The open flag gates only send and
 * receive. close clears the flag and empties both queues, so messages queued before a close are
 * lost and must be queued again after reopening.
 */
#include "MockADBTransport.h"

#include "ADBError.h"

void MockADBTransport::open()
{
    std::lock_guard lock(m_mutex);
    m_isOpen = true;
}

void MockADBTransport::close() noexcept
{
    std::lock_guard lock(m_mutex);
    m_isOpen = false;
    m_outgoingMessages.clear();
    m_incomingMessages.clear();
}

void MockADBTransport::sendMessage(const ADBMessage& message)
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen)
        throw ADBError::notConnected();
    m_outgoingMessages.push_back(message);
}

ADBMessage MockADBTransport::receiveMessage()
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen)
        throw ADBError::notConnected();
    // An empty queue is reported as a timeout at once, with no waiting, so a test that forgets to
    // queue a reply fails straight away.
    if (m_incomingMessages.empty())
        throw ADBError::timeout();
    ADBMessage message = std::move(m_incomingMessages.front());
    m_incomingMessages.pop_front();
    return message;
}

void MockADBTransport::enqueueIncoming(ADBMessage message)
{
    std::lock_guard lock(m_mutex);
    m_incomingMessages.push_back(std::move(message));
}

std::optional<ADBMessage> MockADBTransport::popOutgoing()
{
    std::lock_guard lock(m_mutex);
    if (m_outgoingMessages.empty())
        return std::nullopt;
    ADBMessage message = std::move(m_outgoingMessages.front());
    m_outgoingMessages.pop_front();
    return message;
}

bool MockADBTransport::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_isOpen;
}

std::vector<ADBMessage> MockADBTransport::outgoingMessages() const
{
    std::lock_guard lock(m_mutex);
    // The copy is taken under the lock, so the returned vector does not change when the transport
    // is used afterwards.
    return { m_outgoingMessages.begin(), m_outgoingMessages.end() };
}

std::vector<ADBMessage> MockADBTransport::incomingMessages() const
{
    std::lock_guard lock(m_mutex);
    return { m_incomingMessages.begin(), m_incomingMessages.end() };
}
