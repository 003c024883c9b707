#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "Models/Sync/SyncPair.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Components/SemanticColor.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class DeletionConfirmationQueue;

// The rules of the sync menu: which pairs it lists (those of the device on screen, or all without
// one), its button's badge and tooltip, which header buttons show, adding a pair for the folder on
// screen, and starting runs whose deletion questions go to the application's queue.
//
// GUI thread only. It keeps no copy of the pairs: every answer is read from the manager afresh.
class SyncMenuModel {
public:
    enum class Badge { none, dot, spinner };

    // What Add Sync pairs: the device, the app (or the device's storage) and the folder on screen when
    // the header was built.
    struct AddSyncTarget {
        DeviceInfo device;
        AppInfo app;
        QString remotePath;
        // The folder panel's message: "Choose a local Computer folder to sync with <remote side>".
        QString panelMessage;
    };

    // One listed pair as its row shows it.
    struct Row {
        SyncPair pair;
        bool isRunning = false;
        QString title; // displayRemotePath
        QString localFolderName; // last component of the computer folder
        QString modeText;
        QString modeSymbol;
        std::optional<QString> lastSyncText; // "Last: <time>"
        QString statusText; // empty for idle and syncing
        SemanticColor statusColor = SemanticColor::secondary;
    };

    static inline const QString title = QStringLiteral("Sync Folders");
    static inline const QString syncAllTitle = QStringLiteral("Sync All");
    static inline const QString addSyncTitle = QStringLiteral("Add Sync");
    static inline const QString addSyncHelp = QStringLiteral("Pair current folder with a Computer folder");
    static inline const QString addSyncPanelPrompt = QStringLiteral("Select Computer Sync Folder");
    static inline const QString emptyHint = QStringLiteral(
        "Browse an app folder on this device and click \"Add Sync\" to configure folder pairing.");
    static inline const QString syncNowHelp = QStringLiteral("Sync Now");
    static inline const QString settingsHelp = QStringLiteral("Sync Settings");
    static inline const QString symbol = QStringLiteral("arrow.triangle.2.circlepath");

    SyncMenuModel(
        SyncManager& syncManager, SyncManager::ConnectedDevices devices, DeletionConfirmationQueue& questions);

    SyncManager& syncManager() { return m_syncManager; }

    static bool isRunning(const SyncPair& pair) { return pair.status.isSyncing(); }

    // The pairs of the active device, or every pair without one, in stored order.
    QList<SyncPair> listedPairs() const;
    QList<Row> rows() const;
    static Row rowOf(const SyncPair& pair);
    Badge badge() const;
    QString buttonHelpText() const;

    bool showsSyncAll() const { return !listedPairs().isEmpty(); }
    // Sync All waits while any listed pair runs.
    bool canSyncAll() const;
    bool showsAddSync() const { return addSyncTarget().has_value(); }
    // "No Sync Folders Configured" without an active device, else "No Sync Folders for <name>".
    QString emptyTitle() const;

    // What Add Sync would pair now: needs an active device and either an app or an Android device.
    std::optional<AddSyncTarget> addSyncTarget() const;
    // The pair to open after the user chose localPath for target: the stored one with the same device,
    // app, device folder and computer folder, else a new two-way pair (deletion sync on, move off)
    // appended and stored.
    QUuid addSyncFolder(const AddSyncTarget& target, const QString& localPath);

    std::optional<SyncPair> pairWithID(const QUuid& id) const;

    // Runs start at once and go on whatever happens to the menu; each deletion question is queued.
    QFuture<void> syncNow(const SyncPair& pair);
    QFuture<void> syncAll();

private:
    SyncManager::DeleteConfirmHandler deletionHandler() const;

    SyncManager& m_syncManager;
    SyncManager::ConnectedDevices m_devices;
    DeletionConfirmationQueue& m_questions;
};
