/*
 * Keeps transfer jobs as a Qt list model and drives them through an engine. Enqueueing appends a
 * queued row and gives the engine a work function plus start, progress and completion notices.
 * Each notice posts back to the GUI thread, where it moves the row from queued to in progress and
 * then to completed, failed or cancelled. Cancelling marks the row at once, but a job the engine
 * could not simply take out of its queue is remembered, so its real completion decides the final
 * status. Ended rows stay until clearCompleted removes them.
 */
#include "TransferViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Bridge/VelmoraError.h"
#include "Platform/LocalFileTree.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/iOS/AFCClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

using Status = TransferJob::TransferStatus;

// Completed, failed and cancelled are final states here; queued and in progress are not.
bool hasEnded(Status status)
{
    return status == Status::completed || status == Status::failed || status == Status::cancelled;
}

bool isCancellation(const std::exception_ptr& error)
{
    // The exception's type is tested by rethrowing it. This is only reached with a non-null error,
    // because completeJob handles success first.
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Posts fn to the GUI thread. The application object, not the view model, is the context, so a job's
// onFinished still runs after the view model is gone; all notices share the one context, which keeps
// them in the order they were posted.
template <typename Fn> void postToMainThread(Fn&& fn)
{
    runOnThreadOf(QCoreApplication::instance(), std::forward<Fn>(fn));
}

// A queued download of item to localPath: one file of the item's size, or nothing counted yet for a
// folder.
TransferJob newDownloadJob(const FileItem& item, const QString& localPath)
{
    TransferJob job;
    job.id = QUuid::createUuid();
    job.type = TransferJob::TransferType::download;
    job.sourcePath = item.name;
    job.destinationPath = localPath;
    // A folder's counts stay at zero until its work reports progress.
    if (!item.isDirectory) {
        job.progress.totalFiles = 1;
        job.progress.totalBytes = item.size;
    }
    return job;
}

} // namespace

// The default backend is built on the shared device file service; the other constructor accepts
// any backend.
TransferViewModel::TransferViewModel(QObject* parent)
    : TransferViewModel(std::make_shared<DeviceFileTransferBackend>(DeviceFileService::shared()), parent)
{
}

TransferViewModel::TransferViewModel(std::shared_ptr<AndroidTransferBackend> android, QObject* parent)
    : QAbstractListModel(parent)
    , m_android(std::move(android))
{
}

TransferViewModel::~TransferViewModel() = default;

std::optional<TransferJob> TransferViewModel::job(const QUuid& jobId) const
{
    const int row = rowOf(jobId);
    if (row < 0)
        return std::nullopt;
    return m_jobs.at(row);
}

bool TransferViewModel::hasWaitingOrRunningJobs() const
{
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const TransferJob& job) {
        return job.status == Status::queued || job.status == Status::inProgress;
    });
}

void TransferViewModel::setOnTransferComplete(std::function<void()> onTransferComplete)
{
    m_onTransferComplete = std::move(onTransferComplete);
}

QUuid TransferViewModel::enqueueUpload(const QString& localPath, const QString& remotePath,
    std::shared_ptr<AFCClient> afc, bool isAndroid, const std::optional<DeviceInfo>& device)
{
    const QFileInfo info(localPath);
    const bool isDirectory = info.isDir();
    // Cleaning strips a trailing slash, so a folder path such as "/x/Photos/" still yields
    // "Photos".
    const QString name = QFileInfo(QDir::cleanPath(localPath)).fileName();

    TransferJob job;
    job.id = QUuid::createUuid();
    job.type = TransferJob::TransferType::upload;
    job.sourcePath = name;
    // The root is a special case to avoid a double slash: "/" with "a.txt" gives "/a.txt", while
    // "/Docs" gives "/Docs/a.txt".
    job.destinationPath
        = remotePath == QLatin1String("/") ? QLatin1Char('/') + name : remotePath + QLatin1Char('/') + name;
    if (isDirectory) {
        // On the GUI thread, before the row is shown: its cost grows with the tree.
        const LocalFileTree::Stats stats = LocalFileTree::stats(localPath);
        job.progress.totalFiles = stats.files;
        job.progress.totalBytes = stats.bytes;
    } else {
        job.progress.totalFiles = 1;
        job.progress.totalBytes = info.size();
    }
    // The ID and destination are copied now because the job is moved into the list below.
    const QUuid jobId = job.id;
    const QString destinationPath = job.destinationPath;
    // Android needs device info and iOS needs an AFC client. Without the one its platform needs,
    // the job is shown as failed and never reaches the engine.
    if (isAndroid ? !device.has_value() : afc == nullptr) {
        appendFailedJob(
            std::move(job), VelmoraError::fileIOError(QStringLiteral("No device connected for upload")));
        return jobId;
    }
    appendJob(std::move(job));
    // Android uploads go through the engine's generic enqueue with work built here; iOS uploads
    // use the engine's own upload path with the AFC client.
    if (isAndroid)
        m_engine->enqueue(jobId, androidUploadWork(localPath, remotePath, isDirectory, *device),
            startNotice(jobId), progressNotice(jobId), completionNotice(jobId));
    else
        m_engine->enqueueUpload(jobId, std::move(afc), localPath, destinationPath, isDirectory,
            startNotice(jobId), progressNotice(jobId), completionNotice(jobId));
    return jobId;
}

