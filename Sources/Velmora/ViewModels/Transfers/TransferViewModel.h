#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Models/Transfers/TransferJob.h"
#include "Services/Android/AndroidTransferBackend.h"
#include "Services/Transfers/TransferEngine.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AFCClient;
class VelmoraError;

// A window's transfer queue as the user sees it: one row per upload or download, oldest first, with
// its state, progress and error text. Adding a job appends its row at once and hands the work to the
// window's own TransferEngine, which runs one job at a time in arrival order: through the lent AFC
// client for an iOS device, through the Android backend for the phone the job names.
//
// Lives and changes on the GUI thread only; every operation returns without waiting for a transfer.
// The engine's start, progress and completion notices come back to the GUI thread in the order they
// were sent; a notice for a row that has ended or was cleared changes nothing. Once a job has ended
// Completed or Failed it keeps that state. A job cancelled while it waits never runs; one cancelled
// while it runs shows Cancelled at once, and once its work has ended shows what really happened:
// Cancelled when the work stopped, Completed or Failed when it ran to its end anyway.
//
// Destroying the view model does not stop its jobs: they run to their end, and only their onFinished
// callbacks are still called.
class TransferViewModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QList<TransferJob> jobs READ jobs NOTIFY jobsChanged)

public:
    enum Role {
        jobRole = Qt::UserRole + 1, // the whole TransferJob
        idRole, // QUuid
        typeRole, // "Upload" or "Download"
        sourcePathRole,
        destinationPathRole,
        statusRole, // "Queued", "In Progress", "Completed", "Failed", "Cancelled"
        progressRole, // TransferProgress
        errorRole, // the error's text; null unless Failed
    };

    // Called with nullptr when the job's work returned, else with what it threw.
    using FinishedHandler = std::function<void(std::exception_ptr error)>;

    // Android jobs go through the shared Android file service.
    explicit TransferViewModel(QObject* parent = nullptr);
    // android carries out the Android jobs; it is shared with the jobs, which may outlive the view model.
    explicit TransferViewModel(std::shared_ptr<AndroidTransferBackend> android, QObject* parent = nullptr);
    ~TransferViewModel() override;

    const QList<TransferJob>& jobs() const { return m_jobs; }
    // The row of that job, if listed.
    std::optional<TransferJob> job(const QUuid& jobId) const;
    // A job's work runs or waits to run (also one whose row shows Cancelled or was cleared); its
    // notices may still be on their way to the GUI thread when this turns false.
    bool isBusy() const { return m_engine->isProcessing(); }
    // Some row still shows Queued or In Progress: the queue has work ahead of it.
    bool hasWaitingOrRunningJobs() const;

    // Called on the GUI thread after each job that ends Completed, after its row was updated (and after
    // jobsChanged). The browser shown last sets it, replacing the one before.
    void setOnTransferComplete(std::function<void()> onTransferComplete);

    // Queues the upload of a local file or folder into the device folder remotePath, where it keeps its
    // name. An iOS upload (isAndroid false) goes through afc; an Android upload to device. A job that
    // lacks what it needs (no AFC client, no device) is listed as Failed at once and never queued.
    // Returns the job's identifier.
    QUuid enqueueUpload(const QString& localPath, const QString& remotePath, std::shared_ptr<AFCClient> afc,
        bool isAndroid, const std::optional<DeviceInfo>& device);
    // Queues the download of a device file or folder to localPath (the new item's own path, not its
    // parent). onFinished, when given, is called on the GUI thread with the outcome once the work has
    // ended (after the row was updated; also when the view model is gone by then), or at once for a
    // job that cannot start. A job cancelled while it waits never runs, and onFinished is called with
    // OperationCancelled (a drag out waits for it). Returns the job's identifier.
    QUuid enqueueDownload(const FileItem& item, const QString& localPath, std::shared_ptr<AFCClient> afc,
        bool isAndroid, const std::optional<DeviceInfo>& device, FinishedHandler onFinished = {});

    // Lists a download that must not start (the device named the item so that it would land outside
    // the chosen folder) as Failed with the error's text, next to the others, without queueing any
    // work. destinationPath is where it was asked to go. Returns the job's identifier.
    QUuid rejectDownload(const FileItem& item, const QString& destinationPath, const VelmoraError& error);

    // Cancels a waiting or running job (see above). A job that has ended keeps its state.
    void cancelJob(const QUuid& jobId);
    // Removes every Completed, Failed and Cancelled row; the others stay, in their order. Work that
    // still runs is not stopped.
    void clearCompleted();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // After every change of jobs(): a row added, removed, or its state or progress changed.
    void jobsChanged();

private:
    // The notices a job hands to the engine: each posts itself to the GUI thread.
    TransferEngine::StartHandler startNotice(const QUuid& jobId);
    TransferEngine::ProgressHandler progressNotice(const QUuid& jobId);
    TransferEngine::CompletionHandler completionNotice(const QUuid& jobId, FinishedHandler onFinished = {});

    void markJobInProgress(const QUuid& jobId);
    void updateProgress(const QUuid& jobId, const TransferProgress& progress);
    void completeJob(const QUuid& jobId, std::exception_ptr error);

    TransferEngine::Work androidUploadWork(const QString& localPath, const QString& remotePath,
        bool isDirectory, const DeviceInfo& device) const;
    TransferEngine::Work downloadWork(const FileItem& item, const QString& localPath,
        std::shared_ptr<AFCClient> afc, bool isAndroid, const std::optional<DeviceInfo>& device) const;

    void appendJob(TransferJob job);
    // A job that cannot start is listed as Failed with the error's text and never queued.
    void appendFailedJob(TransferJob job, const VelmoraError& error);
    int rowOf(const QUuid& jobId) const;
    void rowChanged(int row);

    QList<TransferJob> m_jobs;
    std::shared_ptr<TransferEngine> m_engine = TransferEngine::create();
    std::shared_ptr<AndroidTransferBackend> m_android;
    std::function<void()> m_onTransferComplete;
    // Jobs marked Cancelled while their work may still run: their completion tells how they ended.
    QSet<QUuid> m_awaitingOutcome;
};
