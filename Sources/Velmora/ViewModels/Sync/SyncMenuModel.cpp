/*
 * Answers the sync menu's questions by reading the sync manager's pairs and active device on every
 * call, so no answer is kept between calls. listedPairs is the filter that each list-based answer
 * starts from, and rowOf turns one pair into its displayed row. buttonHelpText uses the banner's
 * progress wording for the first running pair. addSyncTarget describes what Add Sync would pair,
 * addSyncFolder stores that pair unless an identical one exists, and both sync calls give the
 * manager a handler that forwards deletion questions to the shared queue.
 */
#include "SyncMenuModel.h"

#include "Services/Sync/DeletionConfirmationQueue.h"
#include "ViewModels/Sync/SyncProgressPresentation.h"

#include <QDir>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

QString modeSymbolOf(SyncMode mode)
{
    switch (mode) {
    case SyncMode::biDirectional:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case SyncMode::toiPhone:
        return QStringLiteral("iphone.and.arrow.forward");
    case SyncMode::toMac:
        return QStringLiteral("laptopcomputer.and.arrow.down");
    }
    Q_UNREACHABLE();
}

// The path is cleaned first so that a trailing slash does not give an empty name. For example,
// "/Users/a/Docs/" becomes "/Users/a/Docs", whose last slash is at index 8, so "Docs" is returned.
// A path without a slash comes back whole, and "/" stays "/" because of the size-1 check.
QString lastComponent(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    return slash < 0 || cleaned.size() == 1 ? cleaned : cleaned.mid(slash + 1);
}

} // namespace

SyncMenuModel::SyncMenuModel(
    SyncManager& syncManager, SyncManager::ConnectedDevices devices, DeletionConfirmationQueue& questions)
    : m_syncManager(syncManager)
    , m_devices(std::move(devices))
    , m_questions(questions)
{
}

QList<SyncPair> SyncMenuModel::listedPairs() const
{
    // With no active device every pair is listed; otherwise only the pairs whose device UDID
    // matches that device, in stored order.
    const std::optional<DeviceInfo>& device = m_syncManager.activeDevice();
    if (!device)
        return m_syncManager.syncPairs();
    QList<SyncPair> listed;
    for (const SyncPair& pair : m_syncManager.syncPairs()) {
        if (pair.deviceUDID == device->udid)
            listed.append(pair);
    }
    return listed;
}

SyncMenuModel::Row SyncMenuModel::rowOf(const SyncPair& pair)
{
    Row row;
    row.pair = pair;
    row.isRunning = isRunning(pair);
    row.title = pair.displayRemotePath();
    row.localFolderName = lastComponent(pair.localFolderPath);
    row.modeText = pair.modeDisplayName();
    row.modeSymbol = modeSymbolOf(pair.syncMode);
    // A pair that has never synced gets no last-sync line at all, rather than an empty one.
    if (pair.lastSyncedAt) {
        row.lastSyncText = QStringLiteral("Last: ")
            + QLocale().toString(pair.lastSyncedAt->toLocalTime().time(), QLocale::ShortFormat);
    }
    // Idle and syncing pairs keep an empty status text and the default secondary colour; the row
    // shows a run through isRunning instead.
    switch (pair.status.kind()) {
    case SyncStatus::Kind::error:
        row.statusText = pair.status.text();
        row.statusColor = SemanticColor::red;
        break;
    case SyncStatus::Kind::completed:
        row.statusText = QStringLiteral("Up to date");
        row.statusColor = SemanticColor::green;
        break;
    case SyncStatus::Kind::idle:
    case SyncStatus::Kind::syncing:
        break;
    }
    return row;
}

QList<SyncMenuModel::Row> SyncMenuModel::rows() const
{
    QList<Row> rows;
    for (const SyncPair& pair : listedPairs())
        rows.append(rowOf(pair));
    return rows;
}

SyncMenuModel::Badge SyncMenuModel::badge() const
{
    const QList<SyncPair> listed = listedPairs();
    // The spinner takes precedence over the dot whenever any listed pair runs. The dot means pairs
    // exist but none is running, and an empty list gives no badge.
    if (std::any_of(listed.cbegin(), listed.cend(), isRunning))
        return Badge::spinner;
    return listed.isEmpty() ? Badge::none : Badge::dot;
}

QString SyncMenuModel::buttonHelpText() const
{
    const QList<SyncPair> listed = listedPairs();
    // Only the first running pair in list order is described, even when several are running.
    const auto running = std::find_if(listed.cbegin(), listed.cend(), isRunning);
    if (running == listed.cend())
        return title;
    // As the banner and the row show the run: a run awaiting its deletion answer says so.
    const SyncProgressPresentation shown = SyncProgressPresentation::of(*running);
    return QStringLiteral("Syncing: ") + (shown.isDeterminate ? shown.bytesText : shown.statusLabel);
}

