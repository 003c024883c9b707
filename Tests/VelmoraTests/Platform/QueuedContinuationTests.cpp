/*
 * Tests continueOnThreadOf, which runs a callback on the thread of a context object once some
 * work's future finishes, and returns a future for that callback. The callback is queued even if
 * the work is already done, and it sees the work's exceptions through result(). If the context is
 * destroyed first, the callback is cancelled and never runs.
 */
#include "Fixtures/EventWait.h"
#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"

#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Returns waitUntil's answer for whether the continuation's future finished.
bool settle(const QFuture<void>& future)
{
    return waitUntil([&] { return future.isFinished(); });
}

TEST(QueuedContinuationTest, RunsAfterTheCallerEvenWhenTheWorkHasFinished)
{
    QObject context;
    QStringList events;
    const QFuture<int> work = QtFuture::makeReadyFuture(7);
    const QFuture<void> done = continueOnThreadOf(&context, work, [&](const QFuture<int>& finished) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        events.append(QStringLiteral("result %1").arg(finished.result()));
    });
    // Appended after the call yet expected first, so the continuation did not run inside
    // continueOnThreadOf.
    events.append("caller");
    ASSERT_TRUE(settle(done));
    EXPECT_FALSE(done.isCanceled());
    EXPECT_EQ(events, QStringList({ "caller", "result 7" }));
}

TEST(QueuedContinuationTest, HandsOverWhatTheWorkThrew)
{
    QObject context;
    QString failure;
    const QFuture<void> done = continueOnThreadOf(&context,
        runInBackground([]() -> int { throw std::runtime_error("unplugged"); }),
        [&](const QFuture<int>& finished) {
            try {
                // result() rethrows what the background work threw, here the runtime_error
                // "unplugged".
                finished.result();
            } catch (const std::runtime_error& error) {
                failure = QString::fromUtf8(error.what());
            }
        });
    ASSERT_TRUE(settle(done));
    EXPECT_EQ(failure, "unplugged");
}

TEST(QueuedContinuationTest, AContextThatIsGoneCancelsInsteadOfRunning)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    const QFuture<void> done = continueOnThreadOf(
        context.get(), QtFuture::makeReadyFuture(1), [&](const QFuture<int>&) { ran = true; });
    // The context is destroyed before any events are processed, so the queued callback finds it
    // gone.
    context.reset();
    ASSERT_TRUE(settle(done));
    EXPECT_TRUE(done.isCanceled());
    EXPECT_FALSE(ran);
}

} // namespace
