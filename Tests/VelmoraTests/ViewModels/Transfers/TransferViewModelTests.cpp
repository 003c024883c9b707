/*
 * Tests the transfer view model as a queue of upload and download rows: Android jobs run against a
 * fake backend whose behaviour each test scripts, iOS jobs against a simulated device reached
 * through a real AFC client. RowWatcher records every status and progress a row passes through on
 * jobsChanged, and FinishedRecorder collects what each onFinished handler receives; both note
 * whether they ran on the main thread. A Gate holds a backend call in the middle of its work so a
 * test can cancel, clear or destroy while a job runs, and TearDown opens it and waits until the
 * view model is idle so no work outlives the fixture.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FakeAndroidTransferBackend.h"
#include "Fixtures/Gate.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TransferOutcome.h"
#include "Fixtures/TransferPrinting.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Status = TransferJob::TransferStatus;

// Every state and progress each row showed, as the GUI thread saw them.
class RowWatcher {
public:
    explicit RowWatcher(TransferViewModel& viewModel)
    {
        // m_context as receiver ties the connection to the watcher's lifetime, so the lambda is no
        // longer called once the watcher is destroyed.
        QObject::connect(&viewModel, &TransferViewModel::jobsChanged, &m_context, [this, &viewModel] {
            // Sticks at false once any delivery has arrived on another thread.
            onMainThread = onMainThread && isMainThread();
            int running = 0;
            for (const TransferJob& job : viewModel.jobs()) {
                QList<Status>& seen = statuses[job.id];
                // Only changes are appended, so a row that stays queued through several signals
                // records queued once, giving lists such as queued, inProgress, completed.
                if (seen.isEmpty() || seen.last() != job.status)
                    seen.append(job.status);
                QList<TransferProgress>& reports = progress[job.id];
                if (reports.isEmpty() || reports.last() != job.progress)
                    reports.append(job.progress);
                // Counts rows in progress at this one signal; maxRunning keeps the largest such
                // count seen.
                running += job.status == Status::inProgress ? 1 : 0;
            }
            maxRunning = std::max(maxRunning, running);
        });
    }

    QMap<QUuid, QList<Status>> statuses;
    QMap<QUuid, QList<TransferProgress>> progress;
    int maxRunning = 0;
    bool onMainThread = true;

private:
    QObject m_context;
};

// The outcomes handed to onFinished, in the order they came.
class FinishedRecorder {
public:
    TransferViewModel::FinishedHandler handler(const QString& name)
    {
        // The handler captures this, so the recorder must outlive every job holding it; the
        // fixture's TearDown waits for idleness before members go.
        return [this, name](std::exception_ptr error) {
            onMainThread = onMainThread && isMainThread();
            // Entries read as "name: success", "name: cancelled" or "name: " followed by the error
            // text, which is how the tests below compare them.
            outcomes.append(name + QStringLiteral(": ") + outcomeText(error));
        };
    }
    bool waitFor(qsizetype count)
    {
        // True once at least count outcomes have arrived, false if waitUntil times out.
        return waitUntil([&] { return outcomes.size() >= count; });
    }

    QStringList outcomes;
    bool onMainThread = true;
};

class TransferViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        // An Android phone in MTP mode; its udid is what the fake backend's recorded calls are
        // checked against.
        phone.udid = QStringLiteral("PHONE0001");
        phone.platform = DevicePlatform::android;
        phone.vendorId = 0x18D1;
        phone.productId = 0x4EE1;
        phone.protocolMode = ProtocolMode::mtp;
        // Counts completion notices; tests compare it with the number of jobs that ended
        // completed.
        viewModel->setOnTransferComplete([this] { ++transfersCompleted; });
    }

    QString localPath(const QString& name) const { return m_local.filePath(name); }
    QString writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(localPath(name)).path());
        QFile file(localPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    static FileItem deviceFile(const QString& path, qint64 size)
    {
        return { .name = QFileInfo(path).fileName(), .path = path, .isDirectory = false, .size = size };
    }
    static FileItem deviceFolder(const QString& path)
    {
        // No size is set for a folder, and a folder download's row starts with empty progress.
        return { .name = QFileInfo(path).fileName(), .path = path, .isDirectory = true };
    }

    TransferJob jobOf(const QUuid& id) const { return viewModel->job(id).value_or(TransferJob()); }
    Status statusOf(const QUuid& id) const { return jobOf(id).status; }
    bool waitForStatus(const QUuid& id, Status status) const
    {
        return waitUntil([&] { return statusOf(id) == status; });
    }
    // Lets the notices already posted arrive.
    static void drainNotices() { QCoreApplication::processEvents(); }

    void TearDown() override
    {
        // No work may outlast the test: it reaches the gate and the recorder.
        gate.open();
        // A test that destroyed the view model has nothing to wait for.
        if (viewModel) {
            EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        }
        drainNotices();
    }

    Gate gate;
    FinishedRecorder finished;
    std::shared_ptr<FakeAndroidTransferBackend> android = std::make_shared<FakeAndroidTransferBackend>();
    // Members initialise in declaration order, so the fake backend exists when it is handed over,
    // and the view model is destroyed before the gate and recorder its jobs reach.
    std::unique_ptr<TransferViewModel> viewModel = std::make_unique<TransferViewModel>(android);
    DeviceInfo phone;
    int transfersCompleted = 0;

private:
    QTemporaryDir m_local;
};

// ---------------------------------------------------------------------------------------------------
// Rows of new jobs

TEST_F(TransferViewModelTest, UploadRowNamesTheItemAndItsDestination)
{
    writeLocal("a.txt", "hello");
    writeLocal("album/sub/ten.txt", QByteArray(10, 'x'));
    writeLocal("album/sub/twenty.txt", QByteArray(20, 'y'));
    struct Case {
        QString localPath;
        QString remotePath;
        QString source;
        QString destination;
        TransferProgress progress;
    };
    const std::vector<Case> cases {
        { localPath("a.txt"), "/Documents", "a.txt", "/Documents/a.txt",
            { .totalFiles = 1, .totalBytes = 5 } },
        { localPath("a.txt"), "/", "a.txt", "/a.txt", { .totalFiles = 1, .totalBytes = 5 } },
        // Folders themselves are not counted.
        { localPath("album"), "/sdcard/Music", "album", "/sdcard/Music/album",
            { .totalFiles = 2, .totalBytes = 30 } },
        { localPath("album") + "/", "/sdcard", "album", "/sdcard/album",
            { .totalFiles = 2, .totalBytes = 30 } },
        // Nothing to read: a file of unknown size, which the transfer then reports on.
        { localPath("missing.txt"), "/sdcard", "missing.txt", "/sdcard/missing.txt", { .totalFiles = 1 } },
    };
    // Every backend call waits at the gate, so no job can finish while the rows are being read.
    android->setBehaviour([&](auto&&...) { gate.pass(); });
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.localPath.toStdString() + " -> " + testCase.remotePath.toStdString());
        // Source is the item's name and destination the remote folder joined with it; "/" gives
        // "/a.txt", and a trailing slash on the local folder still yields "album".
        const QUuid id
            = viewModel->enqueueUpload(testCase.localPath, testCase.remotePath, nullptr, true, phone);
        const TransferJob job = jobOf(id);
        EXPECT_EQ(viewModel->jobs().last(), job);
        EXPECT_EQ(job.type, TransferJob::TransferType::upload);
        EXPECT_EQ(job.sourcePath, testCase.source);
        EXPECT_EQ(job.destinationPath, testCase.destination);
        EXPECT_EQ(job.status, Status::queued);
        // Totals are counted at enqueue: album holds 10 + 20 bytes in two files under sub, so 2
        // files and 30 bytes; the missing file counts as one file with no bytes.
        EXPECT_EQ(job.progress, testCase.progress);
        EXPECT_EQ(job.error, std::nullopt);
    }
    // Five cases, five rows.
    EXPECT_EQ(viewModel->rowCount(), int(cases.size()));
    gate.open();
}

TEST_F(TransferViewModelTest, DownloadRowNamesTheItemAndTheLocalPath)
{
    android->setBehaviour([&](auto&&...) { gate.pass(); });
    // The file row takes its total from the item's size, 42; the folder row starts with empty
    // progress.
    const QUuid file = viewModel->enqueueDownload(
        deviceFile("/sdcard/DCIM/photo.jpg", 42), localPath("photo.jpg"), nullptr, true, phone);
    const QUuid folder
        = viewModel->enqueueDownload(deviceFolder("/sdcard/DCIM"), localPath("DCIM"), nullptr, true, phone);

    const TransferJob fileJob = jobOf(file);
    EXPECT_EQ(fileJob.type, TransferJob::TransferType::download);
    EXPECT_EQ(fileJob.sourcePath, "photo.jpg");
    EXPECT_EQ(fileJob.destinationPath, localPath("photo.jpg"));
    EXPECT_EQ(fileJob.status, Status::queued);
    EXPECT_EQ(fileJob.progress, (TransferProgress { .totalFiles = 1, .totalBytes = 42 }));
    EXPECT_EQ(jobOf(folder).sourcePath, "DCIM");
    EXPECT_EQ(jobOf(folder).progress, TransferProgress());
    gate.open();
}

TEST_F(TransferViewModelTest, RowsAreAListModel)
{
    QSignalSpy inserted(viewModel.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(viewModel.get(), &TransferViewModel::jobsChanged);
    // With no client and no device the job fails during enqueue, yet it still gets a row.
    const QUuid id = viewModel->enqueueDownload(
        deviceFile("/Documents/a.txt", 3), localPath("a.txt"), nullptr, false, std::nullopt);
    // One rowsInserted per new job; jobsChanged may fire more than once.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_GE(changed.size(), 1);

    const QModelIndex row = viewModel->index(0);
    EXPECT_EQ(row.data(TransferViewModel::idRole).toUuid(), id);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), "a.txt");
    EXPECT_EQ(row.data(TransferViewModel::sourcePathRole).toString(), "a.txt");
    EXPECT_EQ(row.data(TransferViewModel::destinationPathRole).toString(), localPath("a.txt"));
    // typeRole and statusRole give display text rather than enum values.
    EXPECT_EQ(row.data(TransferViewModel::typeRole).toString(), "Download");
    EXPECT_EQ(row.data(TransferViewModel::statusRole).toString(), "Failed");
    EXPECT_EQ(row.data(TransferViewModel::errorRole).toString(),
        "File I/O error: No device connected for download");
    EXPECT_EQ(row.data(TransferViewModel::progressRole).value<TransferProgress>(),
        (TransferProgress { .totalFiles = 1, .totalBytes = 3 }));
    // jobRole carries the whole job, equal to what job(id) returns.
    EXPECT_EQ(row.data(TransferViewModel::jobRole).value<TransferJob>(), jobOf(id));
    EXPECT_EQ(viewModel->roleNames().value(TransferViewModel::statusRole), "status");
    // Reading past the last row gives an invalid QVariant.
    EXPECT_FALSE(viewModel->index(1).data(TransferViewModel::idRole).isValid());
}

// ---------------------------------------------------------------------------------------------------
// Jobs that cannot start

TEST_F(TransferViewModelTest, JobThatCannotStartFailsAtOnce)
{
    writeLocal("a.txt", "hello");
    const FileItem item = deviceFile("/Documents/a.txt", 5);
    struct Case {
        const char* name;
        std::function<QUuid(FinishedRecorder&)> enqueue;
        QString error;
    };
    // Each case lacks what its platform needs: iOS jobs pass false with a null client, Android
    // jobs pass true without device info.
    const std::vector<Case> cases {
        { "iOS upload without an AFC client",
            [&](FinishedRecorder&) {
                return viewModel->enqueueUpload(localPath("a.txt"), "/Documents", nullptr, false, phone);
            },
            "File I/O error: No device connected for upload" },
        { "Android upload without a device",
            [&](FinishedRecorder&) {
                return viewModel->enqueueUpload(localPath("a.txt"), "/sdcard", nullptr, true, std::nullopt);
            },
            "File I/O error: No device connected for upload" },
        { "iOS download without an AFC client",
            [&](FinishedRecorder& finished) {
                return viewModel->enqueueDownload(
                    item, localPath("b.txt"), nullptr, false, phone, finished.handler("job"));
            },
            "File I/O error: No device connected for download" },
        { "Android download without a device",
            [&](FinishedRecorder& finished) {
                return viewModel->enqueueDownload(
                    item, localPath("b.txt"), nullptr, true, std::nullopt, finished.handler("job"));
            },
            "File I/O error: No device connected for download" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh recorder per case keeps earlier cases' outcomes apart.
        FinishedRecorder outcomes;
        const QUuid id = testCase.enqueue(outcomes);
        const TransferJob job = jobOf(id);
        EXPECT_EQ(job.status, Status::failed);
        EXPECT_EQ(job.error, testCase.error);
        // The caller hears of it only after its own call has returned.
        EXPECT_TRUE(outcomes.outcomes.isEmpty());
        // Processing events delivers the deferred onFinished call.
        drainNotices();
        // Only the download cases pass a handler, so only they expect an outcome.
        if (job.type == TransferJob::TransferType::download) {
            EXPECT_EQ(outcomes.outcomes, QStringList({ "job: " + testCase.error }));
        }
        EXPECT_EQ(statusOf(id), Status::failed);
    }
    // None of the four reached the backend and none counted as a completed transfer.
    EXPECT_TRUE(android->calls().isEmpty());
    EXPECT_EQ(transfersCompleted, 0);
}

TEST_F(TransferViewModelTest, ARejectedDownloadIsListedFailedWithoutWork)
{
    const FileItem item = deviceFile("/Documents/../a.txt", 5);
    // The row keeps only the file name as its source and the item's size as its totals, while the
    // given error becomes its text.
    const QUuid id = viewModel->rejectDownload(item, localPath(""),
        VelmoraError::fileIOError(QStringLiteral("Unsafe name from the device: ../a.txt")));
    const TransferJob job = jobOf(id);
    EXPECT_EQ(job.type, TransferJob::TransferType::download);
    EXPECT_EQ(job.sourcePath, "a.txt");
    EXPECT_EQ(job.status, Status::failed);
    EXPECT_EQ(job.error, "File I/O error: Unsafe name from the device: ../a.txt");
    EXPECT_EQ(job.progress, (TransferProgress { .totalFiles = 1, .totalBytes = 5 }));
    // A rejected row never runs, so the view model is not busy.
    EXPECT_FALSE(viewModel->isBusy());
    drainNotices();
    EXPECT_TRUE(android->calls().isEmpty());
    EXPECT_EQ(transfersCompleted, 0);
}

// ---------------------------------------------------------------------------------------------------
// Android jobs (through a fake backend)

TEST_F(TransferViewModelTest, AndroidJobsPassTheirPhoneOn)
{
    writeLocal("a.txt", "hello");
    writeLocal("album/b.txt", "bb");
    viewModel->enqueueUpload(localPath("a.txt"), "/sdcard/Music", nullptr, true, phone);
    viewModel->enqueueUpload(localPath("album"), "/sdcard/Music", nullptr, true, phone);
    viewModel->enqueueDownload(
        deviceFile("/sdcard/c.txt", 3), localPath("c.txt"), nullptr, true, phone, finished.handler("file"));
    viewModel->enqueueDownload(
        deviceFolder("/sdcard/DCIM"), localPath("DCIM"), nullptr, true, phone, finished.handler("folder"));
    // Only the two downloads have handlers; the checks below expect all four calls, in queue
    // order, once both have reported.
    ASSERT_TRUE(finished.waitFor(2));

    const QList<FakeAndroidTransferBackend::Call> calls = android->calls();
    ASSERT_EQ(calls.size(), 4);
    // Uploads name the phone folder that receives the item, not the new item's path.
    EXPECT_EQ(android->operations(),
        QStringList({ "uploadFile /sdcard/Music", "uploadDirectory /sdcard/Music",
            "downloadFile /sdcard/c.txt", "downloadDirectory /sdcard/DCIM" }));
    const QStringList localPaths { localPath("a.txt"), localPath("album"), localPath("c.txt"),
        localPath("DCIM") };
    // Each call carries the phone's udid and the local side of its own job, index by index.
    for (int index = 0; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index].deviceUdid, "PHONE0001");
        EXPECT_EQ(calls[index].localPath, localPaths[index]);
    }
    EXPECT_EQ(finished.outcomes, QStringList({ "file: success", "folder: success" }));
    for (const TransferJob& job : viewModel->jobs())
        EXPECT_EQ(job.status, Status::completed) << job.sourcePath.toStdString();
    // All four jobs ended completed and each was counted.
    EXPECT_EQ(transfersCompleted, 4);
}

TEST_F(TransferViewModelTest, AndroidFileUploadReportsItsTotals)
{
    struct Case {
        const char* name;
        QByteArray content;
        std::vector<std::pair<qint64, qint64>> reports; // what the service reports
        std::vector<TransferProgress> shown; // what the row shows, in order, after Queued
    };
    // Empty file: no reports, and completion shows 1 of 1 byte rather than 0. A service total of 0
    // falls back to the file's 10 bytes, so 4 shows as 4 of 10. A service total of 12 is shown
    // while running, and completion returns to the file's 10 bytes.
    const std::vector<Case> cases {
        { "empty file: one of one byte", {}, {},
            { { .totalFiles = 1, .completedFiles = 1, .totalBytes = 1, .completedBytes = 1 } } },
        { "service without a total: the file's size", QByteArray(10, 'x'), { { 4, 0 } },
            { { .totalFiles = 1, .totalBytes = 10, .currentFileBytes = 4, .currentFileTotal = 10 },
                { .totalFiles = 1, .completedFiles = 1, .totalBytes = 10, .completedBytes = 10 } } },
        { "service with its own total", QByteArray(10, 'x'), { { 4, 12 }, { 12, 12 } },
            { { .totalFiles = 1, .totalBytes = 12, .currentFileBytes = 4, .currentFileTotal = 12 },
                { .totalFiles = 1, .totalBytes = 12, .currentFileBytes = 12, .currentFileTotal = 12 },
                { .totalFiles = 1, .completedFiles = 1, .totalBytes = 10, .completedBytes = 10 } } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // For uploads the progress callback is the second argument and takes bytes sent and total.
        android->setBehaviour([&](const auto&, const auto& progress, const auto&, std::stop_token) {
            for (const auto& [sent, total] : testCase.reports)
                progress(sent, total);
        });
        // Progress is keyed by job id, so rows left from earlier cases do not mix with this one.
        RowWatcher watcher(*viewModel);
        const QUuid id = viewModel->enqueueUpload(
            writeLocal("file.bin", testCase.content), "/sdcard", nullptr, true, phone);
        ASSERT_TRUE(waitForStatus(id, Status::completed));
        QList<TransferProgress> shown = watcher.progress.value(id);
        ASSERT_FALSE(shown.isEmpty());
        // The first entry is the row as queued, with totals from the file's size.
        shown.removeFirst(); // the row as it was added
        EXPECT_EQ(std::vector<TransferProgress>(shown.begin(), shown.end()), testCase.shown);
        // Every jobsChanged was handled on the main thread, although the backend reported from its
        // own work.
        EXPECT_TRUE(watcher.onMainThread);
    }
}

TEST_F(TransferViewModelTest, AndroidFolderDownloadShowsTheServicesCounts)
{
    const TransferProgress midway {
        .totalFiles = 3, .completedFiles = 1, .totalBytes = 300, .completedBytes = 100
    };
    // For downloads the progress callback is the third argument and takes a whole
    // TransferProgress.
    android->setBehaviour([&](const auto&, const auto&, const auto& progress, std::stop_token) {
        progress(midway);
        gate.pass();
    });
    const QUuid id
        = viewModel->enqueueDownload(deviceFolder("/sdcard/DCIM"), localPath("DCIM"), nullptr, true, phone);
    // A folder row knows nothing before it runs.
    EXPECT_EQ(jobOf(id).progress, TransferProgress());

    // The service's counts are shown as given while the job is still held in progress.
    ASSERT_TRUE(waitUntil([&] { return jobOf(id).progress == midway; }));
    EXPECT_EQ(statusOf(id), Status::inProgress);
    gate.open();
    ASSERT_TRUE(waitForStatus(id, Status::completed));
    // On completion the completed counts are raised to the totals: 3 of 3 files, 300 of 300 bytes.
    EXPECT_EQ(jobOf(id).progress,
        (TransferProgress {
            .totalFiles = 3, .completedFiles = 3, .totalBytes = 300, .completedBytes = 300 }));
}

// ---------------------------------------------------------------------------------------------------
// Cancelling, final states and clearing

TEST_F(TransferViewModelTest, CancelledRunningJobShowsWhatReallyHappened)
{
    struct Case {
        const char* name;
        std::function<void(std::stop_token)> end; // after the cancel
        Status status;
        std::optional<QString> error;
        QString finished;
        int transfersCompleted;
    };
    // The cancel is the same in each case; what the work does afterwards decides the final row:
    // stopping gives cancelled, returning normally gives completed, throwing gives failed with the
    // error's text.
    const std::vector<Case> cases {
        { "the work stops",
            [](std::stop_token stopToken) {
                if (stopToken.stop_requested())
                    throw OperationCancelled();
            },
            Status::cancelled, std::nullopt, "job: cancelled", 0 },
        { "the tool had already finished", [](std::stop_token) {}, Status::completed, std::nullopt,
            "job: success", 1 },
        { "the tool failed anyway",
            [](std::stop_token) { throw VelmoraError::fileIOError(QStringLiteral("adb pull failed")); },
            Status::failed, "File I/O error: adb pull failed", "job: File I/O error: adb pull failed", 0 },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The fixture's counter carries over between cases, so it is reset for each.
        transfersCompleted = 0;
        // A per-case gate, so each case holds its own backend call.
        Gate stepGate;
        android->setBehaviour([&](const auto&, const auto& progress, const auto&, std::stop_token stopToken) {
            progress(1, 8);
            stepGate.pass();
            progress(7, 8); // made after the cancel: the row no longer shows it
            testCase.end(stopToken);
        });
        FinishedRecorder outcomes;
        const QUuid id = viewModel->enqueueDownload(deviceFile("/sdcard/a.bin", 8), localPath("a.bin"),
            nullptr, true, phone, outcomes.handler("job"));
        ASSERT_TRUE(stepGate.waitForArrival());
        // Cancelling only after the row shows 1 byte makes the later check that it still reads 1
        // meaningful.
        ASSERT_TRUE(waitUntil([&] { return jobOf(id).progress.currentFileBytes == 1; }));

        viewModel->cancelJob(id);
        // The row turns cancelled at once, while the backend call is still held.
        EXPECT_EQ(statusOf(id), Status::cancelled);
        stepGate.open();
        // onFinished comes only once the backend call has returned or thrown.
        ASSERT_TRUE(outcomes.waitFor(1));

        const TransferJob job = jobOf(id);
        EXPECT_EQ(job.status, testCase.status);
        EXPECT_EQ(job.error, testCase.error);
        // A completed job's progress is raised to its totals, so the 1-byte check holds only for
        // cancelled and failed rows.
        if (testCase.status != Status::completed) {
            EXPECT_EQ(job.progress.currentFileBytes, 1);
        }
        EXPECT_EQ(outcomes.outcomes, QStringList({ testCase.finished }));
        EXPECT_EQ(transfersCompleted, testCase.transfersCompleted);
        // Removes this case's ended row before the next case.
        viewModel->clearCompleted();
    }
}

TEST_F(TransferViewModelTest, CancelledWaitingJobNeverRuns)
{
    // Only the first job's call waits at the gate, so second and third stay queued behind it.
    android->setBehaviour([&](const FakeAndroidTransferBackend::Call& call, auto&&...) {
        if (call.remotePath == "/sdcard/first.txt")
            gate.pass();
    });
    const QUuid first = viewModel->enqueueDownload(deviceFile("/sdcard/first.txt", 1), localPath("first.txt"),
        nullptr, true, phone, finished.handler("first"));
    const QUuid second = viewModel->enqueueDownload(deviceFile("/sdcard/second.txt", 1),
        localPath("second.txt"), nullptr, true, phone, finished.handler("second"));
    const QUuid third = viewModel->enqueueDownload(deviceFile("/sdcard/third.txt", 1), localPath("third.txt"),
        nullptr, true, phone, finished.handler("third"));
    ASSERT_TRUE(gate.waitForArrival());

    // second is still queued here, because first is held.
    viewModel->cancelJob(second);
    EXPECT_EQ(statusOf(second), Status::cancelled);
    gate.open();
    ASSERT_TRUE(finished.waitFor(3));
    drainNotices();

    // The waiting job never runs, but its caller still hears that it ended (a drag out waits for it).
    EXPECT_EQ(finished.outcomes, QStringList({ "second: cancelled", "first: success", "third: success" }));
    EXPECT_EQ(android->operations(),
        QStringList({ "downloadFile /sdcard/first.txt", "downloadFile /sdcard/third.txt" }));
    EXPECT_EQ(statusOf(first), Status::completed);
    EXPECT_EQ(statusOf(second), Status::cancelled);
    EXPECT_EQ(statusOf(third), Status::completed);
    // Only the two jobs that ran count as completed.
    EXPECT_EQ(transfersCompleted, 2);
}

TEST_F(TransferViewModelTest, EndedJobsKeepTheirState)
{
    // Only broken.txt throws, so a.txt completes and b.txt fails with this text.
    android->setBehaviour([](const FakeAndroidTransferBackend::Call& call, auto&&...) {
        if (call.remotePath == "/sdcard/broken.txt")
            throw VelmoraError::fileIOError(QStringLiteral("Folder not found: /broken.txt"));
    });
    const QUuid completed = viewModel->enqueueDownload(
        deviceFile("/sdcard/a.txt", 1), localPath("a.txt"), nullptr, true, phone, finished.handler("a"));
    const QUuid failed = viewModel->enqueueDownload(
        deviceFile("/sdcard/broken.txt", 1), localPath("b.txt"), nullptr, true, phone, finished.handler("b"));
    // No device info, so this upload fails during enqueue and has no handler to wait for.
    const QUuid failedAtOnce
        = viewModel->enqueueUpload(localPath("a.txt"), "/sdcard", nullptr, true, std::nullopt);
    ASSERT_TRUE(finished.waitFor(2));
    drainNotices();
    const QList<TransferJob> before = viewModel->jobs();
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[0].status, Status::completed);
    EXPECT_EQ(before[1].status, Status::failed);
    EXPECT_EQ(before[1].error, "File I/O error: Folder not found: /broken.txt");
    EXPECT_EQ(before[2].status, Status::failed);

    QSignalSpy changed(viewModel.get(), &TransferViewModel::jobsChanged);
    // Cancelling ended jobs, and an id the model never saw, leaves every row as it was and emits
    // no jobsChanged.
    for (const QUuid& id : { completed, failed, failedAtOnce, QUuid::createUuid() })
        viewModel->cancelJob(id);
    drainNotices();
    EXPECT_EQ(viewModel->jobs(), before);
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(TransferViewModelTest, ClearCompletedLeavesQueuedAndRunningJobs)
{
    android->setBehaviour([&](const FakeAndroidTransferBackend::Call& call, auto&&...) {
        if (call.remotePath == "/sdcard/running.txt")
            gate.pass();
    });
    // done.txt passes straight through; running.txt is held at the gate.
    const QUuid completed = viewModel->enqueueDownload(deviceFile("/sdcard/done.txt", 1),
        localPath("done.txt"), nullptr, true, phone, finished.handler("done"));
    const QUuid running = viewModel->enqueueDownload(deviceFile("/sdcard/running.txt", 1),
        localPath("running.txt"), nullptr, true, phone, finished.handler("running"));
    // Its row is failed from the start and sits between the running and the cancelled rows.
    viewModel->enqueueUpload(localPath("x.txt"), "/sdcard", nullptr, true, std::nullopt); // fails at once
    // No handler here: the cancelled job is not among the three outcomes awaited below.
    const QUuid cancelled = viewModel->enqueueDownload(
        deviceFile("/sdcard/dropped.txt", 1), localPath("dropped.txt"), nullptr, true, phone);
    const QUuid queued = viewModel->enqueueDownload(deviceFile("/sdcard/queued.txt", 1),
        localPath("queued.txt"), nullptr, true, phone, finished.handler("queued"));
    // Jobs run in order, so the running job reaching the gate means done.txt has finished.
    ASSERT_TRUE(gate.waitForArrival());
    viewModel->cancelJob(cancelled);
    ASSERT_TRUE(waitForStatus(running, Status::inProgress));
    QList<Status> statuses;
    for (const TransferJob& job : viewModel->jobs())
        statuses.append(job.status);
    ASSERT_EQ(statuses,
        QList<Status>(
            { Status::completed, Status::inProgress, Status::failed, Status::cancelled, Status::queued }));
    EXPECT_EQ(statusOf(completed), Status::completed);

    QSignalSpy removed(viewModel.get(), &QAbstractItemModel::rowsRemoved);
    viewModel->clearCompleted();
    QList<QUuid> left;
    for (const TransferJob& job : viewModel->jobs())
        left.append(job.id);
    EXPECT_EQ(left, QList<QUuid>({ running, queued }));
    // Ended rows sit at index 0 and at 2 and 3, split by the running row at 1, so they are removed
    // in two runs.
    EXPECT_EQ(removed.size(), 2); // the two runs of neighbouring ended rows

    // Clearing rows stops no work.
    gate.open();
    ASSERT_TRUE(finished.waitFor(3));
    EXPECT_EQ(finished.outcomes, QStringList({ "done: success", "running: success", "queued: success" }));
    // With every job ended, a second clear empties the list.
    viewModel->clearCompleted();
    EXPECT_EQ(viewModel->rowCount(), 0);
}

TEST_F(TransferViewModelTest, ClearedRowOfARunningCancelledJobLetsItsWorkEnd)
{
    android->setBehaviour([&](auto&&...) { gate.pass(); });
    const QUuid id = viewModel->enqueueDownload(
        deviceFile("/sdcard/a.txt", 1), localPath("a.txt"), nullptr, true, phone, finished.handler("job"));
    ASSERT_TRUE(gate.waitForArrival());
    viewModel->cancelJob(id);
    // The cancel marked the held job's row as ended, so clearing removes it though its work still
    // runs.
    viewModel->clearCompleted();
    EXPECT_EQ(viewModel->rowCount(), 0);
    gate.open();
    ASSERT_TRUE(finished.waitFor(1));
    // The held call finished normally, so its handler reports success even though the row is gone,
    // and no completion is counted for it.
    EXPECT_EQ(finished.outcomes, QStringList({ "job: success" }));
    EXPECT_EQ(viewModel->rowCount(), 0);
    EXPECT_EQ(transfersCompleted, 0);
}

TEST_F(TransferViewModelTest, JobsRunOnAfterTheViewModelIsGone)
{
    android->setBehaviour([&](const FakeAndroidTransferBackend::Call& call, auto&&...) {
        if (call.remotePath == "/sdcard/first.txt")
            gate.pass();
    });
    viewModel->enqueueDownload(deviceFile("/sdcard/first.txt", 1), localPath("first.txt"), nullptr, true,
        phone, finished.handler("first"));
    viewModel->enqueueDownload(deviceFile("/sdcard/second.txt", 1), localPath("second.txt"), nullptr, true,
        phone, finished.handler("second"));
    ASSERT_TRUE(gate.waitForArrival());
    // The view model is destroyed while the first call is held and the second job still waits.
    viewModel.reset();
    gate.open();

    ASSERT_TRUE(finished.waitFor(2));
    // Both jobs still ran and reported, in queue order.
    EXPECT_EQ(finished.outcomes, QStringList({ "first: success", "second: success" }));
    EXPECT_TRUE(finished.onMainThread);
    // The completion callback set on the destroyed view model is not invoked.
    EXPECT_EQ(transfersCompleted, 0);
}

// ---------------------------------------------------------------------------------------------------
// iOS jobs over the simulated device

class TransferViewModelIOSTest : public TransferViewModelTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the temporary folder and view model exist before the
        // device is prepared.
        TransferViewModelTest::SetUp();
        device.container->makeFolder("/Documents");
        client = device.connect();
    }
    void TearDown() override
    {
        // The base TearDown waits for idleness first, so no job can still hold the client when the
        // count is checked.
        TransferViewModelTest::TearDown();
        // Every job has let the client go before the device goes.
        EXPECT_EQ(client.use_count(), 1);
        client.reset();
    }

    // The files that downloads opened and that uploads put into place, in that order.
    QStringList transferredFiles() const
    {
        QStringList paths;
        for (const SimulatedAFCServer::Request& request : device.container->requests()) {
            // A read-only FileOpen marks a download's source; a RenamePath target marks an
            // upload's file put in place under its final name.
            if (request.operation == "FileOpen" && request.length == AFC_FOPEN_RDONLY)
                paths.append(request.path);
            else if (request.operation == "RenamePath")
                paths.append(request.target);
        }
        return paths;
    }

    SimulatedAppDevice device;
    std::shared_ptr<AFCClient> client;
};

// Fills size bytes by cycling through 23 letters from 'a' to 'w', so index 23 starts again at 'a'.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char('a' + index % 23);
    return bytes;
}

TEST_F(TransferViewModelIOSTest, JobsRunOneAtATimeInArrivalOrder)
{
    device.container->writeFile("/Documents/a.txt", "alpha");
    device.container->writeFile("/Documents/b.txt", "bravo!");
    device.container->writeFile("/Documents/c.txt", "charlie");
    writeLocal("up.txt", "upload");
    RowWatcher watcher(*viewModel);
    QList<QUuid> ids;
    for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
        const QString file = QString::fromLatin1(name);
        // The item size of 5 only seeds each row's totals; the check on b.txt below reads all six
        // bytes of the device file.
        ids.append(viewModel->enqueueDownload(deviceFile("/Documents/" + file, 5), localPath("down/" + file),
            client, false, std::nullopt, finished.handler(file)));
    }
    ids.append(viewModel->enqueueUpload(localPath("up.txt"), "/Documents", client, false, std::nullopt));
    ASSERT_TRUE(waitForStatus(ids.last(), Status::completed));

    EXPECT_EQ(transferredFiles(),
        QStringList({ "/Documents/a.txt", "/Documents/b.txt", "/Documents/c.txt", "/Documents/up.txt" }));
    EXPECT_EQ(finished.outcomes, QStringList({ "a.txt: success", "b.txt: success", "c.txt: success" }));
    // No two rows were ever in progress at the same signal.
    EXPECT_EQ(watcher.maxRunning, 1);
    // Each job went through exactly queued, inProgress, completed, in that order.
    for (const QUuid& id : ids)
        EXPECT_EQ(watcher.statuses.value(id),
            QList<Status>({ Status::queued, Status::inProgress, Status::completed }));
    EXPECT_EQ(transfersCompleted, 4);
    QFile downloaded(localPath("down/b.txt"));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), "bravo!");
    EXPECT_EQ(device.container->readFile("/Documents/up.txt"), "upload");
}

TEST_F(TransferViewModelIOSTest, ProgressReachesTheMainThreadInOrder)
{
    constexpr qint64 chunk = AFCClient::chunkSize;
    // Two full chunks plus 100 bytes need three reads, giving reports at chunk, 2 * chunk and
    // size.
    constexpr qint64 size = 2 * chunk + 100;
    device.container->writeFile("/Documents/big.bin", pattern(size));
    RowWatcher watcher(*viewModel);
    const QUuid id = viewModel->enqueueDownload(
        deviceFile("/Documents/big.bin", size), localPath("big.bin"), client, false, std::nullopt);
    ASSERT_TRUE(waitForStatus(id, Status::completed));

    const auto receiving = [&](qint64 received) {
        return TransferProgress {
            .totalFiles = 1, .totalBytes = size, .currentFileBytes = received, .currentFileTotal = size
        };
    };
    const TransferProgress done {
        .totalFiles = 1, .completedFiles = 1, .totalBytes = size, .completedBytes = size
    };
    // The queued row, one report per chunk read, then done, where the current-file fields are
    // cleared and the completed counts filled.
    EXPECT_EQ(watcher.progress.value(id),
        QList<TransferProgress>({ { .totalFiles = 1, .totalBytes = size }, receiving(chunk),
            receiving(2 * chunk), receiving(size), done }));
    EXPECT_TRUE(watcher.onMainThread);
    EXPECT_EQ(jobOf(id).progress, done);
}

TEST_F(TransferViewModelIOSTest, FolderUploadShowsItsTotalsBeforeItStarts)
{
    writeLocal("album/sub/ten.txt", QByteArray(10, 'x'));
    writeLocal("album/sub/twenty.txt", QByteArray(20, 'y'));
    const QUuid id = viewModel->enqueueUpload(localPath("album"), "/Documents", client, false, std::nullopt);
    // Totals are counted from the local tree during enqueue, before any device call.
    EXPECT_EQ(jobOf(id).progress, (TransferProgress { .totalFiles = 2, .totalBytes = 30 }));
    EXPECT_EQ(jobOf(id).destinationPath, "/Documents/album");

    ASSERT_TRUE(waitForStatus(id, Status::completed));
    EXPECT_EQ(jobOf(id).progress,
        (TransferProgress { .totalFiles = 2, .completedFiles = 2, .totalBytes = 30, .completedBytes = 30 }));
    EXPECT_EQ(device.container->readFile("/Documents/album/sub/twenty.txt"), QByteArray(20, 'y'));
}

TEST_F(TransferViewModelIOSTest, FolderDownloadCopiesTheTree)
{
    device.container->writeFile("/Documents/album/a.txt", "aa");
    device.container->writeFile("/Documents/album/sub/b.txt", "bbb");
    const QUuid id = viewModel->enqueueDownload(
        deviceFolder("/Documents/album"), localPath("album"), client, false, std::nullopt);
    ASSERT_TRUE(waitForStatus(id, Status::completed));
    // Totals come from the device tree: two files of 2 and 3 bytes.
    EXPECT_EQ(jobOf(id).progress,
        (TransferProgress { .totalFiles = 2, .completedFiles = 2, .totalBytes = 5, .completedBytes = 5 }));
    EXPECT_TRUE(QFile::exists(localPath("album/sub/b.txt")));
}

TEST_F(TransferViewModelIOSTest, CancellingRunningAndWaitingJobs)
{
    device.container->writeFile("/Documents/big.bin", pattern(2 * AFCClient::chunkSize));
    device.container->writeFile("/Documents/second.txt", "2");
    device.container->writeFile("/Documents/third.txt", "3");
    // The device's next read blocks until releaseRead, holding the first download mid-file.
    device.container->holdNextRead();
    const QUuid running
        = viewModel->enqueueDownload(deviceFile("/Documents/big.bin", 2 * AFCClient::chunkSize),
            localPath("big.bin"), client, false, std::nullopt, finished.handler("running"));
    const QUuid waiting = viewModel->enqueueDownload(deviceFile("/Documents/second.txt", 1),
        localPath("second.txt"), client, false, std::nullopt, finished.handler("waiting"));
    const QUuid last = viewModel->enqueueDownload(deviceFile("/Documents/third.txt", 1),
        localPath("third.txt"), client, false, std::nullopt, finished.handler("last"));
    ASSERT_TRUE(device.container->waitForHeldRead());
    ASSERT_TRUE(waitForStatus(running, Status::inProgress));

    viewModel->cancelJob(running);
    viewModel->cancelJob(waiting);
    // Both rows turn cancelled at once, while the running one's read is still held.
    EXPECT_EQ(statusOf(running), Status::cancelled);
    EXPECT_EQ(statusOf(waiting), Status::cancelled);
    device.container->releaseRead();
    ASSERT_TRUE(finished.waitFor(3));
    drainNotices();

    // waiting was reported on its cancel while running was held, so it comes first.
    EXPECT_EQ(
        finished.outcomes, QStringList({ "waiting: cancelled", "running: cancelled", "last: success" }));
    EXPECT_EQ(jobOf(running).status, Status::cancelled);
    EXPECT_EQ(jobOf(running).error, std::nullopt);
    EXPECT_EQ(statusOf(waiting), Status::cancelled);
    EXPECT_EQ(statusOf(last), Status::completed);
    // second.txt was never opened; big.bin was opened, but no partial local copy remains.
    EXPECT_EQ(transferredFiles(), QStringList({ "/Documents/big.bin", "/Documents/third.txt" }));
    EXPECT_FALSE(QFile::exists(localPath("big.bin")));
    EXPECT_FALSE(QFile::exists(localPath("second.txt")));
    // Only last counts as completed.
    EXPECT_EQ(transfersCompleted, 1);
}

TEST_F(TransferViewModelIOSTest, FailuresShowTheirText)
{
    SimulatedAFCFaults faults;
    // Only refused.txt answers permission denied; other paths behave normally.
    faults.pathStatuses["/Documents/refused.txt"] = SimulatedAFCFaults::permissionDenied;
    device.container->setFaults(faults);
    writeLocal("refused.txt", "no");
    // missing.txt does not exist on the device, so the download fails with objectNotFound.
    const QUuid download = viewModel->enqueueDownload(deviceFile("/Documents/missing.txt", 4),
        localPath("missing.txt"), client, false, std::nullopt, finished.handler("download"));
    const QUuid upload
        = viewModel->enqueueUpload(localPath("refused.txt"), "/Documents", client, false, std::nullopt);
    const QUuid unreadable
        = viewModel->enqueueUpload(localPath("nothing-here.txt"), "/Documents", client, false, std::nullopt);
    // Jobs run in order, so once the last one has failed the other two have ended as well.
    ASSERT_TRUE(waitForStatus(unreadable, Status::failed));

    EXPECT_EQ(jobOf(download).status, Status::failed);
    EXPECT_EQ(jobOf(download).error, "AFC Error: objectNotFound (code 8)");
    EXPECT_EQ(finished.outcomes, QStringList({ "download: AFC Error: objectNotFound (code 8)" }));
    EXPECT_EQ(jobOf(upload).status, Status::failed);
    EXPECT_EQ(jobOf(upload).error, VelmoraError::afcError(AFCError::permDenied).description());
    // The upload of a local file that does not exist fails when opening it, with its path and the
    // system's message.
    EXPECT_EQ(jobOf(unreadable).error,
        "File I/O error: Cannot open local file for reading: " + localPath("nothing-here.txt")
            + " (No such file or directory)");
    EXPECT_EQ(transfersCompleted, 0);
}

} // namespace
