// SyncManager: starting sync runs and applying what they report.

#include "SyncManager.h"

#include "Services/AppNotifications.h"
#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/iOS/LockdownSession.h"
#include "Services/Sync/AndroidSyncBackend.h"
#include "Services/Sync/SyncRunReporter.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/iOSSyncBackend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QSysInfo>

#include <algorithm>

namespace {

// Appended to status texts that describe a step still in progress.
const QString ellipsis = QStringLiteral("\u2026");

// Returned when no run starts, so that callers waiting on the future, or continuing from it, move
// on at once.
QFuture<void> alreadyFinished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

std::shared_ptr<SyncDeviceBackend> openDeviceSide(
    const DeviceInfo& device, const SyncPair& pair, const QString& privateRoot)
{
    // Any platform other than Android takes the iOS path below.
    if (device.platform == DevicePlatform::android)
        return std::make_shared<AndroidSyncBackend>(device, DeviceFileService::shared(), privateRoot);
    // The session is needed only to open the app's container; the client keeps nothing of it.
    LockdownSession session(device.udid);
    return std::make_shared<iOSSyncBackend>(
        std::make_shared<AFCClient>(session, pair.appBundleID), privateRoot);
}

// Hands the candidates to the handler on the GUI thread and waits, on the run's thread, for the answer.
SyncRun::ConfirmDeletions confirmationThrough(
    QPointer<SyncManager> manager, SyncManager::DeleteConfirmHandler handler)
{
    // The returned function is called on the run's thread and must not be called on the GUI
    // thread, whose event loop would then never deliver the handler.
    return [manager, handler = std::move(handler)](const QList<DeletionCandidate>& candidates) {
        DeletionConfirmation confirmation;
        // The future is taken before the confirmation is moved into the queued call, so the run
        // can still wait on it.
        std::future<bool> answer = confirmation.result();
        // The run keeps no copy: when the handler keeps none either, or never gets it, the answer is no.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [manager, handler, candidates, confirmation = std::move(confirmation)]() mutable {
                if (manager && handler)
                    handler(candidates, std::move(confirmation));
            },
            Qt::QueuedConnection);
        return answer.get();
    };
}

// Runs the pairs one after another, each starting only after the previous run's future has
// finished. With three pairs, indices 0, 1 and 2 run, and index 3 finishes done; a destroyed
// manager also finishes done at once.
void runInTurn(QPointer<SyncManager> manager, QList<SyncPair> pairs, qsizetype index,
    SyncManager::ConnectedDevices devices, SyncManager::DeleteConfirmHandler onDeleteConfirm,
    std::shared_ptr<QPromise<void>> done)
{
    if (!manager || index >= pairs.size()) {
        done->finish();
        return;
    }
    // A pair that is already running or is no longer listed gets an already finished future, so
    // the chain moves straight on.
    const QFuture<void> run = manager->syncPair(pairs[index], devices, onDeleteConfirm);
    continueOnThreadOf(manager, run,
        [manager, pairs = std::move(pairs), index, devices = std::move(devices),
            onDeleteConfirm = std::move(onDeleteConfirm), done = std::move(done)](
            const QFuture<void>&) { runInTurn(manager, pairs, index + 1, devices, onDeleteConfirm, done); });
}

} // namespace

void SyncManager::setRunDependencies(RunDependencies dependencies)
{
    m_runDependencies = std::move(dependencies);
}

QString SyncManager::computerName() const
{
    // A configured name wins; otherwise the host name is used, and "Mac" when the host name is
    // empty.
    if (!m_runDependencies.computerName.isEmpty())
        return m_runDependencies.computerName;
    const QString hostName = QSysInfo::machineHostName();
    return hostName.isEmpty() ? QStringLiteral("Mac") : hostName;
}

// Changes the listed pair in place and signals the change, without saving; returns false when no
// pair has that id.
bool SyncManager::changePair(const QUuid& pairID, const std::function<void(SyncPair&)>& change)
{
    const auto found = std::find_if(
        m_syncPairs.begin(), m_syncPairs.end(), [&](const SyncPair& pair) { return pair.id == pairID; });
    if (found == m_syncPairs.end())
        return false;
    change(*found);
    emit syncPairsChanged();
    return true;
}

void SyncManager::endRun(const QUuid& pairID, const std::function<void(SyncPair&)>& change, bool store)
{
    // A pair that has left the list gets no change, no save and no completion notice.
    if (!changePair(pairID, change))
        return;
    if (store)
        saveSyncPairs();
    const auto found = std::find_if(
        m_syncPairs.cbegin(), m_syncPairs.cend(), [&](const SyncPair& pair) { return pair.id == pairID; });
    AppNotifications::shared().postSyncDidComplete(*found);
}

