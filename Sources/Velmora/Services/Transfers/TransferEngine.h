#pragma once

#include "Models/Transfers/TransferProgress.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

class AFCClient;

// Runs a window's transfers strictly one after the other, in the order they were handed in. It knows
// nothing of devices or of the job list the user sees: it takes opaque units of work, each tagged with
// the identifier of its job, keeps those not yet started in a first-in, first-out queue, starts the
// oldest whenever nothing runs, and cancels a job on request, waiting or running.
//
// Always owned through a std::shared_ptr (create()): a running job holds the engine until it has ended,
// so the engine goes on starting queued jobs after its owner let it go; when the last holder lets it go,
// queued jobs are dropped without any callback. Every operation may be called from any thread and only
// holds the engine's lock for a moment; the work itself runs on the pool for long work
// (longRunningPool()), never on the calling thread nor on the global pool, where short tasks run.
class TransferEngine : public std::enable_shared_from_this<TransferEngine> {
public:
    using ProgressHandler = std::function<void(const TransferProgress&)>;
    // Performs one transfer, reporting through progress; returns or throws. Cancellation is cooperative:
    // the work sees it through the token.
    using Work = std::function<void(const ProgressHandler& progress, std::stop_token stopToken)>;
    using StartHandler = std::function<void()>;
    // Called with nullptr when the work returned, else with what it threw.
    using CompletionHandler = std::function<void(std::exception_ptr error)>;

    // What cancelJob() found.
    enum class CancelOutcome {
        notFound, // neither waiting nor running: already ended, or never handed in
        // It was waiting and now never runs: onStart and onProgress are never called, and onComplete is
        // called once, on the calling thread before cancelJob() returns, with OperationCancelled, so that
        // whoever waits for the job hears that it ended.
        removedFromQueue,
        stopRequested, // it runs; its work decides how it ends, and onComplete tells
    };

    static std::shared_ptr<TransferEngine> create();

    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Queues the work and returns at once (starting it if the engine is idle). When it runs, on a pool
    // thread: onStart(), then the work with onProgress as its progress, then onComplete with the outcome.
    // onProgress is called wherever the work calls it. Callbacks may be empty.
    void enqueue(const QUuid& id, Work work, StartHandler onStart, ProgressHandler onProgress,
        CompletionHandler onComplete);

    // Queues the upload of a local file or folder through an AFC client. remotePath is the full path
    // of the new item in the container, not its parent. A file reports (1 file, 0 done, its total bytes,
    // the bytes sent so far) after each chunk and a last 1 of 1 files once it has arrived; its total is
    // the local file's size, or when that reads as 0, the first total the client reports. A folder
    // passes the client's own reports through.
    void enqueueUpload(const QUuid& id, std::shared_ptr<AFCClient> afc, const QString& localPath,
        const QString& remotePath, bool isDirectory, StartHandler onStart, ProgressHandler onProgress,
        CompletionHandler onComplete);

    // Requests a stop of the running job with that identifier, or else removes every waiting job with
    // it. A running job stays the current one until its work has returned or thrown; only then does
    // the next one start.
    CancelOutcome cancelJob(const QUuid& id);

    // A job runs (from being taken out of the queue until its work has ended and it was let go). Jobs
    // never wait while nothing runs, so false means the engine is idle.
    bool isProcessing() const;
    std::optional<QUuid> currentJobId() const;
    // The waiting jobs, oldest first.
    QList<QUuid> queuedJobIds() const;

private:
    struct QueuedJob {
        QUuid id;
        // The whole job: start notice, transfer, progress and completion notice. Never throws.
        std::function<void(std::stop_token)> work;
        // Completes a job taken out of the queue with a cancellation, so whoever waits for it hears.
        std::function<void()> dropped;
    };
    struct RunningJob {
        QUuid id;
        std::stop_source stopSource;
    };

    TransferEngine() = default;

    // Starts the oldest waiting job unless one runs. Called with m_mutex held, so no other operation
    // sees a job neither waiting nor running.
    void processNextIfNeeded();
    // Called by a job's task once its work has ended.
    void jobFinished(const QUuid& id);

    mutable std::mutex m_mutex;
    std::deque<QueuedJob> m_queue;
    bool m_isProcessing = false;
    std::optional<RunningJob> m_currentTask;
};
