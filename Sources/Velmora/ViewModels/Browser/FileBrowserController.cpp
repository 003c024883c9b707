// The pane's state and lifecycle: content, title, connection and the browsing context.

#include "FileBrowserController.h"

#include "Platform/QueuedContinuation.h"
#include "Services/AppNotifications.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Transfers/TransferViewModel.h"

// The m_androidFiles and m_notifications pointers are copied from browsing in the initializer
// list, before the body moves browsing into the view model, which is this controller's child and
// is deleted with it.
FileBrowserController::FileBrowserController(Inputs inputs, Environment environment,
    TransferViewModel& transfers, FileBrowserViewModel::Dependencies browsing, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_environment(environment)
    , m_transfers(transfers)
    , m_androidFiles(browsing.androidFiles)
    , m_notifications(browsing.notifications)
{
    m_viewModel = new FileBrowserViewModel(std::move(browsing), this);
    const auto contentInputs
        = { &FileBrowserViewModel::errorMessageChanged, &FileBrowserViewModel::isLoadingChanged,
              &FileBrowserViewModel::itemsChanged, &FileBrowserViewModel::filteredItemsChanged,
              &FileBrowserViewModel::viewModeChanged, &FileBrowserViewModel::searchTextChanged };
    // Each input of contentState() is relayed as the same contentStateChanged signal.
    for (const auto signal : contentInputs)
        connect(m_viewModel, signal, this, &FileBrowserController::contentStateChanged);
    // Every change to the content decides anew whether the inaccessible-data guide hides the
    // entries.
    connect(this, &FileBrowserController::contentStateChanged, this,
        &FileBrowserController::withholdEntriesBehindTheGuide);
    // Checked once the view model has applied the whole failed listing: the folder is entered after
    // the error is set.
    connect(m_viewModel, &FileBrowserViewModel::errorMessageChanged, this,
        &FileBrowserController::checkForStaleFavorite, Qt::QueuedConnection);
    // contentState() reads currentDevice(), which comes from the device list, so a change to that
    // list can change the state.
    if (m_environment.deviceManager) {
        connect(m_environment.deviceManager, &DeviceManager::devicesChanged, this, [this] {
            emit contentStateChanged();
            emit windowTitleChanged();
        });
    }
    // Applied once at construction, since none of the relayed signals has fired yet.
    withholdEntriesBehindTheGuide();
    // The hook stays with the queue when the pane is hidden, and so does what it owes.
    connect(&m_transfers, &TransferViewModel::jobsChanged, this, [this] {
        if (m_listingOwedToTransfers)
            scheduleOwedListing();
    });
}

FileBrowserController::~FileBrowserController()
{
    // Undoes the shown-time connections and the sync manager's active state if the pane was still
    // shown when it was destroyed.
    if (m_shown)
        handleDisappear();
}

DeviceInfo FileBrowserController::currentDevice() const
{
    // Prefers the device manager's current entry with the same attached key, which carries live
    // state such as the lock and the volumes; falls back to the input snapshot when the phone is
    // not listed.
    if (m_environment.deviceManager) {
        // The phone itself: another that reports its serial number is another phone.
        for (const DeviceInfo& listed : m_environment.deviceManager->devices()) {
            if (listed.attachedDeviceKey() == m_inputs.device.attachedDeviceKey())
                return listed;
        }
    }
    return m_inputs.device;
}

bool FileBrowserController::isAndroid() const
{
    return currentDevice().platform == DevicePlatform::android;
}

bool FileBrowserController::isDataInaccessible() const
{
    const DeviceInfo device = currentDevice();
    if (device.isLocked)
        return true;
    // An Android phone without volumes counts as inaccessible only while the pane has no items, so
    // entries already on screen stay visible.
    return device.platform == DevicePlatform::android && device.volumes.isEmpty()
        && m_viewModel->items().isEmpty();
}

// Example: with no error, not loading, accessible data, an empty filtered list and the search text
// "abc", the result is noSearchResults; with no search text it would be emptyFolder.
FileBrowserController::ContentState FileBrowserController::contentState() const
{
    if (m_viewModel->errorMessage())
        return ContentState::error;
    if (m_viewModel->isLoading())
        return ContentState::loading;
    // The guide is for Android panes only: a locked iOS device falls through to the states of its
    // entries.
    if (isAndroid() && isDataInaccessible())
        return ContentState::dataInaccessible;
    if (!m_viewModel->filteredItems().isEmpty())
        return m_viewModel->viewMode() == ViewMode::grid ? ContentState::grid : ContentState::list;
    if (!m_viewModel->searchText().isEmpty())
        return ContentState::noSearchResults;
    return ContentState::emptyFolder;
}

QString FileBrowserController::windowTitle() const
{
    // The app list's title, so a device without a name keeps one title from its apps to their files.
    return m_inputs.device.shownName();
}

bool FileBrowserController::canRename() const
{
    return m_viewModel->selectedSingleItem().has_value();
}

bool FileBrowserController::canDownload() const
{
    return !m_viewModel->shownSelection().isEmpty();
}

void FileBrowserController::withholdEntriesBehindTheGuide()
{
    m_viewModel->setEntriesWithheld(contentState() == ContentState::dataInaccessible);
}

QFuture<void> FileBrowserController::initializeConnection()
{
    const DeviceInfo device = currentDevice();
    // An explicit initial path wins over the default Android path; an iOS pane without an app
    // connects to nothing and returns a finished future.
    if (device.platform == DevicePlatform::android)
        return m_viewModel->connectAndroid(
            device, m_inputs.initialPath.value_or(m_inputs.initialAndroidPath));
    if (!m_inputs.app)
        return QtFuture::makeReadyFuture();
    return m_viewModel->connect(m_inputs.device.udid, m_inputs.app->bundleIdentifier,
        m_inputs.app->displayName, m_inputs.device, m_inputs.initialPath);
}

QFuture<void> FileBrowserController::retry()
{
    // A phone's folders are reached anew by every listing; an app container once it is open.
    if (m_viewModel->isAndroidPane() || m_viewModel->afcClient())
        return m_viewModel->navigateTo(m_viewModel->currentPath(), false);
    return initializeConnection();
}

std::optional<QString> FileBrowserController::appBundleId() const
{
    if (!m_inputs.app)
        return std::nullopt;
    return m_inputs.app->bundleIdentifier;
}

AppInfo FileBrowserController::browsedApp() const
{
    if (m_inputs.app)
        return *m_inputs.app;
    // Without an app, the pane browses the device storage, described by an AppInfo built here
    // under deviceStorageBundleId.
    AppInfo storage;
    storage.bundleIdentifier = QString::fromLatin1(deviceStorageBundleId);
    if (m_inputs.device.platform == DevicePlatform::android)
        storage.displayName = m_inputs.device.givenName().value_or(QStringLiteral("Android Storage"));
    else
        storage.displayName = QStringLiteral("Device Storage");
    storage.fileSharingEnabled = true;
    storage.documentsInPlace = true;
    return storage;
}

void FileBrowserController::handleAppear()
{
    // A second appear without a disappear in between does nothing, so the connections are never
    // doubled.
    if (m_shown)
        return;
    m_shown = true;
    if (SyncManager* sync = m_environment.syncManager) {
        sync->setActiveDevice(m_inputs.device);
        sync->setActiveApp(browsedApp());
        sync->setActiveRemotePath(m_viewModel->currentPath());
    }
    // The callbacks hold a QPointer and do nothing once the controller is gone.
    m_viewModel->setOnItemDeleted([self = QPointer(this)] {
        if (self)
            self->refreshDeviceStorage();
    });
    m_transfers.setOnTransferComplete([self = QPointer(this)] {
        if (self)
            self->handleTransferCompleted();
    });
    // Each connection made here is recorded so that handleDisappear() can undo exactly these.
    m_shownConnections.append(connect(m_viewModel, &FileBrowserViewModel::currentPathChanged, this,
        &FileBrowserController::handlePathChange));
    if (m_environment.deviceManager) {
        m_shownConnections.append(connect(m_environment.deviceManager, &DeviceManager::devicesChanged, this,
            &FileBrowserController::handleDevicesChange));
    }
    if (m_notifications) {
        m_shownConnections.append(connect(m_notifications, &AppNotifications::velmoraSyncDidComplete, this,
            &FileBrowserController::handleSyncCompleted));
    }
}

void FileBrowserController::handleDisappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    for (const QMetaObject::Connection& connection : std::as_const(m_shownConnections))
        disconnect(connection);
    m_shownConnections.clear();
    emit previewCloseRequested();
    SyncManager* sync = m_environment.syncManager;
    // The sync manager's active state is cleared only while it still names this pane's device; if
    // another device has been set since, that one stays.
    if (sync && sync->activeDevice() && sync->activeDevice()->udid == m_inputs.device.udid) {
        sync->setActiveDevice(std::nullopt);
        sync->setActiveApp(std::nullopt);
        sync->setActiveRemotePath(SyncManager::rootRemotePath);
    }
}

