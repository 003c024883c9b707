// Drags out of the browser: every promised file becomes a download job of the window's transfer queue,
// the list of files is made only when a receiver asks for it, and every promise is answered exactly
// once, also when its job fails or is cancelled while it waits or runs.

#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FakeAndroidTransferBackend.h"
#include "Fixtures/Gate.h"
#include "Fixtures/TransferOutcome.h"
#include "Fixtures/TransferPrinting.h"
#include "Platform/OperationCancelled.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FilePromiseDelegate.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Status = TransferJob::TransferStatus;

// Remote paths lie under "/sdcard/Download/"; a folder gets size 0 whatever size is passed, and a
// file gets 10 unless one is given.
FileItem entry(const QString& name, bool isDirectory = false, qint64 size = 10)
{
    FileItem item;
    item.name = name;
    item.path = QStringLiteral("/sdcard/Download/") + name;
    item.isDirectory = isDirectory;
    item.size = isDirectory ? 0 : size;
    return item;
}

// The bytes the fake writes for a remote path; reading them back proves a file came from the right
// entry.
QByteArray contentFor(const QString& remotePath)
{
    return "bytes of " + remotePath.toUtf8();
}

class FilePromiseMimeDataTest : public ::testing::Test {
protected:
    // Sets up an Android phone, then installs the fake backend's behaviour, which runs once for
    // each download the queue starts.
    FilePromiseMimeDataTest()
    {
        phone.udid = QStringLiteral("R58M12ABCDE");
        phone.platform = DevicePlatform::android;
        // The fake phone writes each file it is asked for; folders become empty folders.
        android->setBehaviour(
            [this](const FakeAndroidTransferBackend::Call& call, const AndroidTransferBackend::ByteProgress&,
                const AndroidTransferBackend::DirectoryProgress&, std::stop_token stop) {
                // A gated download waits at the gate until the test opens it. Once released, a
                // stop request throws OperationCancelled, unless the path is in stopTooLatePaths,
                // in which case the download goes on to write its file.
                if (gatedPaths.contains(call.remotePath)) {
                    gate.pass();
                    if (stop.stop_requested() && !stopTooLatePaths.contains(call.remotePath))
                        throw OperationCancelled();
                }
                // A failing path throws a file I/O error; the job fails and the promise is
                // answered with that error's text.
                if (failingPaths.contains(call.remotePath))
                    throw VelmoraError::fileIOError(QStringLiteral("Phone went away"));
                // A folder download only makes the directory and writes no content.
                if (call.operation == QLatin1String("downloadDirectory")) {
                    QDir().mkpath(call.localPath);
                    return;
                }
                // A file download writes contentFor; if the file can't be opened, it throws an
                // error naming the local path.
                QFile file(call.localPath);
                if (!file.open(QIODevice::WriteOnly))
                    throw VelmoraError::fileIOError(call.localPath);
                file.write(contentFor(call.remotePath));
            });
    }

    // Opens the gate so no download stays blocked, then waits until the queue is idle so no job
    // runs on after the fixture's members are gone.
    void TearDown() override
    {
        gate.open();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
    }

    // A payload for one entry, bound to this fixture's transfer queue and phone; the true and
    // nullptr are passed as they stand.
    FilePromisePayload promise(const FileItem& item)
    {
        return FilePromisePayload(item, true, nullptr, transfers.get(), phone);
    }

    // Each call of the folder factory makes a new folder, drag1, drag2 and so on, and counts it in
    // foldersMade, so tests can see whether a folder was made and how often.
    std::unique_ptr<FilePromiseMimeData> dragOf(const QList<FileItem>& items)
    {
        QList<FilePromisePayload> promises;
        for (const FileItem& item : items)
            promises.append(promise(item));
        return std::make_unique<FilePromiseMimeData>(nullptr, phone.udid, promises, [this] {
            const QString folder = local.filePath(QStringLiteral("drag%1").arg(++foldersMade));
            QDir().mkpath(folder);
            return folder;
        });
    }

