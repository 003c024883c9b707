/*
 * Checks runInBackground in three ways. The task runs on a thread other than the caller's. An
 * exception it throws reaches the future's consumer with its own type. Continuations given a
 * context object run on that object's thread.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Platform/Background.h"
#include "Platform/OperationCancelled.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(BackgroundTest, DeliversTheResultOffTheCallingThread)
{
    QThread* caller = QThread::currentThread();
    QFuture<QThread*> future = runInBackground([] { return QThread::currentThread(); });
    // result() blocks until the task has finished, so the comparison sees the worker's thread.
    EXPECT_NE(future.result(), caller);
}

TEST(BackgroundTest, KeepsTheOriginalExceptionType)
{
    QFuture<int> failing
        = runInBackground([]() -> int { throw VelmoraError::lockdownFailed(QStringLiteral("Handshake failed: -8")); });
    try {
        // result() rethrows the task's exception. The catch by VelmoraError only matches if the
        // concrete type survived the thread hop.
        failing.result();
        FAIL() << "expected the task's error";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Lockdown error: Handshake failed: -8"));
    }

    QFuture<void> cancelled = runInBackground([] { throw OperationCancelled(); });
    // A task with no result reports its cancellation through waitForFinished(), which rethrows.
    EXPECT_THROW(cancelled.waitForFinished(), OperationCancelled);
}

TEST(BackgroundTest, FailureHandlersRunOnTheContextThreadWithTheTypedError)
{
    QObject context;
    QString seen;
    QThread* handlerThread = nullptr;
    bool done = false;
    runInBackground([]() -> int { throw VelmoraError::fileIOError(QStringLiteral("disk full")); })
        .then(&context, [](int value) { return value; })
        .onFailed(&context, [&](const VelmoraError& error) {
            seen = error.description();
            handlerThread = QThread::currentThread();
            done = true;
            return 0;
        });
    // The handler runs later on context's thread, so the test waits until it sets done before
    // checking what it recorded.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(seen, QStringLiteral("File I/O error: disk full"));
    EXPECT_EQ(handlerThread, context.thread());
}

} // namespace