void FileBrowserController::handlePathChange()
{
    if (SyncManager* sync = m_environment.syncManager)
        sync->setActiveRemotePath(m_viewModel->currentPath());
    // The preview follows the folder by itself (BrowserQuickLook closes it when one is open).
}

void FileBrowserController::handleDevicesChange()
{
    if (!m_environment.deviceManager)
        return;
    for (const DeviceInfo& listed : m_environment.deviceManager->devices()) {
        if (listed.attachedDeviceKey() != m_inputs.device.attachedDeviceKey())
            continue;
        // A phone that has just started offering its storage (charging-only until now) is listed at
        // last.
        if (!listed.volumes.isEmpty() && m_viewModel->items().isEmpty() && !m_viewModel->isLoading())
            m_viewModel->navigateTo(m_viewModel->currentPath(), false);
        // Only the first entry with the matching key is considered.
        return;
    }
}

void FileBrowserController::handleSyncCompleted()
{
    refreshCurrentFolder();
}

void FileBrowserController::handleTransferCompleted()
{
    m_listingOwedToTransfers = true;
    scheduleOwedListing();
}

void FileBrowserController::scheduleOwedListing()
{
    // Later, so that the queue's notices of one turn (the row that ended, then this hook) settle first
    // and ask for one listing between them.
    if (m_owedListingScheduled)
        return;
    // The flag merges calls, so several completions within one turn of the event loop queue a
    // single listing.
    m_owedListingScheduled = true;
    QMetaObject::invokeMethod(this, &FileBrowserController::listFolderOwedToTransfers, Qt::QueuedConnection);
}