    // Turns each recorded failure into text with outcomeText; cancellations read "cancelled".
    static QStringList outcomes(const FilePromiseMimeData& drag)
    {
        QStringList texts;
        for (const std::exception_ptr& error : drag.failures())
            texts.append(outcomeText(error));
        return texts;
    }

    DeviceInfo phone;
    std::shared_ptr<FakeAndroidTransferBackend> android = std::make_shared<FakeAndroidTransferBackend>();
    std::unique_ptr<TransferViewModel> transfers = std::make_unique<TransferViewModel>(android);
    QTemporaryDir local;
    int foldersMade = 0;
    Gate gate;
    QSet<QString> gatedPaths;
    // Downloads that run to their end although stopped (the stop came as they ended).
    QSet<QString> stopTooLatePaths;
    QSet<QString> failingPaths;
};

// Making the drag queues nothing: no jobs, no job ids and no folder until a receiver asks for the
// URLs.
TEST_F(FilePromiseMimeDataTest, OffersFilesWithoutFetchingThemUntilAsked)
{
    const auto drag = dragOf({ entry("a.txt"), entry("b.txt") });

    EXPECT_TRUE(drag->hasUrls());
    EXPECT_TRUE(drag->formats().contains(FilePromiseMimeData::uriListFormat));
    EXPECT_EQ(drag->itemIds(), QStringList({ "/sdcard/Download/a.txt", "/sdcard/Download/b.txt" }));
    EXPECT_TRUE(transfers->jobs().isEmpty());
    EXPECT_TRUE(drag->jobIds().isEmpty());
    EXPECT_EQ(foldersMade, 0);
}

// urls() makes drag1, queues one job per entry in listing order, and returns once they end. Each
// URL keeps the entry's name; each job's source is the name and its destination lies inside the
// drag folder.
TEST_F(FilePromiseMimeDataTest, EachEntryIsDownloadedByAJobOfTheQueueToItsPromisedFile)
{
    const auto drag = dragOf({ entry("a.txt", false, 12), entry("README"), entry("Photos", true) });

    const QList<QUrl> urls = drag->urls();

    const QString folder = local.filePath(QStringLiteral("drag1"));
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls.at(0), QUrl::fromLocalFile(folder + "/a.txt"));
    EXPECT_EQ(urls.at(1), QUrl::fromLocalFile(folder + "/README")); // no extension added
    EXPECT_EQ(urls.at(2), QUrl::fromLocalFile(folder + "/Photos"));
    QFile a(urls.at(0).toLocalFile());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), contentFor("/sdcard/Download/a.txt"));
    EXPECT_TRUE(QFileInfo(urls.at(2).toLocalFile()).isDir());

    const QList<TransferJob>& jobs = transfers->jobs();
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(drag->jobIds(), QList<QUuid>({ jobs.at(0).id, jobs.at(1).id, jobs.at(2).id }));
    for (const TransferJob& job : jobs)
        EXPECT_EQ(job.status, Status::completed) << job.sourcePath.toStdString();
    EXPECT_EQ(jobs.at(0).sourcePath, "a.txt");
    EXPECT_EQ(jobs.at(0).destinationPath, folder + "/a.txt");
    EXPECT_EQ(android->calls().at(0).deviceUdid, phone.udid);
    // The third call is the folder entry, fetched as a directory rather than as a file.
    EXPECT_EQ(android->calls().at(2).operation, "downloadDirectory");
}