QUuid TransferViewModel::enqueueDownload(const FileItem& item, const QString& localPath,
    std::shared_ptr<AFCClient> afc, bool isAndroid, const std::optional<DeviceInfo>& device,
    FinishedHandler onFinished)
{
    TransferJob job = newDownloadJob(item, localPath);
    const QUuid jobId = job.id;
    if (isAndroid ? !device.has_value() : afc == nullptr) {
        const VelmoraError error
            = VelmoraError::fileIOError(QStringLiteral("No device connected for download"));
        appendFailedJob(std::move(job), error);
        // Like every other outcome, after the caller's own call has returned.
        if (onFinished)
            postToMainThread([onFinished = std::move(onFinished), error = std::make_exception_ptr(error)] {
                onFinished(error);
            });
        return jobId;
    }
    appendJob(std::move(job));
    m_engine->enqueue(jobId, downloadWork(item, localPath, std::move(afc), isAndroid, device),
        startNotice(jobId), progressNotice(jobId), completionNotice(jobId, std::move(onFinished)));
    return jobId;
}

QUuid TransferViewModel::rejectDownload(
    const FileItem& item, const QString& destinationPath, const VelmoraError& error)
{
    // A download refused before it started is recorded as a failed row, with no engine work and no
    // callback.
    TransferJob job = newDownloadJob(item, destinationPath);
    const QUuid jobId = job.id;
    appendFailedJob(std::move(job), error);
    return jobId;
}

void TransferViewModel::cancelJob(const QUuid& jobId)
{
    // The engine is asked to cancel before the row is checked, so it is told even when the row is
    // gone or has already ended.
    const TransferEngine::CancelOutcome outcome = m_engine->cancelJob(jobId);
    const int row = rowOf(jobId);
    // An ended row keeps its status, so cancelling a finished job changes nothing that is shown.
    if (row < 0 || hasEnded(m_jobs.at(row).status))
        return;
    m_jobs[row].status = Status::cancelled;
    // A job taken out of the queue never runs. Any other may be running, or have just ended with its
    // completion still on the way: that completion says how it really ended.
    if (outcome != TransferEngine::CancelOutcome::removedFromQueue)
        m_awaitingOutcome.insert(jobId);
    rowChanged(row);
}

void TransferViewModel::clearCompleted()
{
    bool removed = false;
    // Backwards, one announcement per run of neighbouring rows.
    for (int last = int(m_jobs.size()) - 1; last >= 0; --last) {
        if (!hasEnded(m_jobs.at(last).status))
            continue;
        // For example, with statuses [done, done, running, failed], row 3 forms a run of one and
        // is removed alone, and row 2 is skipped. At row 1, first walks back to 0, and rows 0 and
        // 1 go in one removal. Setting last to first lets the loop's decrement step past the
        // removed run.
        int first = last;
        while (first > 0 && hasEnded(m_jobs.at(first - 1).status))
            --first;
        beginRemoveRows({}, first, last);
        m_jobs.remove(first, last - first + 1);
        endRemoveRows();
        removed = true;
        last = first;
    }
    if (removed)
        emit jobsChanged();
}

int TransferViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant TransferViewModel::data(const QModelIndex& index, int role) const
{
    // Invalid and child indexes are rejected, matching the flat list that rowCount reports.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TransferJob& job = m_jobs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case sourcePathRole:
        return job.sourcePath;
    case jobRole:
        return QVariant::fromValue(job);
    case idRole:
        return job.id;
    case typeRole:
        return rawValue(job.type);
    case destinationPathRole:
        return job.destinationPath;
    case statusRole:
        return rawValue(job.status);
    case progressRole:
        return QVariant::fromValue(job.progress);
    case errorRole:
        return job.error ? QVariant(*job.error) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferViewModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(jobRole, "job");
    names.insert(idRole, "id");
    names.insert(typeRole, "type");
    names.insert(sourcePathRole, "sourcePath");
    names.insert(destinationPathRole, "destinationPath");
    names.insert(statusRole, "status");
    names.insert(progressRole, "progress");
    names.insert(errorRole, "error");
    return names;
}

TransferEngine::StartHandler TransferViewModel::startNotice(const QUuid& jobId)
{
    // The QPointer makes a notice that arrives after the model is destroyed do nothing, instead of
    // touching freed memory.
    return [self = QPointer(this), jobId] {
        postToMainThread([self, jobId] {
            if (self)
                self->markJobInProgress(jobId);
        });
    };
}

TransferEngine::ProgressHandler TransferViewModel::progressNotice(const QUuid& jobId)
{
    return [self = QPointer(this), jobId](const TransferProgress& progress) {
        postToMainThread([self, jobId, progress] {
            if (self)
                self->updateProgress(jobId, progress);
        });
    };
}

TransferEngine::CompletionHandler TransferViewModel::completionNotice(
    const QUuid& jobId, FinishedHandler onFinished)
{
    return [self = QPointer(this), jobId, onFinished = std::move(onFinished)](std::exception_ptr error) {
        // completeJob runs before onFinished, so the caller sees the row's final status;
        // onFinished still runs when the model is gone.
        postToMainThread([self, jobId, onFinished, error] {
            if (self)
                self->completeJob(jobId, error);
            if (onFinished)
                onFinished(error);
        });
    };
}

void TransferViewModel::markJobInProgress(const QUuid& jobId)
{
    const int row = rowOf(jobId);
    // Only a queued job is started; a job cancelled before its start notice stays cancelled.
    if (row < 0 || m_jobs.at(row).status != Status::queued)
        return;
    m_jobs[row].status = Status::inProgress;
    rowChanged(row);
}

void TransferViewModel::updateProgress(const QUuid& jobId, const TransferProgress& progress)
{
    const int row = rowOf(jobId);
    if (row < 0)
        return;
    TransferJob& job = m_jobs[row];
    // A progress notice that arrives before the start notice promotes the job itself, while
    // cancelled and ended jobs ignore late progress.
    if (job.status == Status::queued)
        job.status = Status::inProgress;
    if (job.status != Status::inProgress)
        return;
    job.progress = progress;
    rowChanged(row);
}

void TransferViewModel::completeJob(const QUuid& jobId, std::exception_ptr error)
{
    // The ID is removed from the waiting set before any early return, so the set never keeps the
    // IDs of rows that were already cleared.
    const bool awaitingOutcome = m_awaitingOutcome.remove(jobId);
    const int row = rowOf(jobId);
    if (row < 0)
        return;
    TransferJob& job = m_jobs[row];
    // A second completion for a job that already ended is ignored.
    if (job.status == Status::completed || job.status == Status::failed)
        return;
    // A cancelled job that was taken out of the queue never ran, so no completion overrides it. A
    // job awaiting its outcome takes the engine's real result, which can be success if it finished
    // before the cancel took effect.
    if (job.status == Status::cancelled && !awaitingOutcome)
        return;

    if (!error) {
        job.status = Status::completed;
        job.error.reset();
        // Success fills the counts to their totals and zeroes the file in flight, so the row reads
        // as fully done whatever the last progress notice said.
        job.progress.completedFiles = job.progress.totalFiles;
        job.progress.completedBytes = job.progress.totalBytes;
        job.progress.currentFileBytes = 0;
        job.progress.currentFileTotal = 0;
        rowChanged(row);
        // The transfer-complete callback fires only on success, not on failure or cancellation.
        if (m_onTransferComplete)
            m_onTransferComplete();
        return;
    }
    if (isCancellation(error)) {
        job.status = Status::cancelled;
        job.error.reset();
    } else {
        job.status = Status::failed;
        // Any other error keeps its description on the row.
        job.error = describeError(error);
    }
    rowChanged(row);
}

