#pragma once

#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

// Who still wants one staging copy. Each caller that asks for the copy counts until the stop it gave is
// requested (a preview the user moved past, or a pane that went), and for good when it gave none that
// can be (a drag, which never says that it no longer wants its file); once none counts, the copy's stop
// is requested, so that a copy nobody waits for does not take the phone from work that is wanted. A copy
// that also serves another caller still wanted goes on. Thread-safe.
class StagingCopyDemand {
public:
    StagingCopyDemand() = default;
    StagingCopyDemand(const StagingCopyDemand&) = delete;
    StagingCopyDemand& operator=(const StagingCopyDemand&) = delete;

    // Counts a caller in; false when nobody wanted the copy any more before it came, and the copy is
    // being stopped: the caller must not count on it.
    bool add(const std::stop_token& wanted);
    // Stops the copy however many still want it (its registry goes).
    void end();
    // Requested once nobody wants the copy, or at end().
    std::stop_token stop() const { return m_stop.get_token(); }

private:
    struct Withdrawal {
        StagingCopyDemand* demand;
        void operator()() noexcept { demand->withdraw(); }
    };
    void withdraw();

    std::mutex m_mutex;
    std::stop_source m_stop;
    int m_waiting = 0; // callers whose stop has not been requested
    bool m_keptForGood = false; // by a caller that cannot say it no longer wants the copy
    bool m_ended = false;
    // Last, so that they go first: each names this object.
    std::vector<std::unique_ptr<std::stop_callback<Withdrawal>>> m_withdrawals;
};