// promisesRequested is emitted after the jobs are queued, while the first is held at the gate, so
// the queued progress can be checked before anything runs. The file starts at 1 file of 4096
// bytes; the folder starts at 0 and 0, since its contents are not known yet.
TEST_F(FilePromiseMimeDataTest, AFolderPromiseStartsAtZeroAndAFilePromiseAtOneFileOfItsSize)
{
    gatedPaths = { "/sdcard/Download/a.txt" };
    const auto drag = dragOf({ entry("a.txt", false, 4096), entry("Photos", true) });
    QObject::connect(drag.get(), &FilePromiseMimeData::promisesRequested, [&] {
        const QList<TransferJob>& jobs = transfers->jobs();
        ASSERT_EQ(jobs.size(), 2);
        EXPECT_EQ(jobs.at(0).progress.totalFiles, 1);
        EXPECT_EQ(jobs.at(0).progress.totalBytes, 4096);
        EXPECT_EQ(jobs.at(1).progress.totalFiles, 0);
        EXPECT_EQ(jobs.at(1).progress.totalBytes, 0);
        gate.open();
    });

    EXPECT_EQ(drag->urls().size(), 2);
}

// A second request reuses the first answers: the same URLs, with still one job and one folder.
TEST_F(FilePromiseMimeDataTest, LaterRequestsGetTheSameFilesWithoutNewJobs)
{
    const auto drag = dragOf({ entry("a.txt") });

    const QList<QUrl> first = drag->urls();
    const QList<QUrl> second = drag->urls();

    EXPECT_EQ(first, second);
    EXPECT_EQ(transfers->jobs().size(), 1);
    EXPECT_EQ(foldersMade, 1);
}

// The failed "b.txt" is left out of the URLs, "a.txt" and "c.txt" keep their order, and the one
// failure is b's error.
TEST_F(FilePromiseMimeDataTest, AFailedJobAnswersItsPromiseWithItsErrorAndTheOthersAreKept)
{
    failingPaths = { "/sdcard/Download/b.txt" };
    const auto drag = dragOf({ entry("a.txt"), entry("b.txt"), entry("c.txt") });

    const QList<QUrl> urls = drag->urls();

    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls.at(0).toLocalFile().endsWith("/a.txt"));
    EXPECT_TRUE(urls.at(1).toLocalFile().endsWith("/c.txt"));
    EXPECT_EQ(outcomes(*drag), QStringList({ "File I/O error: Phone went away" }));
    EXPECT_EQ(transfers->jobs().at(1).status, Status::failed);
}

// The handler waits until "a.txt" holds the queue at the gate, then cancels "b.txt" while it still
// waits, so it never reaches the backend and only one call is made.
TEST_F(FilePromiseMimeDataTest, CancellingAWaitingJobEndsTheWaitWithTheCancellation)
{
    gatedPaths = { "/sdcard/Download/a.txt" };
    const auto drag = dragOf({ entry("a.txt"), entry("b.txt") });
    // Cancelled from the transfers panel while the first download holds the queue.
    QObject::connect(drag.get(), &FilePromiseMimeData::promisesRequested, [&] {
        ASSERT_TRUE(gate.waitForArrival());
        transfers->cancelJob(drag->jobIds().at(1));
        gate.open();
    });

    const QList<QUrl> urls = drag->urls();

    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls.at(0).toLocalFile().endsWith("/a.txt"));
    EXPECT_EQ(outcomes(*drag), QStringList({ "cancelled" }));
    EXPECT_EQ(transfers->jobs().at(1).status, Status::cancelled);
    EXPECT_EQ(android->calls().size(), 1);
}

// Cancelling the running download: the fake sees the stop after the gate and throws, so urls() is
// empty and no file is left at the promised path.
TEST_F(FilePromiseMimeDataTest, CancellingTheRunningJobEndsTheWaitWithTheCancellation)
{
    gatedPaths = { "/sdcard/Download/a.txt" };
    const auto drag = dragOf({ entry("a.txt") });
    QObject::connect(drag.get(), &FilePromiseMimeData::promisesRequested, [&] {
        ASSERT_TRUE(gate.waitForArrival());
        transfers->cancelJob(drag->jobIds().at(0));
        gate.open();
    });

    EXPECT_TRUE(drag->urls().isEmpty());
    EXPECT_EQ(outcomes(*drag), QStringList({ "cancelled" }));
    EXPECT_FALSE(QFile::exists(local.filePath("drag1/a.txt")));
}

