#pragma once

#include "Services/Android/MTPSessionTurn.h"

#include <OstraMTP/MTPTransportError.h>

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

// The order in which the application's MTP sessions use each phone. A phone serves one session at a
// time: over USB the kernel gives its MTP interface to one claim only, and the phone itself keeps one
// session. So every use of a phone (a listing, a transfer, a refresh of its figures, a step of a sync run)
// takes a turn on it first and holds it until its session has ended; turns on a phone are given in the
// order they were asked for, so that a listing asked for during a long transfer comes before the
// transfers queued after it. Phones are told apart by the keys their users give (where each is plugged in
// as well as its serial number: two phones that report one serial number are two phones); different
// phones never wait for each other.
//
// A session that ends at a time-out of the phone (MTPSessionTurn::endAtTimeOut) ends the waits of the
// sessions that asked for the phone before that moment, with its failure: each would otherwise reach the
// phone in turn and wait out a time-out of its own. A session asked for afterwards tries the phone again,
// which may answer by then; whoever asks meanwhile waits for that try. A phone that is gone costs a
// waiting session no time-out (its transport finds no such device, at once), and one plugged in again
// meanwhile is a new attachment, which the sessions waiting for it reach.
//
// Thread-safe. A thread that holds a phone's turn must not ask for it again (it would wait for itself):
// such a request fails at once instead.
class MTPSessionTurns {
public:
    MTPSessionTurns() = default;
    MTPSessionTurns(const MTPSessionTurns&) = delete;
    MTPSessionTurns& operator=(const MTPSessionTurns&) = delete;
    // Every turn must have ended by then.
    ~MTPSessionTurns() = default;

    // The phone's turn, once the sessions that hold it or asked for it before have ended. A stop request
    // ends the wait with OperationCancelled, a session before it that ends at a time-out with its
    // MTPTransportError; a request from the thread that holds the turn throws std::logic_error.
    MTPSessionTurn take(const QString& phone, const std::stop_token& stop = {});
    // The phone's turn at once, when no session holds it and none waits for it; none otherwise.
    std::optional<MTPSessionTurn> takeIfFree(const QString& phone);

    // The sessions waiting for the phone's turn now (for tests that make a session wait at a gate).
    std::size_t waitingCount(const QString& phone) const;
    // Whether a session holds the phone's turn now.
    bool isHeld(const QString& phone) const;

private:
    friend class MTPSessionTurn;

    struct Phone {
        std::deque<std::uint64_t> waiting; // tickets, oldest first
        std::optional<std::uint64_t> holder;
        std::thread::id holderThread;
        // The time-out of the last session that ended at one, for the tickets below failedBelow.
        std::optional<MTPTransportError> failure;
        std::uint64_t failedBelow = 0;
    };

    // timeOut: the session ended at this time-out of the phone.
    void end(const QString& phone, std::uint64_t ticket, const MTPTransportError* timeOut);
    MTPSessionTurn grant(Phone& state, const QString& phone, std::uint64_t ticket);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    // A map, whose entries stay where they are while others come and go: waiters hold on to theirs.
    std::map<QString, Phone> m_phones;
    std::uint64_t m_nextTicket = 0;
};
