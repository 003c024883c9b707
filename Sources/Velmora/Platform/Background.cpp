#include "Background.h"

namespace {

// Far above what runs at once (one transfer per window, a few staging copies, the listings and changes
// that panes asked for meanwhile); past it, work waits.
constexpr int longRunningThreads = 64;

QThreadPool* makeLongRunningPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(longRunningThreads);
    pool.setObjectName(QStringLiteral("com.velmora.long-running"));
    return &pool;
}

} // namespace

QThreadPool& longRunningPool()
{
    // Like the global pool, it waits for its running work when the program ends.
    static QThreadPool* const pool = makeLongRunningPool();
    return *pool;
}