// The receiver finished its drop without waiting for the files, and the platform let go of the drag:
// the downloads would reach nobody.
TEST_F(FilePromiseMimeDataTest, DataThatGoesBeforeItsFilesArriveCancelsTheirDownloads)
{
    // The reset is posted with singleShot(0) so it runs from the event loop while urls() is still
    // waiting; data stays as a raw pointer for checking the result after drag is gone. Both jobs
    // then end cancelled, only the running one reached the backend, and the drag folder is
    // removed.
    gatedPaths = { "/sdcard/Download/a.txt" };
    auto drag = dragOf({ entry("a.txt"), entry("b.txt") });
    FilePromiseMimeData* data = drag.get();
    QList<QUuid> jobs;
    QObject::connect(data, &FilePromiseMimeData::promisesRequested, [&] {
        jobs = data->jobIds();
        ASSERT_TRUE(gate.waitForArrival());
        QTimer::singleShot(0, [&] { drag.reset(); });
    });

    EXPECT_TRUE(data->urls().isEmpty());
    ASSERT_EQ(drag, nullptr);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
    QCoreApplication::processEvents();

    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(transfers->job(jobs.at(0))->status, Status::cancelled) << "the running download";
    EXPECT_EQ(transfers->job(jobs.at(1))->status, Status::cancelled) << "the waiting one";
    EXPECT_EQ(android->calls().size(), 1) << "the waiting one never ran";
    EXPECT_FALSE(QFileInfo::exists(local.filePath("drag1"))) << "nothing of the drag stays";
}

TEST_F(FilePromiseMimeDataTest, AFileThatArrivesAnywayAfterItsDataWentDoesNotStay)
{
    // With the path in stopTooLatePaths, "a.txt" is written although stopped; the folder job never
    // starts, and the drag folder is removed anyway.
    gatedPaths = { "/sdcard/Download/a.txt" };
    stopTooLatePaths = gatedPaths;
    auto drag = dragOf({ entry("a.txt"), entry("Photos", true) });
    FilePromiseMimeData* data = drag.get();
    QObject::connect(data, &FilePromiseMimeData::promisesRequested, [&] {
        ASSERT_TRUE(gate.waitForArrival());
        QTimer::singleShot(0, [&] { drag.reset(); });
    });

    EXPECT_TRUE(data->urls().isEmpty());
    // The stop came too late: the file is written, then the queue takes the folder out unstarted.
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(android->calls().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(local.filePath("drag1"))) << "nobody can take what arrived";
}

TEST_F(FilePromiseMimeDataTest, DataThatGoesAfterItsFilesArrivedLeavesThemWhereTheReceiverFoundThem)
{
    // Once urls() has returned the files, deleting the drag leaves each file in place and its job
    // completed.
    auto drag = dragOf({ entry("a.txt") });
    const QList<QUrl> urls = drag->urls();
    ASSERT_EQ(urls.size(), 1);

    drag.reset();
    QCoreApplication::processEvents();

    QFile a(urls.at(0).toLocalFile());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), contentFor("/sdcard/Download/a.txt"));
    EXPECT_EQ(transfers->jobs().at(0).status, Status::completed);
}

TEST_F(FilePromiseMimeDataTest, ANameThatWouldLeaveTheDragFolderIsRefusedBeforeAnyJob)
{
    // "../escaped.txt" would resolve outside the drag folder; it is refused with an error before
    // any job is queued, so only "a.txt" gets a job and nothing is written outside.
    FileItem sneaky = entry("x");
    sneaky.name = QStringLiteral("../escaped.txt");
    const auto drag = dragOf({ sneaky, entry("a.txt") });

    const QList<QUrl> urls = drag->urls();

    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls.at(0).toLocalFile().endsWith("/a.txt"));
    EXPECT_EQ(transfers->jobs().size(), 1);
    EXPECT_EQ(
        outcomes(*drag), QStringList({ "File I/O error: Unsafe name from the device: ../escaped.txt" }));
    EXPECT_FALSE(QFile::exists(local.filePath("escaped.txt")));
}

