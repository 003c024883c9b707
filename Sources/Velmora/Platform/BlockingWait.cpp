#include "BlockingWait.h"

#include "Platform/Background.h"

#include <QThread>
#include <QThreadPool>

BlockingWait::BlockingWait()
{
    for (QThreadPool* pool : { &longRunningPool(), QThreadPool::globalInstance() }) {
        if (pool->contains(QThread::currentThread())) {
            m_pool = pool;
            // Qt's own way for a pool thread that goes to sleep waiting: the pool may start one more.
            m_pool->releaseThread();
            return;
        }
    }
}

BlockingWait::~BlockingWait()
{
    // Counted again, whatever the limit: the task goes on at once.
    if (m_pool)
        m_pool->reserveThread();
}
