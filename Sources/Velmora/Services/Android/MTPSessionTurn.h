#pragma once

#include <QString>

#include <cstdint>

class MTPSessionTurns;
class MTPTransportError;

// One session's turn on a phone (MTPSessionTurns), from when it was given until this object goes (or
// end() is called): the next session waiting for the phone then gets it. Move-only.
class MTPSessionTurn {
public:
    MTPSessionTurn(MTPSessionTurn&& other) noexcept;
    MTPSessionTurn& operator=(MTPSessionTurn&& other) noexcept;
    MTPSessionTurn(const MTPSessionTurn&) = delete;
    MTPSessionTurn& operator=(const MTPSessionTurn&) = delete;
    ~MTPSessionTurn();

    const QString& phone() const { return m_phone; }
    // Gives the turn up now; nothing when it was given up already.
    void end() noexcept;
    // Gives the turn up after the session ended at a time-out of the phone: the sessions waiting for the
    // phone now fail at once with that failure.
    void endAtTimeOut(const MTPTransportError& timeOut) noexcept;

private:
    friend class MTPSessionTurns;
    MTPSessionTurn(MTPSessionTurns& turns, QString phone, std::uint64_t ticket);

    MTPSessionTurns* m_turns;
    QString m_phone;
    std::uint64_t m_ticket;
};
