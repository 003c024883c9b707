#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppNotifications;
class DeviceFileService;
class DeviceManager;
class FavoritesManager;
class SyncManager;
class TransferViewModel;

// The rules of one browser pane that go beyond its listing: which content the pane shows, its title,
// connecting it when it comes on screen, what it tells the sync manager while it is shown, refreshing
// after transfers and sync runs, and the toolbar's commands (going up, uploading, downloading the
// selection into a chosen folder). It owns the pane's FileBrowserViewModel; the browser view presents
// both and asks the user for files and folders itself.
//
// Lives and changes on the GUI thread only. Commands that need the device return at once; the work
// runs through the view model or the window's transfer queue.
class FileBrowserController : public QObject {
    Q_OBJECT

public:
    // What the pane's content area shows, the first that applies.
    enum class ContentState {
        error, // the listing failed (an empty error text counts)
        loading,
        dataInaccessible, // an Android phone that is locked, or offers no storage and listed nothing
        grid, // entries shown in grid mode
        list, // entries shown in list mode
        noSearchResults, // the filter text hides every entry
        emptyFolder,
    };

    // The application-wide objects the pane reads; each may be absent (tests), and then what needs it
    // does nothing.
    struct Environment {
        DeviceManager* deviceManager = nullptr;
        SyncManager* syncManager = nullptr;
        FavoritesManager* favoritesManager = nullptr;
    };

    // What the window built the pane for.
    struct Inputs {
        DeviceInfo device;
        std::optional<AppInfo> app; // none for an Android phone's storage
        QString initialAndroidPath = QString::fromLatin1(FileBrowserViewModel::androidRootPath);
        std::optional<QString> initialPath; // a favourite or shortcut to open first
    };

    // The bundle identifier under which a device's own storage is browsed (no app).
    static constexpr const char* deviceStorageBundleId = "device.storage";

    FileBrowserController(Inputs inputs, Environment environment, TransferViewModel& transfers,
        FileBrowserViewModel::Dependencies browsing = {}, QObject* parent = nullptr);
    ~FileBrowserController() override;

    FileBrowserViewModel& viewModel() { return *m_viewModel; }
    const FileBrowserViewModel& viewModel() const { return *m_viewModel; }
    TransferViewModel& transfers() { return m_transfers; }
    const DeviceInfo& device() const { return m_inputs.device; }
    const std::optional<AppInfo>& app() const { return m_inputs.app; }

    // The device as the device list publishes it now, else the record the pane was built with.
    DeviceInfo currentDevice() const;
    bool isAndroid() const;
    bool isDataInaccessible() const;
    ContentState contentState() const;
    // The device's name; "Android Device" or "iOS Device" when it has none (or an empty one).
    QString windowTitle() const;
    // The back-to-apps command exists for iOS devices only.
    bool showsBackToApps() const { return !isAndroid(); }
    // The commands act on the selected entries that the pane shows, never on those the filter hides nor
    // on any while the pane shows something else: the rename command needs exactly one, the download
    // command at least one.
    bool canRename() const;
    bool canDownload() const;

    // ---- Lifecycle ----

    // Connects the view model: an Android phone at the initial path, an iOS app's container at the
    // initial path (or its root); an iOS device without an app connects nothing.
    QFuture<void> initializeConnection();
    // The error state's "Retry": lists the folder the user was in again (no history entry) once the pane
    // has reached its device, and connects anew while it has not.
    QFuture<void> retry();
    // The pane came on screen: publishes the browsing context, takes over the transfer queue's
    // completion hook and follows folder changes, device list changes and finished sync runs.
    //
    // A transfer that completes is owed a listing of the folder on screen, in place (the entries stay
    // shown), followed by a refresh of the storage figures. It waits while the window's queue still has
    // jobs waiting or running, so that a run of transfers is followed by one listing, which never takes
    // the device from the next transfer; a job that fails or is cancelled ends the run too.
    void handleAppear();
    // The pane went: stops following and withdraws the browsing context if it still names this device.
    void handleDisappear();

    // ---- Refreshing ----

