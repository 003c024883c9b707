#pragma once

#include "Models/Sync/SyncPair.h"
#include "Services/Sync/SyncDeviceBackend.h"

#include <QPointer>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

class SyncManager;

// How a sync run, working on a thread of its own, changes its pair: every change is handed to the GUI
// thread, in the order it was made, and applied there to the pair with the run's pair id in the
// manager's list, wherever that pair stands by then. A change for a pair that is no longer in the list
// is dropped, and the run learns that its pair is gone (pairRemoved()), so it ends at its next step
// without a trace: nothing stored, no notice; a step that waits for the device ends its wait at once
// (pairGone()). Changes for a manager that is gone are dropped too.
class SyncRunReporter {
public:
    // Thrown by requirePair() when the pair was removed while the run worked.
    struct PairRemoved : std::exception {
        const char* what() const noexcept override { return "The sync pair was removed during its run"; }
    };

    // Made on the GUI thread. The manager requests pairGone's stop when the pair leaves its list.
    SyncRunReporter(SyncManager& manager, QUuid pairID, std::stop_source pairGone);

    bool pairRemoved() const { return m_pairGone.stop_requested(); }
    // Requested once the pair is gone: the run's stop, which ends its waits for the device.
    std::stop_token pairGone() const { return m_pairGone.get_token(); }
    // Throws PairRemoved when the pair is gone.
    void requirePair() const;

    void setStatus(const SyncStatus& status) const;
    void changeProgress(std::function<void(SyncProgress&)> change) const;
    // The byte progress of one copy: each report sets the pair's currentFileBytes; may be called from
    // any thread.
    SyncDeviceBackend::ByteProgress transferProgressHandler() const;

    // The last change of a run that ended while its pair was there: applied, then (when store is true)
    // the list is stored, and the run's end is noticed with the pair as it was left. Then, in every
    // case, done runs on the GUI thread, unless the manager is gone.
    void finish(std::function<void(SyncPair&)> change, bool store, std::function<void()> done) const;
    // The end of a run whose pair was removed: nothing is changed, stored or noticed; done runs as above.
    void finishQuietly(std::function<void()> done) const;

private:
    void post(std::function<void(SyncManager&)> work) const;
    void changePair(std::function<void(SyncPair&)> change) const;

    QPointer<SyncManager> m_manager;
    const QUuid m_pairID;
    std::stop_source m_pairGone;
};