TransferEngine::Work TransferViewModel::androidUploadWork(
    const QString& localPath, const QString& remotePath, bool isDirectory, const DeviceInfo& device) const
{
    // The backend is captured by shared pointer, so it lives as long as the work does.
    return [android = m_android, localPath, remotePath, isDirectory, device](
               const TransferEngine::ProgressHandler& progress, std::stop_token stopToken) {
        if (isDirectory) {
            android->uploadDirectory(localPath, remotePath, device, progress, stopToken);
            return;
        }
        const qint64 size = QFileInfo(localPath).size();
        // The total is at least 1: an empty file gives a total of 1, and its final report reads 1
        // of 1 bytes.
        const qint64 total = size > 1 ? size : 1;
        android->uploadFile(
            localPath, remotePath, device,
            [&](qint64 sent, qint64 reportedTotal) {
                // A reported total of zero or less falls back to the local file size.
                const qint64 shownTotal = reportedTotal > 0 ? reportedTotal : total;
                progress({ .totalFiles = 1,
                    .completedFiles = 0,
                    .totalBytes = shownTotal,
                    .completedBytes = 0,
                    .currentFileBytes = sent,
                    .currentFileTotal = shownTotal });
            },
            stopToken);
        progress({ .totalFiles = 1, .completedFiles = 1, .totalBytes = total, .completedBytes = total });
    };
}

TransferEngine::Work TransferViewModel::downloadWork(const FileItem& item, const QString& localPath,
    std::shared_ptr<AFCClient> afc, bool isAndroid, const std::optional<DeviceInfo>& device) const
{
    // For iOS the Android backend is left null and the device defaults to an empty DeviceInfo; the
    // null backend is what selects the AFC path below.
    return [android = isAndroid ? m_android : nullptr, afc = std::move(afc), item, localPath,
               device = device.value_or(DeviceInfo())](
               const TransferEngine::ProgressHandler& progress, std::stop_token stopToken) {
        if (item.isDirectory) {
            if (android)
                android->downloadDirectory(item, localPath, device, progress, stopToken);
            else
                afc->downloadDirectory(item.path, localPath, progress, stopToken);
            return;
        }
        const auto byteProgress = [&](qint64 received, qint64 total) {
            progress({ .totalFiles = 1,
                .completedFiles = 0,
                .totalBytes = total,
                .completedBytes = 0,
                .currentFileBytes = received,
                .currentFileTotal = total });
        };
        if (android)
            android->downloadFile(item, localPath, device, byteProgress, stopToken);
        else
            afc->downloadFile(item.path, localPath, item.size, byteProgress, stopToken);
        // The final report uses the listed item's size as its total, not the totals reported
        // during the transfer.
        progress(
            { .totalFiles = 1, .completedFiles = 1, .totalBytes = item.size, .completedBytes = item.size });
    };
}

void TransferViewModel::appendJob(TransferJob job)
{
    const int row = int(m_jobs.size());
    beginInsertRows({}, row, row);
    m_jobs.append(std::move(job));
    endInsertRows();
    emit jobsChanged();
}

void TransferViewModel::appendFailedJob(TransferJob job, const VelmoraError& error)
{
    // Status and error are set before the row is appended, so views never see it as queued.
    job.status = Status::failed;
    job.error = error.description();
    appendJob(std::move(job));
}

// A linear scan; callers treat -1 as a job that is no longer listed, such as one removed by
// clearCompleted.
int TransferViewModel::rowOf(const QUuid& jobId) const
{
    for (int row = 0; row < m_jobs.size(); ++row) {
        if (m_jobs.at(row).id == jobId)
            return row;
    }
    return -1;
}

void TransferViewModel::rowChanged(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
    emit jobsChanged();
}
