#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

// Hands fn to the thread of context (the GUI thread for managers and view models); it is dropped if
// context is destroyed first.
template <typename Fn>
void runOnThreadOf(QObject* context, Fn&& fn)
{
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

inline bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Blocking device work must never run on the GUI thread.
#define VELMORA_ASSERT_NOT_MAIN_THREAD() Q_ASSERT_X(!isMainThread(), Q_FUNC_INFO, "blocking call on the GUI thread")
