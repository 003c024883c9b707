#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncManifest.h"
#include "Models/Sync/SyncPair.h"
#include "Services/Sync/DeletionCandidate.h"
#include "Services/Sync/DeletionConfirmation.h"
#include "Services/Sync/SyncPairStore.h"
#include "Services/Sync/SyncRun.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class DeviceManager;
class QSettings;
class SyncDeviceBackend;

// The one owner of the sync pairs of all devices, made once at start and kept for the whole run.
//
// It keeps the list of pairs (loaded from the settings when it is made, stored again only when asked),
// the browsing context (the device, app container and device folder on screen, which the browser and
// the app list write and the sync menu reads to offer pairing that folder), and this computer's host
// identifier that keys its entry in every sync manifest. Sync runs report by changing their pair's
// status, progress and lastSyncedAt in the list, so every observer sees them at once.
//
// Lives and changes on the GUI thread only; the settings are read and written synchronously there.
// The operations are spread over files by concern: SyncManager.cpp (creation, context, host
// identifier), SyncManagerPairs.cpp (the stored list), SyncManagerLocal.cpp (the computer's side of
// a run: local scan, manifest load and merge, clean-up of emptied folders) and SyncManagerRuns.cpp
// (starting runs and applying what they report).
class SyncManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SyncPair> syncPairs READ syncPairs WRITE setSyncPairs NOTIFY syncPairsChanged)
    Q_PROPERTY(std::optional<DeviceInfo> activeDevice READ activeDevice WRITE setActiveDevice NOTIFY
            activeDeviceChanged)
    Q_PROPERTY(std::optional<AppInfo> activeApp READ activeApp WRITE setActiveApp NOTIFY activeAppChanged)
    Q_PROPERTY(QString activeRemotePath READ activeRemotePath WRITE setActiveRemotePath NOTIFY
            activeRemotePathChanged)

