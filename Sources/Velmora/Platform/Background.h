#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// How urgent a background task is; higher runs first when the pool is busy.
enum class TaskPriority { utility = 0, userInitiated = 1 };

// The pool for work that may run for minutes: transfers, staging copies, and whatever waits for them
// (a browser pane's listings and changes of a device, which wait for a transfer to that device to end).
// It is apart from the global pool, where device scans and detail tasks run, so that long work never
// keeps those waiting however few cores the computer has (the global pool has one thread per core). The
// work mostly waits for devices and disks, so its threads are not bounded by the core count.
QThreadPool& longRunningPool();

// Runs fn on pool. The future keeps the exception fn threw with its own type (unlike QtConcurrent::run,
// which wraps it), so `.onFailed(context, [](const VelmoraError&) {...})` sees it.
template <typename Fn>
QFuture<std::invoke_result_t<Fn>> runInPool(
    QThreadPool& pool, Fn fn, TaskPriority priority = TaskPriority::utility)
{
    using Result = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start(
        [promise, fn = std::move(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    fn();
                else
                    promise->addResult(fn());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        static_cast<int>(priority));
    return future;
}

// Short work (a scan, a fetch of details) on the global thread pool: work that never waits for another
// use of a device to end.
template <typename Fn>
QFuture<std::invoke_result_t<Fn>> runInBackground(Fn fn, TaskPriority priority = TaskPriority::utility)
{
    return runInPool(*QThreadPool::globalInstance(), std::move(fn), priority);
}

// Work that may run for minutes, on longRunningPool().
template <typename Fn> QFuture<std::invoke_result_t<Fn>> runLongRunning(Fn fn)
{
    return runInPool(longRunningPool(), std::move(fn));
}
