#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <utility>

// Runs fn(future) on the GUI thread, on a later turn of its event loop, once future has finished (with
// a result or an exception), as long as context still exists. Unlike QFuture::then(context, ...), which
// runs at once inside the caller when the future has already finished, this never runs fn before the
// caller's own code has returned, so the caller sees the same order of events however fast the work
// was. The returned future finishes after fn has run, and is cancelled when context is gone first.
template <typename T, typename Fn>
QFuture<void> continueOnThreadOf(QObject* context, QFuture<T> future, Fn fn)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    future.then(QtFuture::Launch::Sync,
        [promise, guard = QPointer<QObject>(context), fn = std::move(fn)](QFuture<T> finished) mutable {
            // Posted to the application object, which outlives every context: a context may be destroyed
            // while this runs on another thread, so it is looked at only on its own thread. Dropping the
            // promise unfinished cancels it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [promise = std::move(promise), guard = std::move(guard), fn = std::move(fn),
                    finished = std::move(finished)]() mutable {
                    if (!guard)
                        return;
                    fn(finished);
                    promise->finish();
                },
                Qt::QueuedConnection);
        });
    return done;
}
