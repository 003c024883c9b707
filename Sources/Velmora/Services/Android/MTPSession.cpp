#include "MTPSession.h"

#include <utility>

MTPSession::MTPSession(MTPSessionTurn turn, std::unique_ptr<MTPClient> client)
    : m_turn(std::move(turn))
    , m_client(std::move(client))
{
}

MTPSession& MTPSession::operator=(MTPSession&& other) noexcept
{
    m_client = std::move(other.m_client);
    m_turn = std::move(other.m_turn);
    return *this;
}
