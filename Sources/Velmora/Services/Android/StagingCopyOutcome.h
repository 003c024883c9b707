#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>

// How one staging copy ended, shared by everyone who waits for it. Whoever runs the copy tells once
// how it ended; a waiter may give up early when its own stop is requested, so that the GUI thread,
// waiting for a pane's work as the pane goes, is not held up by a copy that goes on.
class StagingCopyOutcome {
public:
    // The copy has ended, with failure (when given) as its error.
    void finish(std::exception_ptr failure = {});
    bool hasEnded() const;
    // Waits for the end at most limit, or until stop is requested; true when the copy has ended.
    bool wait(std::chrono::milliseconds limit, const std::stop_token& stop = {}) const;
    // Waits for the end, or until stop is requested; true when the copy has ended.
    bool wait(const std::stop_token& stop) const;
    // Waits for the end and rethrows the copy's error, if any.
    void get() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_ended;
    bool m_hasEnded = false;
    std::exception_ptr m_failure;
};