TEST_F(FilePromiseMimeDataTest, AFolderThatCannotBeMadeAnswersEveryPromise)
{
    QList<FilePromisePayload> promises { promise(entry("a.txt")), promise(entry("b.txt")) };
    // A folder factory that throws answers every promise with its error, and no job is queued.
    FilePromiseMimeData drag(nullptr, phone.udid, promises,
        []() -> QString { throw VelmoraError::fileIOError(QStringLiteral("No private folder")); });

    EXPECT_TRUE(drag.urls().isEmpty());
    EXPECT_EQ(outcomes(drag),
        QStringList({ "File I/O error: No private folder", "File I/O error: No private folder" }));
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

// ---- The delegate on its own ----

TEST_F(FilePromiseMimeDataTest, NamesAreTheEntriesOwnAndFileWithoutAPayload)
{
    // fileName returns the entry's name unchanged, case included; with no payload it falls back to
    // "file".
    const FilePromisePayload payload = promise(entry("holiday.JPG"));
    EXPECT_EQ(FilePromiseDelegate::fileName(&payload), "holiday.JPG");
    EXPECT_EQ(FilePromiseDelegate::fileName(nullptr), "file");
}

TEST_F(FilePromiseMimeDataTest, AWriteWithoutAPayloadOrWindowFailsAtOnce)
{
    // writePromise returns no job id on failure and answers through the callback at once, which
    // record collects here.
    QStringList answers;
    const auto record = [&answers](std::exception_ptr error) { answers.append(outcomeText(error)); };

    EXPECT_FALSE(FilePromiseDelegate::writePromise(nullptr, local.filePath("a"), record));
    const FilePromisePayload orphan = promise(entry("a.txt"));
    // Destroying the queue leaves the payload without a window, the second failure case.
    transfers.reset();
    EXPECT_FALSE(FilePromiseDelegate::writePromise(&orphan, local.filePath("a"), record));

    EXPECT_EQ(answers,
        QStringList({ "File I/O error: Missing promise payload",
            "File I/O error: The window of this drag was closed" }));
    // A fresh queue, so TearDown has one to wait on.
    transfers = std::make_unique<TransferViewModel>(android);
}

TEST_F(FilePromiseMimeDataTest, EveryPromiseIsAnsweredExactlyOnce)
{
    // Calls writePromise directly; "a.txt" and "b.txt" are gated, so "a.txt" holds the queue and
    // the others wait behind it.
    gatedPaths = { "/sdcard/Download/a.txt", "/sdcard/Download/b.txt" };
    QList<int> answers(3, 0);
    QList<QUuid> jobs;
    int index = 0;
    for (const QString& name : { "a.txt", "b.txt", "c.txt" }) {
        const FilePromisePayload payload = promise(entry(name));
        jobs.append(*FilePromiseDelegate::writePromise(
            &payload, local.filePath(name), [&answers, index](std::exception_ptr) { ++answers[index]; }));
        ++index;
    }
    ASSERT_TRUE(gate.waitForArrival());
    // The running one, a waiting one, and each of them again, also after they ended.
    transfers->cancelJob(jobs.at(0));
    transfers->cancelJob(jobs.at(2));
    transfers->cancelJob(jobs.at(2));
    gate.open();
    // Waits until each promise is answered once and the queue is idle; the cancels and the
    // clearCompleted after that must not answer any promise again.
    ASSERT_TRUE(waitUntil([&] { return answers == QList<int>({ 1, 1, 1 }) && !transfers->isBusy(); }));
    transfers->cancelJob(jobs.at(0));
    transfers->cancelJob(jobs.at(1));
    transfers->clearCompleted();
    QCoreApplication::processEvents();

    EXPECT_EQ(answers, QList<int>({ 1, 1, 1 }));
}

} // namespace
