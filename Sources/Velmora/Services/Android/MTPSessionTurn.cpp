/*
 * Holds a pointer to MTPSessionTurns together with the phone and the ticket it was granted. end()
 * and endAtTimeOut() swap the pointer to null before calling back, so a turn is handed back at
 * most once and a moved-from turn hands back nothing.
 */
#include "MTPSessionTurn.h"

#include "Services/Android/MTPSessionTurns.h"

#include <utility>

MTPSessionTurn::MTPSessionTurn(MTPSessionTurns& turns, QString phone, std::uint64_t ticket)
    : m_turns(&turns)
    , m_phone(std::move(phone))
    , m_ticket(ticket)
{
}

MTPSessionTurn::MTPSessionTurn(MTPSessionTurn&& other) noexcept
    : m_turns(std::exchange(other.m_turns, nullptr))
    , m_phone(std::move(other.m_phone))
    , m_ticket(other.m_ticket)
{
}

MTPSessionTurn& MTPSessionTurn::operator=(MTPSessionTurn&& other) noexcept
{
    if (this != &other) {
        end();
        m_turns = std::exchange(other.m_turns, nullptr);
        m_phone = std::move(other.m_phone);
        // The ticket is only copied; the null pointer left in other is what keeps it from handing
        // the turn back.
        m_ticket = other.m_ticket;
    }
    return *this;
}

MTPSessionTurn::~MTPSessionTurn()
{
    end();
}

void MTPSessionTurn::end() noexcept
{
    if (MTPSessionTurns* turns = std::exchange(m_turns, nullptr))
        turns->end(m_phone, m_ticket, nullptr);
}

void MTPSessionTurn::endAtTimeOut(const MTPTransportError& timeOut) noexcept
{
    if (MTPSessionTurns* turns = std::exchange(m_turns, nullptr))
        turns->end(m_phone, m_ticket, &timeOut);
}
