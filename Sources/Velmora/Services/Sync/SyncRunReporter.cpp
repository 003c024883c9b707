#include "SyncRunReporter.h"

#include "Services/Sync/SyncManager.h"

#include <QCoreApplication>
#include <QMetaObject>

SyncRunReporter::SyncRunReporter(SyncManager& manager, QUuid pairID, std::stop_source pairGone)
    : m_manager(&manager)
    , m_pairID(pairID)
    , m_pairGone(std::move(pairGone))
{
}

void SyncRunReporter::requirePair() const
{
    if (pairRemoved())
        throw PairRemoved();
}

void SyncRunReporter::post(std::function<void(SyncManager&)> work) const
{
    // Posted to the application object, which outlives the manager: the manager is looked at only on
    // its own thread, where it cannot be destroyed meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [manager = m_manager, work = std::move(work)] {
            if (manager)
                work(*manager);
        },
        Qt::QueuedConnection);
}

void SyncRunReporter::changePair(std::function<void(SyncPair&)> change) const
{
    post([id = m_pairID, gone = m_pairGone, change = std::move(change)](SyncManager& manager) mutable {
        if (!manager.changePair(id, change))
            gone.request_stop();
    });
}

void SyncRunReporter::setStatus(const SyncStatus& status) const
{
    changePair([status](SyncPair& pair) { pair.status = status; });
}

void SyncRunReporter::changeProgress(std::function<void(SyncProgress&)> change) const
{
    changePair([change = std::move(change)](SyncPair& pair) { change(pair.progress); });
}

SyncDeviceBackend::ByteProgress SyncRunReporter::transferProgressHandler() const
{
    // A copy of its own: the handler may be kept by a backend beyond this object.
    return [reporter = *this](qint64 done, qint64) {
        reporter.changePair([done](SyncPair& pair) { pair.progress.currentFileBytes = done; });
    };
}

void SyncRunReporter::finish(
    std::function<void(SyncPair&)> change, bool store, std::function<void()> done) const
{
    post([id = m_pairID, change = std::move(change), store, done = std::move(done)](SyncManager& manager) {
        manager.endRun(id, change, store);
        done();
    });
}

void SyncRunReporter::finishQuietly(std::function<void()> done) const
{
    post([done = std::move(done)](SyncManager&) { done(); });
}