    // Lists the folder on screen again, or the one the pane is opening (no history entry, selection
    // emptied; FileBrowserViewModel::relist()), then refreshes the device's storage figures.
    QFuture<void> refreshCurrentFolder();
    // Asks the device list to refresh this device's storage figures; nothing when it is not listed.
    void refreshDeviceStorage();

    // ---- Commands ----

    // Up one folder; at an iOS container's top folder (or "/") back to the app list instead.
    void handleNavigateUp();
    // Opens a folder (recorded in the history) or asks for a file's preview.
    void openItem(const FileItem& item);
    // Return in the pane or in the filter field: the one selected entry, else the only entry the filter
    // leaves; nothing otherwise.
    void openOrPreviewSelection();
    // Queues one upload per local file or folder into the folder on screen, in the given order.
    QList<QUuid> upload(const QStringList& localPaths);
    // Queues one download per shown entry whose identity is in ids, in the order shown, each written
    // under its own name directly inside folder. An entry whose name from the device would not stay
    // inside folder is listed as a failed job instead. Entries the filter hides are left out.
    QList<QUuid> download(const QSet<QString>& ids, const QString& folder);
    // The same for entries held while the user chose the folder, at once or, while the pane lists their
    // folder again, once that listing has ended: those the pane still shows (the same path and kind),
    // none once it has opened another folder. Each of the others is listed as a failed download.
    QFuture<QList<QUuid>> downloadHeld(const QList<FileItem>& held, const QString& folder);
    // The rename command: asks for the rename dialog of the one selected entry as shown.
    void renameSelected();
    // The delete command of a menu or a key: the given entries become the selection, then confirmation
    // is asked about those of them that are shown; nothing happens when none of them is.
    void requestDelete(const QSet<QString>& ids);
    // The guide's "Refresh Connection": ends the applications that can hold the phone's USB interface
    // (waiting for each), rescans the devices with their storage figures, then lists the folder on
    // screen again without a history entry. The guide gives way once the phone offers its storage.
    QFuture<void> refreshConnection();
    // "Clear Filter": every entry is shown again and the filter field empties.
    void clearFilter();

    // ---- Favourites ----
    bool isFavorite(const FileItem& item) const;
    void toggleFavorite(const FileItem& item);
    // The answer to staleFavoriteFound: removes this device's and app's favourite of that folder.
    void removeStaleFavorite(const QString& path);

signals:
    void contentStateChanged();
    void windowTitleChanged();
    // The back-to-apps command, or going up from an iOS container's top folder: the window shows the
    // app list again.
    void backToAppsRequested();
    // The pane asks for the preview of a file, or for the open preview to close.
    void previewRequested(const FileItem& item);
    void previewCloseRequested();
    // The pane asks for the rename dialog, the delete confirmation of the shown entries it names (what
    // the answer deletes, whatever is selected by then), or the new-folder dialog.
    void renameRequested(const FileItem& item);
    void deleteConfirmationRequested(const QList<FileItem>& entries);
    void newFolderRequested();
    // The listing of a folder that is a favourite of this device and app failed: the user may remove
    // the favourite.
    void staleFavoriteFound(const QString& path);

private:
    void handlePathChange();
    void handleDevicesChange();
    void handleSyncCompleted();
    void handleTransferCompleted();
    // Looks, on a later turn of the event loop, whether the queue rests and a listing is owed.
    void scheduleOwedListing();
    void listFolderOwedToTransfers();
    void checkForStaleFavorite();
    // The guide of a locked phone stands in place of the entries it has listed.
    void withholdEntriesBehindTheGuide();
    QList<QUuid> downloadEntries(const QList<FileItem>& entries, const QString& folder);
    std::optional<QString> appBundleId() const;
    AppInfo browsedApp() const;

    Inputs m_inputs;
    Environment m_environment;
    TransferViewModel& m_transfers;
    FileBrowserViewModel* m_viewModel;
    // The Android file service the view model lists through; the shared one when none was given.
    DeviceFileService* m_androidFiles;
    AppNotifications* m_notifications;
    QList<QMetaObject::Connection> m_shownConnections;
    bool m_shown = false;
    bool m_listingOwedToTransfers = false;
    bool m_owedListingScheduled = false;
};