void FileBrowserController::listFolderOwedToTransfers()
{
    m_owedListingScheduled = false;
    // While jobs are still waiting or running, the debt is kept; the jobsChanged hook schedules
    // the listing again when the queue changes.
    if (!m_listingOwedToTransfers || m_transfers.hasWaitingOrRunningJobs())
        return;
    m_listingOwedToTransfers = false;
    // The storage figures are refreshed after the in-place relist finishes, on this controller's
    // thread.
    continueOnThreadOf(
        this, m_viewModel->relistInPlace(), [this](const QFuture<void>&) { refreshDeviceStorage(); });
}

bool FileBrowserController::isFavorite(const FileItem& item) const
{
    // False when there is no favorites manager.
    return m_environment.favoritesManager
        && m_environment.favoritesManager->isFavorite(m_inputs.device.udid, item.path, appBundleId());
}

void FileBrowserController::toggleFavorite(const FileItem& item)
{
    if (!m_environment.favoritesManager)
        return;
    m_environment.favoritesManager->toggleFavorite(m_inputs.device.udid, item.name, item.path, appBundleId(),
        m_inputs.app ? std::optional<QString>(m_inputs.app->displayName) : std::nullopt);
}

void FileBrowserController::checkForStaleFavorite()
{
    const std::optional<QString>& error = m_viewModel->errorMessage();
    // Only a non-empty error counts; a cleared error or an empty message raises nothing.
    if (!error || error->isEmpty() || !m_environment.favoritesManager)
        return;
    const QString& path = m_viewModel->currentPath();
    if (m_environment.favoritesManager->isFavorite(m_inputs.device.udid, path, appBundleId()))
        emit staleFavoriteFound(path);
}

void FileBrowserController::removeStaleFavorite(const QString& path)
{
    // Does nothing without a favorites manager.
    if (m_environment.favoritesManager)
        m_environment.favoritesManager->removeFavorite(m_inputs.device.udid, path, appBundleId());
}
