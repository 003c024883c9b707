#pragma once

#include "Fixtures/EventWait.h"

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Where a background call waits until the test lets it go on.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // Lets every waiting call go and waits until each has left pass(): a call that is still waking up
    // would otherwise touch the gate's mutex after it was destroyed.
    ~Gate()
    {
        std::unique_lock lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_departures == m_arrivals; });
    }

    // Waits until open(); after the backstop it goes on by itself, so a test that fails before opening
    // cannot hang the run.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        m_changed.notify_all();
        m_changed.wait_for(lock, EventWait::backstop, [this] { return m_open; });
        ++m_departures;
        m_changed.notify_all();
    }
    // True once a call waits at the gate (or went through it); the GUI thread goes on handling events
    // meanwhile, since the call may depend on them.
    bool waitForArrival(int arrivals = 1)
    {
        return waitUntil([this, arrivals] {
            const std::lock_guard lock(m_mutex);
            return m_arrivals >= arrivals;
        });
    }
    int arrivals() const
    {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    // The calls that have gone through (or that the backstop let go).
    int departures() const
    {
        const std::lock_guard lock(m_mutex);
        return m_departures;
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrivals = 0;
    int m_departures = 0;
    bool m_open = false;
};