QFuture<void> SyncManager::syncPair(
    const SyncPair& pair, DeviceManager& deviceManager, DeleteConfirmHandler onDeleteConfirm)
{
    // The device list is read once, synchronously, inside the overload below, so the captured
    // reference is not used after this call returns.
    return syncPair(
        pair, [&deviceManager] { return deviceManager.devices(); }, std::move(onDeleteConfirm));
}

QFuture<void> SyncManager::syncPair(
    const SyncPair& pair, const ConnectedDevices& devices, DeleteConfirmHandler onDeleteConfirm)
{
    // A second run of a pair would work on the same files at the same time, each against a plan the
    // other is invalidating.
    if (m_runs.contains(pair.id))
        return alreadyFinished();
    // The status is set before the device lookup; a pair missing from the list starts no run at
    // all.
    if (!changePair(pair.id, [](SyncPair& stored) {
            stored.status = SyncStatus::syncing(QStringLiteral("Connecting to device") + ellipsis);
        }))
        return alreadyFinished();

    // A null device function counts as no device connected, which ends in the "Device
    // disconnected" error.
    const QList<DeviceInfo> connected = devices ? devices() : QList<DeviceInfo>();
    const auto device = std::find_if(connected.cbegin(), connected.cend(),
        [&](const DeviceInfo& candidate) { return candidate.udid == pair.deviceUDID; });
    if (device == connected.cend()) {
        // The error status is shown but not stored (store is false).
        endRun(
            pair.id,
            [](SyncPair& stored) {
                stored.status = SyncStatus::error(QStringLiteral("Device disconnected"));
            },
            false);
        return alreadyFinished();
    }

    // The stop source is registered under the pair's id: setSyncPairs requests a stop when that
    // pair leaves the list, and the reporter receives the same source.
    const std::stop_source pairGone;
    m_runs.insert(pair.id, pairGone);
    const QString privateRoot = m_runDependencies.privateRoot;
    SyncRun::BackendFactory openBackend = m_runDependencies.openBackend;
    // Without an injected factory, the backend is opened for the device's platform under
    // privateRoot.
    if (!openBackend) {
        openBackend = [privateRoot](const DeviceInfo& found, const SyncPair& runPair) {
            return openDeviceSide(found, runPair, privateRoot);
        };
    }
    // The temporary record is keyed by the pair's id without braces and lives in the same settings
    // file and format as the manager's settings.
    SyncRun::Setup setup { pair, *device, macHostID(), computerName(), std::move(openBackend),
        confirmationThrough(this, std::move(onDeleteConfirm)), privateRoot,
        std::make_shared<SyncTemporaryRecord>(privateRoot, m_runDependencies.stateRoot, m_settings.fileName(),
            m_settings.format(), pair.id.toString(QUuid::WithoutBraces)),
        m_runDependencies.placingSteps };

    auto reporter = std::make_shared<SyncRunReporter>(*this, pair.id, pairGone);
    auto promise = std::make_shared<QPromise<void>>();
    // Started before the run so that the returned future is already running.
    promise->start();
    // The run goes to a long-running thread; the manager is held by QPointer so that completion
    // never touches a destroyed manager.
    runLongRunning([setup = std::move(setup), reporter, promise, manager = QPointer<SyncManager>(this),
                       id = pair.id]() mutable {
        SyncRun(std::move(setup), *reporter).run([promise, manager, id] {
            // The entry is removed before the promise finishes, so a caller that continues from
            // the future can start this pair again.
            if (manager)
                manager->m_runs.remove(id);
            promise->finish();
        });
    });
    return promise->future();
}

QFuture<void> SyncManager::syncAll(DeviceManager& deviceManager, DeleteConfirmHandler onDeleteConfirm)
{
    // Once the DeviceManager is destroyed, the function yields an empty list, and each remaining
    // pair then ends with "Device disconnected".
    QPointer<DeviceManager> devices(&deviceManager);
    return syncAll(
        [devices] { return devices ? devices->devices() : QList<DeviceInfo>(); }, std::move(onDeleteConfirm));
}

QFuture<void> SyncManager::syncAll(ConnectedDevices devices, DeleteConfirmHandler onDeleteConfirm)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    // The pairs are copied as they stand now; pairs added during the sequence are not run. The
    // future is taken before done is moved away.
    runInTurn(this, m_syncPairs, 0, std::move(devices), std::move(onDeleteConfirm), std::move(done));
    return future;
}
