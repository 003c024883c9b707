#pragma once

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

// How one staging copy ended, shared by everyone who waits for it. Whoever runs the copy tells once
// how it ended; a waiter may give up early when its own stop is requested, so that the GUI thread,
// waiting for a pane's work as the pane goes, is not held up by a copy that goes on.
class StagingCopyOutcome {
public:
    StagingCopyOutcome() = default;
    StagingCopyOutcome(const StagingCopyOutcome&) = delete;
    StagingCopyOutcome& operator=(const StagingCopyOutcome&) = delete;

    // The copy has ended, with failure (when given) as its error.
    void finish(std::exception_ptr failure = {});
    bool hasEnded() const;
    // Waits for the end at most limit, or until stop is requested; true when the copy has ended.
    bool wait(std::chrono::milliseconds limit, const std::stop_token& stop = {}) const;
    // Waits for the end and rethrows the copy's error, if any.
    void get() const;
    // Finishes at the end, with the copy's error if any: for a waiter that must not block a thread. A
    // future of its own for each call, as a future takes one continuation.
    QFuture<void> ended() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_ended;
    bool m_hasEnded = false;
    std::exception_ptr m_failure;
    mutable std::vector<std::shared_ptr<QPromise<void>>> m_endings; // of ended(), until the end
};