bool SyncMenuModel::canSyncAll() const
{
    const QList<SyncPair> listed = listedPairs();
    return std::none_of(listed.cbegin(), listed.cend(), isRunning);
}

QString SyncMenuModel::emptyTitle() const
{
    const std::optional<DeviceInfo>& device = m_syncManager.activeDevice();
    if (!device)
        return QStringLiteral("No Sync Folders Configured");
    return QStringLiteral("No Sync Folders for ") + device->deviceName.value_or(QStringLiteral("Device"));
}

std::optional<SyncMenuModel::AddSyncTarget> SyncMenuModel::addSyncTarget() const
{
    const std::optional<DeviceInfo>& device = m_syncManager.activeDevice();
    if (!device)
        return std::nullopt;
    // A non-Android device needs an app open on screen. An Android device without one pairs its
    // whole storage under the device-storage bundle ID, named after the device's given name when
    // it has one.
    const bool android = device->platform == DevicePlatform::android;
    const std::optional<AppInfo>& activeApp = m_syncManager.activeApp();
    if (!activeApp && !android)
        return std::nullopt;

    AddSyncTarget target;
    target.device = *device;
    if (activeApp) {
        target.app = *activeApp;
    } else {
        target.app.bundleIdentifier = SyncPair::deviceStorageBundleID;
        target.app.displayName = android ? device->givenName().value_or(QStringLiteral("Android Storage"))
                                         : QStringLiteral("Device Storage");
        target.app.fileSharingEnabled = true;
        target.app.documentsInPlace = true;
    }
    target.remotePath = m_syncManager.activeRemotePath();
    // For example, an Android device given the name "Pixel" and browsing "/DCIM" yields "Pixel:
    // /DCIM"; for any other device the app name and path are joined by an em dash.
    const QString remoteSide = android
        ? device->givenName().value_or(QStringLiteral("Android")) + QStringLiteral(": ") + target.remotePath
        : target.app.displayName + QStringLiteral(" \u2014 ") + target.remotePath;
    target.panelMessage = QStringLiteral("Choose a local Computer folder to sync with ") + remoteSide;
    return target;
}

QUuid SyncMenuModel::addSyncFolder(const AddSyncTarget& target, const QString& localPath)
{
    const QList<SyncPair>& pairs = m_syncManager.syncPairs();
    // A duplicate must match on all four of device, app, device folder and computer folder; its ID
    // is then returned and nothing is stored.
    const auto existing = std::find_if(pairs.cbegin(), pairs.cend(), [&](const SyncPair& pair) {
        return pair.deviceUDID == target.device.udid && pair.appBundleID == target.app.bundleIdentifier
            && pair.remoteFolderPath == target.remotePath && pair.localFolderPath == localPath;
    });
    if (existing != pairs.cend())
        return existing->id;

    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = target.device.udid;
    pair.deviceName = target.device.deviceName.value_or(
        target.device.platform == DevicePlatform::android ? QStringLiteral("Android") : QStringLiteral("iPhone"));
    pair.appBundleID = target.app.bundleIdentifier;
    pair.appName = target.app.displayName;
    pair.remoteFolderPath = target.remotePath;
    pair.localFolderPath = localPath;
    // The list is copied, extended and handed back whole, so the new pair is already in the
    // manager when saveSyncPairs runs.
    QList<SyncPair> updated = pairs;
    updated.append(pair);
    m_syncManager.setSyncPairs(std::move(updated));
    m_syncManager.saveSyncPairs();
    return pair.id;
}

std::optional<SyncPair> SyncMenuModel::pairWithID(const QUuid& id) const
{
    const QList<SyncPair>& pairs = m_syncManager.syncPairs();
    const auto found
        = std::find_if(pairs.cbegin(), pairs.cend(), [&](const SyncPair& pair) { return pair.id == id; });
    if (found == pairs.cend())
        return std::nullopt;
    return *found;
}

SyncManager::DeleteConfirmHandler SyncMenuModel::deletionHandler() const
{
    // The queue is held through a QPointer, so a run that still holds this handler after the queue
    // is destroyed finds it null instead of dangling.
    return [questions = QPointer<DeletionConfirmationQueue>(&m_questions)](
               const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation) {
        // Without the queue the confirmation is dropped here, which answers "no".
        if (questions)
            questions->enqueue(candidates, std::move(confirmation));
    };
}

QFuture<void> SyncMenuModel::syncNow(const SyncPair& pair)
{
    // Each run gets its own handler, and both calls pass the connected devices given at
    // construction.
    return m_syncManager.syncPair(pair, m_devices, deletionHandler());
}

QFuture<void> SyncMenuModel::syncAll()
{
    return m_syncManager.syncAll(m_devices, deletionHandler());
}
