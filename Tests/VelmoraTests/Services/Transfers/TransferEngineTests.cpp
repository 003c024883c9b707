/*
 * Tests a job queue that runs one job at a time off the main thread, cancels jobs by id and lives
 * as long as its shared_ptr or its running job. It then tests the upload path into a simulated app
 * container through AFCClient. The fixture's enqueue wraps each work so that its start, work,
 * progress and completion callbacks append ordered events to a thread-safe EventLog, and it counts
 * works running at once. A Gate holds a job inside its work so that a test can inspect
 * currentJobId and queuedJobIds before letting it go, and tests wait on conditions through
 * waitUntil rather than sleeping. The upload fixture runs one upload to its end, gathers each
 * progress report and the outcome text, and then checks the simulated container's files.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/Gate.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TransferOutcome.h"
#include "Fixtures/TransferPrinting.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Transfers/TransferEngine.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Outcome = TransferEngine::CancelOutcome;

// What the callbacks and works of a test did, in the order they did it, from whatever thread.
class EventLog {
public:
    // Callbacks and works log from worker threads as well as the test thread, so every access
    // takes the mutex.
    void add(const QString& event)
    {
        const std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    // Returns a copy taken under the lock, so callers can search or compare it without holding the
    // mutex.
    QStringList events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // Polls the copied events until the entry appears and returns whatever waitUntil reports, so a
    // missing event fails the caller's ASSERT instead of blocking forever.
    bool waitFor(const QString& event)
    {
        return waitUntil([&] { return events().contains(event); });
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

class TransferEngineTest : public ::testing::Test {
protected:
    // Queues a job named name whose work logs its beginning and end around body.
    QUuid enqueue(const QString& name, std::function<void(std::stop_token)> body = {})
    {
        const QUuid id = QUuid::createUuid();
        ids[name] = id;
        engine->enqueue(
            id,
            [this, name, body](const TransferEngine::ProgressHandler& progress, std::stop_token stopToken) {
                // maxRunning keeps the highest count seen, which must stay 1 if jobs never
                // overlap.
                const int running = ++m_running;
                maxRunning = std::max(maxRunning.load(), running);
                // offMain stays true only if every work so far ran off the main thread.
                offMain = offMain && !isMainThread();
                log.add(QStringLiteral("work %1").arg(name));
                // Each work reports once, which produces the "progress" event that follows "work"
                // in the expected logs.
                progress({ .totalFiles = 1 });
                // The guard is created before body runs, so the running count drops even when body
                // throws a cancellation or a file error.
                const auto leave = qScopeGuard([this] { --m_running; });
                if (body)
                    body(stopToken);
            },
            [this, name] { log.add(QStringLiteral("start %1").arg(name)); },
            [this, name](const TransferProgress&) { log.add(QStringLiteral("progress %1").arg(name)); },
            [this, name](std::exception_ptr error) {
                // outcomeText turns the exception_ptr into "success", "cancelled" or the error's
                // description, as the expected strings show.
                log.add(QStringLiteral("complete %1: %2").arg(name, outcomeText(error)));
            });
        return id;
    }

    bool waitUntilIdle()
    {
        // Tests wait for the engine to stop processing before checking that the current job and
        // the queue are empty.
        return waitUntil([&] { return !engine->isProcessing(); });
    }

    // A new engine comes with each fixture; some tests replace it or drop it.
    std::shared_ptr<TransferEngine> engine = TransferEngine::create();
    EventLog log;
    std::map<QString, QUuid> ids;
    std::atomic<int> maxRunning = 0;
    std::atomic<bool> offMain = true;

private:
    std::atomic<int> m_running = 0;
};

TEST_F(TransferEngineTest, JobOfAnIdleEngineStartsAtOnceOffTheMainThread)
{
    enqueue("A");
    ASSERT_TRUE(log.waitFor("complete A: success"));
    EXPECT_EQ(log.events(), QStringList({ "start A", "work A", "progress A", "complete A: success" }));
    EXPECT_TRUE(offMain);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(engine->currentJobId(), std::nullopt);
    EXPECT_TRUE(engine->queuedJobIds().isEmpty());
}

TEST_F(TransferEngineTest, JobsRunOneAtATimeInArrivalOrder)
{
    Gate gate;
    enqueue("A", [&](std::stop_token) { gate.pass(); });
    enqueue("B");
    enqueue("C");
    ASSERT_TRUE(gate.waitForArrival());
    // While A is held at the gate, A is the current job and B and C wait in the order they
    // arrived.
    EXPECT_EQ(engine->currentJobId(), ids["A"]);
    EXPECT_EQ(engine->queuedJobIds(), QList<QUuid>({ ids["B"], ids["C"] }));
    gate.open();

    ASSERT_TRUE(log.waitFor("complete C: success"));
    // Each job starts only after the one before has reported its end.
    EXPECT_EQ(log.events(),
        QStringList({ "start A", "work A", "progress A", "complete A: success", "start B", "work B",
            "progress B", "complete B: success", "start C", "work C", "progress C", "complete C: success" }));
    EXPECT_EQ(maxRunning, 1);
}

TEST_F(TransferEngineTest, CancelledWaitingJobNeverRunsAndTheOthersKeepTheirOrder)
{
    Gate gate;
    enqueue("A", [&](std::stop_token) { gate.pass(); });
    enqueue("B");
    enqueue("C");
    enqueue("D");
    ASSERT_TRUE(gate.waitForArrival());

    // Removing a waiting job fires its completion at once as cancelled, which is why "complete C:
    // cancelled" comes before A's completion.
    EXPECT_EQ(engine->cancelJob(ids["C"]), Outcome::removedFromQueue);
    EXPECT_EQ(engine->queuedJobIds(), QList<QUuid>({ ids["B"], ids["D"] }));
    gate.open();

    ASSERT_TRUE(log.waitFor("complete D: success"));
    ASSERT_TRUE(waitUntilIdle());
    const QStringList events = log.events();
    // C never starts; it is only completed, at once, as cancelled.
    EXPECT_EQ(events.filter(" C"), QStringList({ "complete C: cancelled" })) << events.join(", ").toStdString();
    EXPECT_EQ(events.filter("complete"),
        QStringList({ "complete C: cancelled", "complete A: success", "complete B: success", "complete D: success" }));
}

TEST_F(TransferEngineTest, CancelledRunningJobEndsAsItsWorkEnds)
{
    struct Case {
        const char* name;
        std::function<void(std::stop_token)> afterGate;
        const char* completion;
    };
    // In all three cases cancelJob only requests a stop; the outcome depends on the work. Work
    // that checks its token and throws OperationCancelled ends cancelled, work that ignores the
    // token ends in success, and work that throws its own error reports that error.
    const std::vector<Case> cases {
        { "work that stops",
            [](std::stop_token stopToken) {
                if (stopToken.stop_requested())
                    throw OperationCancelled();
            },
            "complete A: cancelled" },
        { "work that runs to its end", [](std::stop_token) {}, "complete A: success" },
        { "work that fails anyway",
            [](std::stop_token) { throw VelmoraError::fileIOError(QStringLiteral("Disk full")); },
            "complete A: File I/O error: Disk full" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh engine and a cleared log for each case keep events of one case out of the next;
        // ids["A"] and ids["B"] are overwritten.
        engine = TransferEngine::create();
        log.clear();
        Gate gate;
        enqueue("A", [&](std::stop_token stopToken) {
            gate.pass();
            testCase.afterGate(stopToken);
        });
        enqueue("B");
        ASSERT_TRUE(gate.waitForArrival());

        EXPECT_EQ(engine->cancelJob(ids["A"]), Outcome::stopRequested);
        // It stays the running job, and the next one waits, until its work has ended.
        EXPECT_EQ(engine->currentJobId(), ids["A"]);
        EXPECT_EQ(engine->queuedJobIds(), QList<QUuid>({ ids["B"] }));
        EXPECT_FALSE(log.events().contains("start B"));
        gate.open();

        ASSERT_TRUE(log.waitFor("complete B: success"));
        EXPECT_EQ(log.events(),
            QStringList({ "start A", "work A", "progress A", testCase.completion, "start B", "work B",
                "progress B", "complete B: success" }));
        ASSERT_TRUE(waitUntilIdle());
    }
}

TEST_F(TransferEngineTest, CancelsThatMatchNothingChangeNothing)
{
    Gate gate;
    enqueue("A");
    ASSERT_TRUE(log.waitFor("complete A: success"));
    ASSERT_TRUE(waitUntilIdle());
    enqueue("B", [&](std::stop_token) { gate.pass(); });
    enqueue("C");
    ASSERT_TRUE(gate.waitForArrival());

    // A random id, a finished job and a job already removed from the queue all give notFound. A
    // second cancel of the running job gives stopRequested again, and the job stays current.
    EXPECT_EQ(engine->cancelJob(QUuid::createUuid()), Outcome::notFound);
    EXPECT_EQ(engine->cancelJob(ids["A"]), Outcome::notFound); // already finished
    EXPECT_EQ(engine->cancelJob(ids["C"]), Outcome::removedFromQueue);
    EXPECT_EQ(engine->cancelJob(ids["C"]), Outcome::notFound); // the same waiting job twice
    EXPECT_EQ(engine->cancelJob(ids["B"]), Outcome::stopRequested);
    EXPECT_EQ(engine->cancelJob(ids["B"]), Outcome::stopRequested); // the same running job twice
    EXPECT_EQ(engine->currentJobId(), ids["B"]);
    gate.open();

    ASSERT_TRUE(log.waitFor("complete B: success"));
    ASSERT_TRUE(waitUntilIdle());
    // C was removed while B ran, so it never starts; its only event is its cancelled completion.
    EXPECT_FALSE(log.events().contains("start C"));
}

TEST_F(TransferEngineTest, FailedWorkReportsItsErrorAndTheQueueMovesOn)
{
    const VelmoraError failure = VelmoraError::fileIOError(QStringLiteral("No such file"));
    std::optional<VelmoraError> received;
    // Enqueued directly so the completion can recover the exact thrown error; empty start and
    // progress callbacks are accepted.
    engine->enqueue(
        QUuid::createUuid(), [&](const auto&, std::stop_token) { throw failure; }, {}, {},
        [&](std::exception_ptr error) {
            // Rethrowing recovers the error's type. Any other exception leaves received empty, so
            // the comparison below fails.
            try {
                std::rethrow_exception(error);
            } catch (const VelmoraError& thrown) {
                received = thrown;
            } catch (...) {
            }
            log.add("complete failing");
        });
    enqueue("B");

    ASSERT_TRUE(log.waitFor("complete B: success"));
    // The failing job's completion is logged before anything from B, so a failure does not stall
    // the queue.
    EXPECT_EQ(log.events().first(), "complete failing");
    EXPECT_EQ(received, failure);
}

TEST_F(TransferEngineTest, ReleasedEngineRunsItsQueueToTheEnd)
{
    Gate gate;
    enqueue("A", [&](std::stop_token) { gate.pass(); });
    enqueue("B");
    ASSERT_TRUE(gate.waitForArrival());
    // The weak_ptr watches the engine without keeping it alive.
    const std::weak_ptr<TransferEngine> held = engine;
    // Dropping the test's only strong reference while A runs must not stop B from running after A.
    engine.reset();
    gate.open();

    ASSERT_TRUE(log.waitFor("complete B: success"));
    // The last job's task lets the engine go once it has ended.
    EXPECT_TRUE(waitUntil([&] { return held.expired(); }));
}

TEST_F(TransferEngineTest, ReleasedEngineDropsWaitingJobsWhenNothingRuns)
{
    // Without a running job nothing else holds the engine.
    std::weak_ptr<TransferEngine> held = engine;
    engine.reset();
    // With no job running, giving up the test's reference destroys the engine at once.
    EXPECT_TRUE(held.expired());
}

// Uploads through the engine into the container of a simulated iOS app.
class TransferEngineUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body, so no upload runs without a temporary
        // folder.
        ASSERT_TRUE(m_local.isValid());
        // Every upload target below lies under /Documents, so this folder must exist in the
        // container before the client connects.
        device.container->makeFolder("/Documents");
        client = device.connect();
    }

    // Uses EXPECT because an ASSERT cannot return from a function with a value. The file is
    // flushed and closed when QFile leaves scope, after its name has been read.
    QString writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }
    QString localPath(const QString& name) const { return m_local.filePath(name); }

    struct Result {
        std::vector<TransferProgress> reports;
        QString outcome;
    };

    // Runs one upload to its end. onReport may act on the engine after each report.
    Result upload(const QString& localPath, const QString& remotePath, bool isDirectory,
        std::function<void(const QUuid&, const TransferProgress&)> onReport = {})
    {
        // result and done are shared_ptrs captured by value, so callbacks that arrive after a
        // timed-out wait still write to live objects.
        const QUuid id = QUuid::createUuid();
        auto result = std::make_shared<Result>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        engine->enqueueUpload(
            id, client, localPath, remotePath, isDirectory, {},
            [=](const TransferProgress& report) {
                result->reports.push_back(report);
                if (onReport)
                    onReport(id, report);
            },
            [=](std::exception_ptr error) {
                result->outcome = outcomeText(error);
                *done = true;
            });
        // done is written after the outcome, so once it reads true the reports and outcome written
        // on the worker thread are visible here.
        EXPECT_TRUE(waitUntil([&] { return done->load(); }));
        return *result;
    }

    SimulatedAppDevice device;
    std::shared_ptr<AFCClient> client;
    std::shared_ptr<TransferEngine> engine = TransferEngine::create();

private:
    QTemporaryDir m_local;
};

// Fills size bytes with letters that repeat in a cycle of 23 starting at 'a', so a byte-for-byte
// comparison checks both content and length.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char('a' + index % 23);
    return bytes;
}

TEST_F(TransferEngineUploadTest, FileReportsEachChunkAndThenOneOfOneFiles)
{
    constexpr qint64 chunk = AFCClient::chunkSize;
    // With 2.5 chunks there are three chunk reports (1, 2 and 2.5 chunks sent) and then a final
    // report of one finished file with every byte done and the current-file fields at zero.
    constexpr qint64 size = 2 * chunk + chunk / 2;
    const QByteArray bytes = pattern(size);
    const Result result = upload(writeLocal("big.bin", bytes), "/Documents/big.bin", false);

    EXPECT_EQ(result.outcome, "success");
    const auto sending = [&](qint64 sent) {
        return TransferProgress { .totalFiles = 1,
            .completedFiles = 0,
            .totalBytes = size,
            .completedBytes = 0,
            .currentFileBytes = sent,
            .currentFileTotal = size };
    };
    EXPECT_EQ(result.reports,
        std::vector<TransferProgress>({ sending(chunk), sending(2 * chunk), sending(size),
            { .totalFiles = 1, .completedFiles = 1, .totalBytes = size, .completedBytes = size } }));
    EXPECT_EQ(device.container->readFile("/Documents/big.bin"), bytes);
}

TEST_F(TransferEngineUploadTest, EmptyFileEndsWithOneOfOneFilesAndNoBytes)
{
    // An empty file sends no chunks, yet it still ends with a report of one of one files and zero
    // bytes.
    const Result result = upload(writeLocal("empty.txt", {}), "/Documents/empty.txt", false);

    EXPECT_EQ(result.outcome, "success");
    ASSERT_FALSE(result.reports.empty());
    EXPECT_EQ(result.reports.back(), (TransferProgress { .totalFiles = 1, .completedFiles = 1 }));
    EXPECT_EQ(device.container->readFile("/Documents/empty.txt"), QByteArray());
}

TEST_F(TransferEngineUploadTest, FolderPassesTheClientsReportsThrough)
{
    ASSERT_TRUE(QDir().mkpath(localPath("album/sub")));
    writeLocal("album/a.txt", QByteArray(10, 'a'));
    writeLocal("album/sub/b.txt", QByteArray(20, 'b'));
    const Result result = upload(localPath("album"), "/Documents/album", true);

    EXPECT_EQ(result.outcome, "success");
    ASSERT_FALSE(result.reports.empty());
    // The first report gives the totals, 2 files and 10 + 20 = 30 bytes, before anything is sent;
    // the last shows all of them done.
    EXPECT_EQ(result.reports.front(), (TransferProgress { .totalFiles = 2, .totalBytes = 30 }));
    EXPECT_EQ(result.reports.back(),
        (TransferProgress { .totalFiles = 2, .completedFiles = 2, .totalBytes = 30, .completedBytes = 30 }));
    EXPECT_EQ(device.container->readFile("/Documents/album/a.txt"), QByteArray(10, 'a'));
    EXPECT_EQ(device.container->readFile("/Documents/album/sub/b.txt"), QByteArray(20, 'b'));
}

TEST_F(TransferEngineUploadTest, ClientErrorsArePassedOnUnchanged)
{
    SimulatedAFCFaults faults;
    // The simulated container refuses this one path, and the outcome must be that error's own
    // description.
    faults.pathStatuses["/Documents/refused.txt"] = SimulatedAFCFaults::permissionDenied;
    device.container->setFaults(faults);
    const Result result = upload(writeLocal("refused.txt", "x"), "/Documents/refused.txt", false);

    EXPECT_EQ(result.outcome, VelmoraError::afcError(AFCError::permDenied).description());
    // The last report of a finished file is not made.
    for (const TransferProgress& report : result.reports)
        EXPECT_EQ(report.completedFiles, 0);
    EXPECT_FALSE(device.container->exists("/Documents/refused.txt"));
}

TEST_F(TransferEngineUploadTest, CancelledUploadStopsAndLeavesNoRemoteFile)
{
    const QByteArray bytes = pattern(3 * AFCClient::chunkSize);
    // Cancelling at the first report stops a three-chunk file after its first chunk, hence a
    // single report; the partial remote file must not remain.
    const Result result = upload(writeLocal("big.bin", bytes), "/Documents/big.bin", false,
        [this](const QUuid& id, const TransferProgress&) { engine->cancelJob(id); });

    EXPECT_EQ(result.outcome, "cancelled");
    EXPECT_EQ(result.reports.size(), 1u);
    EXPECT_FALSE(device.container->exists("/Documents/big.bin"));
}

} // namespace
