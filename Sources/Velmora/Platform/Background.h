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

// Runs fn on the global thread pool. The future keeps the exception fn threw with its own type (unlike
// QtConcurrent::run, which wraps it), so `.onFailed(context, [](const VelmoraError&) {...})` sees it.
template <typename Fn>
QFuture<std::invoke_result_t<Fn>> runInBackground(Fn fn, TaskPriority priority = TaskPriority::utility)
{
    using Result = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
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