public:
    static inline const QString userDefaultsKey = SyncPairStore::key;
    static inline const QString macHostIDKey = QStringLiteral("Velmora_MacHostID");
    static inline const QString rootRemotePath = QStringLiteral("/");

    // Loads the stored pairs, once. settings must outlive the manager.
    explicit SyncManager(QSettings& settings, QObject* parent = nullptr);

    SyncManager(const SyncManager&) = delete;
    SyncManager& operator=(const SyncManager&) = delete;

    // All pairs in the order they were added.
    const QList<SyncPair>& syncPairs() const { return m_syncPairs; }
    // For callers that add or remove pairs themselves: publishes the new list but does not store it;
    // they call saveSyncPairs() afterwards.
    void setSyncPairs(QList<SyncPair> pairs);
    // Stores the list as it would look after a restart: no pair syncing, no progress figures. The live
    // list keeps its states.
    void saveSyncPairs();
    // Replaces the first pair with pair's id by pair as a whole and stores the list; nothing happens
    // when no pair has that id.
    void updateSyncPair(const SyncPair& pair);

    // ---- Sync runs ----

    // Asks the user whether to delete the candidates, which a run found deleted on one side since its
    // last run; called on the GUI thread, at most once per run and only with candidates. The run waits
    // until the confirmation is answered (from any thread, at any later time); a confirmation dropped
    // unanswered counts as "no".
    using DeleteConfirmHandler
        = std::function<void(const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation)>;
    // The connected devices as a run reads them when it starts.
    using ConnectedDevices = std::function<QList<DeviceInfo>()>;

    // What runs reach beyond the manager; tests replace them.
    struct RunDependencies {
        // Opens the device side of a pair, on the run's thread: for iOS a lockdown session and the
        // app's AFC client, for Android the process-wide Android file service.
        SyncRun::BackendFactory openBackend;
        // The per-user private folder for passing copies; empty for the usual one.
        QString privateRoot;
        // The name written into this computer's manifest entries; empty for the host name ("Mac" when
        // the system gives none).
        QString computerName;
        // How downloads are put in place on this computer's file system.
        SyncDownloadTarget::NoReplaceSteps placingSteps = SyncDownloadTarget::systemSteps();
        // The per-user folder that a restart keeps, for the records of what runs leave behind; empty for
        // the usual one.
        QString stateRoot;
    };
    void setRunDependencies(RunDependencies dependencies);

    // One sync run of pair (found in the list by its id) on a thread of its own. The future finishes
    // when the run has ended, after its last change of the pair; the outcome shows only in the pair's
    // status, progress and lastSyncedAt and in the notice velmoraSyncDidComplete, posted once at every
    // end of a run that found its pair. Nothing happens for a pair that is not in the list, nor for a
    // pair that is already running (one run per pair).
    QFuture<void> syncPair(
        const SyncPair& pair, DeviceManager& deviceManager, DeleteConfirmHandler onDeleteConfirm);
    QFuture<void> syncPair(
        const SyncPair& pair, const ConnectedDevices& devices, DeleteConfirmHandler onDeleteConfirm);
    // Runs every pair of the list as it is now, one after another in list order, whatever their
    // outcomes; finishes after the last.
    QFuture<void> syncAll(DeviceManager& deviceManager, DeleteConfirmHandler onDeleteConfirm);
    QFuture<void> syncAll(ConnectedDevices devices, DeleteConfirmHandler onDeleteConfirm);
    // A run of the pair with that id is going on.
    bool isRunning(const QUuid& pairID) const { return m_runs.contains(pairID); }

    // For runs, on the GUI thread: applies change to the pair with that id and publishes the list;
    // false when no pair has that id.
    bool changePair(const QUuid& pairID, const std::function<void(SyncPair&)>& change);

    // This computer's host identifier: the stored one, whatever its form, or else a new random UUID in
    // canonical form, stored before it is returned.
    QString macHostID();

    // ---- The computer's side of a sync run ----
    // These touch no member: callable from any thread.

    // The local scan of a pair's folder (LocalFolderScanner): relative path to size and date of every
    // regular file that takes part. Throws VelmoraError::fileIOError naming the first folder that
    // cannot be read.
    static SyncFileMap scanLocalDirectory(const QString& localFolder);
    // Reads the computer's copy of the manifest in localFolder at once, then the device's copy through
    // the backend on the background pool, and gives the two merged (SyncManifestMerge). Never fails: a
    // copy that is missing or unreadable counts as none. The backend is kept until the load is done.
    static QFuture<SyncManifest> loadManifest(
        const QString& localFolder, std::shared_ptr<SyncDeviceBackend> backend, const QString& remoteRoot);
    // Size and modification date of one local file, read afresh; nothing when it cannot be read.
    static std::optional<SyncFileEntry> getLocalFileEntry(const QString& localPath);
    // Removes folder when it is empty, then each parent left empty, up to but never including rootPath
    // and never outside it. Hidden entries count: a folder holding one is not empty. Never fails.
    static void cleanupEmptyLocalDirectories(const QString& folder, const QString& rootPath);

    // The browsing context: plain fields, unchecked.
    const std::optional<DeviceInfo>& activeDevice() const { return m_activeDevice; }
    void setActiveDevice(std::optional<DeviceInfo> device);
    // None while the device's own storage or the app list is shown.
    const std::optional<AppInfo>& activeApp() const { return m_activeApp; }
    void setActiveApp(std::optional<AppInfo> app);
    const QString& activeRemotePath() const { return m_activeRemotePath; }
    void setActiveRemotePath(const QString& path);

signals:
    void syncPairsChanged();
    void activeDeviceChanged();
    void activeAppChanged();
    void activeRemotePathChanged();

private:
    friend class SyncRunReporter;

    void loadSyncPairs();
    // The end of a run that found its pair: the last change, the list stored when asked, the notice.
    // Nothing when the pair has left the list meanwhile.
    void endRun(const QUuid& pairID, const std::function<void(SyncPair&)>& change, bool store);
    QString computerName() const;

    QSettings& m_settings;
    SyncPairStore m_store;
    QList<SyncPair> m_syncPairs;
    std::optional<DeviceInfo> m_activeDevice;
    std::optional<AppInfo> m_activeApp;
    QString m_activeRemotePath = rootRemotePath;
    RunDependencies m_runDependencies;
    // The pairs with a run going on, each with the stop that tells the run its pair was removed.
    QHash<QUuid, std::stop_source> m_runs;
};
