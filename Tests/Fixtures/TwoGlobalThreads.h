#pragma once

#include <QThreadPool>

// The global pool as a two-core computer has it, restored when the test ends.
class TwoGlobalThreads {
public:
    TwoGlobalThreads() { QThreadPool::globalInstance()->setMaxThreadCount(2); }
    ~TwoGlobalThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_previous); }
    TwoGlobalThreads(const TwoGlobalThreads&) = delete;
    TwoGlobalThreads& operator=(const TwoGlobalThreads&) = delete;

private:
    const int m_previous = QThreadPool::globalInstance()->maxThreadCount();
};
