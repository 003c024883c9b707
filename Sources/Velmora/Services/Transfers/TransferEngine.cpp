/*
 * Runs transfer jobs one at a time, in the order they were queued. enqueue wraps each job so its
 * start, progress and completion handlers are called from the work itself. It also keeps a second
 * closure that reports OperationCancelled if the job is dropped from the queue.
 * processNextIfNeeded, called only with m_mutex held, takes the front job, records it as current
 * with a fresh stop source and hands it to runLongRunning. jobFinished clears the current job and
 * starts the next. Cancelling the running job only requests a stop through its token.
 */
#include "TransferEngine.h"

#include "Platform/Background.h"
#include "Platform/OperationCancelled.h"
#include "Services/iOS/AFCClient.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

std::shared_ptr<TransferEngine> TransferEngine::create()
{
    // Built straight into a shared_ptr, because processNextIfNeeded calls shared_from_this to keep
    // the engine alive while a job runs.
    return std::shared_ptr<TransferEngine>(new TransferEngine());
}

void TransferEngine::enqueue(const QUuid& id, Work work, StartHandler onStart, ProgressHandler onProgress,
    CompletionHandler onComplete)
{
    // Both closures share this handler; at most one of them runs for a job. The wrapped work runs
    // once the job starts; the dropped closure runs once cancelJob removes the job from the queue.
    auto completion = std::make_shared<CompletionHandler>(std::move(onComplete));
    auto wrapped = [work = std::move(work), onStart = std::move(onStart), onProgress = std::move(onProgress),
                       completion](std::stop_token stopToken) {
        if (onStart)
            onStart();
        std::exception_ptr error;
        try {
            const ProgressHandler progress = [&onProgress](const TransferProgress& report) {
                if (onProgress)
                    onProgress(report);
            };
            if (work)
                work(progress, stopToken);
        } catch (...) {
            // Any exception from the work is captured and handed to the completion handler, so it
            // does not leave the wrapper.
            error = std::current_exception();
        }
        if (*completion)
            (*completion)(error);
    };
    auto dropped = [completion] {
        if (*completion)
            (*completion)(std::make_exception_ptr(OperationCancelled()));
    };
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({ id, std::move(wrapped), std::move(dropped) });
    processNextIfNeeded();
}

void TransferEngine::enqueueUpload(const QUuid& id, std::shared_ptr<AFCClient> afc, const QString& localPath,
    const QString& remotePath, bool isDirectory, StartHandler onStart, ProgressHandler onProgress,
    CompletionHandler onComplete)
{
    Work work = [afc = std::move(afc), localPath, remotePath, isDirectory](
                    const ProgressHandler& progress, std::stop_token stopToken) {
        if (isDirectory) {
            afc->uploadDirectory(localPath, remotePath, progress, stopToken);
            return;
        }
        // The client reports synchronously before it returns, so a plain local is enough for the total.
        qint64 knownTotal = QFileInfo(localPath).size();
        afc->uploadFile(
            localPath, remotePath,
            [&](qint64 sent, qint64 total) {
                // When QFileInfo gives 0 (an empty or unreadable file), the client's own total
                // from its first report is used, and later reports keep that figure.
                if (knownTotal == 0)
                    knownTotal = total;
                progress({ .totalFiles = 1,
                    .completedFiles = 0,
                    .totalBytes = knownTotal,
                    .completedBytes = 0,
                    .currentFileBytes = sent,
                    .currentFileTotal = knownTotal });
            },
            stopToken);
        // A final report marks the single file done with every byte counted. It is reached only
        // when uploadFile returned without throwing.
        progress(
            { .totalFiles = 1, .completedFiles = 1, .totalBytes = knownTotal, .completedBytes = knownTotal });
    };
    enqueue(id, std::move(work), std::move(onStart), std::move(onProgress), std::move(onComplete));
}

TransferEngine::CancelOutcome TransferEngine::cancelJob(const QUuid& id)
{
    std::function<void()> dropped;
    {
        const std::lock_guard lock(m_mutex);
        // The running job stays in place: it continues until it notices the stop, and its own
        // wrapper then calls its completion handler.
        if (m_currentTask && m_currentTask->id == id) {
            m_currentTask->stopSource.request_stop();
            return CancelOutcome::stopRequested;
        }
        const auto found = std::find_if(
            m_queue.begin(), m_queue.end(), [&id](const QueuedJob& job) { return job.id == id; });
        if (found == m_queue.end())
            return CancelOutcome::notFound;
        dropped = std::move(found->dropped);
        m_queue.erase(found);
    }
    // Outside the lock: the completion handler may enqueue or cancel other jobs.
    dropped();
    return CancelOutcome::removedFromQueue;
}

bool TransferEngine::isProcessing() const
{
    const std::lock_guard lock(m_mutex);
    return m_isProcessing;
}

std::optional<QUuid> TransferEngine::currentJobId() const
{
    const std::lock_guard lock(m_mutex);
    if (!m_currentTask)
        return std::nullopt;
    return m_currentTask->id;
}

QList<QUuid> TransferEngine::queuedJobIds() const
{
    const std::lock_guard lock(m_mutex);
    QList<QUuid> ids;
    for (const QueuedJob& job : m_queue)
        ids.append(job.id);
    return ids;
}

void TransferEngine::processNextIfNeeded()
{
    if (m_isProcessing || m_queue.empty())
        return;
    m_isProcessing = true;
    QueuedJob job = std::move(m_queue.front());
    m_queue.pop_front();
    // Each job gets a new stop source, so a stop requested for one job never reaches the next.
    m_currentTask = RunningJob { job.id, std::stop_source() };
    // The stop token is taken while the lock is still held, and the captured shared_ptr keeps the
    // engine alive until jobFinished has run.
    runLongRunning([self = shared_from_this(), job = std::move(job),
                       stopToken = m_currentTask->stopSource.get_token()]() mutable {
        // The wrapped work reports everything through its callbacks; a callback that throws must not
        // keep the queue from moving on.
        try {
            job.work(stopToken);
        } catch (...) {
        }
        // Let go of everything the work captured (an AFC client, say) before the next job starts.
        const QUuid id = job.id;
        job.work = nullptr;
        self->jobFinished(id);
    });
}

void TransferEngine::jobFinished(const QUuid& id)
{
    const std::lock_guard lock(m_mutex);
    // The id check keeps a finished job from clearing a different current task. m_isProcessing is
    // cleared either way, then the next job starts under the same lock.
    if (m_currentTask && m_currentTask->id == id)
        m_currentTask.reset();
    m_isProcessing = false;
    processNextIfNeeded();
}
