#pragma once

#include <atomic>
#include <chrono>
#include <memory>

// A monotonic clock for tests: every reading is one step later than the one before, whatever the real
// time, so that code which measures time sees the same times on every run. Copies share one count (it
// is handed around as a std::function), and readings from several threads are safe.
class SteppingClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    explicit SteppingClock(std::chrono::steady_clock::duration step)
        : m_state(std::make_shared<State>(step))
    {
    }

    time_point operator()() const { return time_point(m_state->step * m_state->readings++); }

    // The time that the reading number n (counting from 0) gives.
    time_point reading(long long n) const { return time_point(m_state->step * n); }
    long long readings() const { return m_state->readings; }

private:
    struct State {
        explicit State(std::chrono::steady_clock::duration step)
            : step(step)
        {
        }
        const std::chrono::steady_clock::duration step;
        std::atomic<long long> readings = 0;
    };
    std::shared_ptr<State> m_state;
};
