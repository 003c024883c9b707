/*
 * Ties an MTP client, the answer watch over its transport and the phone's session turn into one
 * move-only object. Its end() drops the client, then the watch, then gives the turn up, passing on
 * any time-out the watch recorded.
 */
#include "MTPSession.h"

#include <utility>

MTPSession::MTPSession(MTPSessionTurn turn, std::shared_ptr<MTPTransportProtocol> transport)
    : m_turn(std::move(turn))
    , m_watch(std::make_shared<MTPAnswerWatch>(std::move(transport)))
    , m_client(std::make_unique<MTPClient>(m_watch))
{
}

MTPSession& MTPSession::operator=(MTPSession&& other) noexcept
{
    if (this != &other) {
        end();
        m_client = std::move(other.m_client);
        m_watch = std::move(other.m_watch);
        m_turn = std::move(other.m_turn);
    }
    return *this;
}

MTPSession::~MTPSession()
{
    end();
}

void MTPSession::end() noexcept
{
    if (!m_client)
        return;
    m_client.reset();
    // Read before the watch goes, since the watch is what recorded the time-out.
    const std::optional<MTPTransportError> timeOut = m_watch->timeOut();
    // With the client, the watch held the phone's transport: the USB interface is free once it goes.
    m_watch.reset();
    if (timeOut)
        m_turn.endAtTimeOut(*timeOut);
    else
        m_turn.end();
}
