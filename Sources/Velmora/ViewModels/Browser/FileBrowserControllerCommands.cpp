// The toolbar's and the listing's commands: refreshing, going up, opening, uploading and downloading.

#include "FileBrowserController.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/QueuedContinuation.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Devices/DeviceManager.h"
#include "ViewModels/Transfers/TransferViewModel.h"

QFuture<void> FileBrowserController::refreshCurrentFolder()
{
    // The listing is relist(), the same one as the toolbar's refresh, so no history entry is made.
    const QFuture<void> listing = m_viewModel->relist();
    // The continuation ignores how the listing ended, so the storage figures are refreshed after a
    // failed listing too.
    return continueOnThreadOf(this, listing, [this](const QFuture<void>&) { refreshDeviceStorage(); });
}

void FileBrowserController::refreshDeviceStorage()
{
    DeviceManager* devices = m_environment.deviceManager;
    if (!devices)
        return;
    // The device is looked up by udid in the list as it is now. The first match is refreshed and
    // the loop stops; a device no longer listed asks for nothing.
    for (const DeviceInfo& listed : devices->devices()) {
        if (listed.udid == m_inputs.device.udid) {
            devices->refreshStorageInfo(listed.udid);
            return;
        }
    }
}

void FileBrowserController::handleNavigateUp()
{
    const QString& path = m_viewModel->currentPath();
    // On iOS the top is the container's root or "/". For example, with root "/Documents" and the
    // pane at "/Documents", the window is asked to show the app list. An Android pane always goes
    // through navigateUp.
    if (!isAndroid() && (path == m_viewModel->rootPath() || path == QLatin1String("/"))) {
        emit backToAppsRequested();
        return;
    }
    m_viewModel->navigateUp();
}

void FileBrowserController::openItem(const FileItem& item)
{
    if (item.isDirectory) {
        // The open preview is closed first, then the folder is opened with a history entry.
        emit previewCloseRequested();
        m_viewModel->navigateTo(item.path, true);
    } else {
        emit previewRequested(item);
    }
}

void FileBrowserController::openOrPreviewSelection()
{
    std::optional<FileItem> target = m_viewModel->selectedSingleItem();
    // This is the fallback when there is no single selection. With a non-empty filter that leaves
    // exactly one entry, for example a filter "rep" leaving only "report.pdf", that entry is
    // opened. Nothing happens while no entries show.
    if (!target && m_viewModel->showsEntries() && !m_viewModel->searchText().isEmpty()
        && m_viewModel->filteredItems().size() == 1)
        target = m_viewModel->filteredItems().first();
    if (target)
        openItem(*target);
}

QList<QUuid> FileBrowserController::upload(const QStringList& localPaths)
{
    // The device is read once for the whole batch. Android jobs get no AFC client, while iOS jobs
    // share the pane's client.
    const DeviceInfo device = currentDevice();
    const bool android = device.platform == DevicePlatform::android;
    QList<QUuid> jobs;
    for (const QString& localPath : localPaths) {
        jobs.append(m_transfers.enqueueUpload(localPath, m_viewModel->currentPath(),
            android ? nullptr : m_viewModel->afcClient(), android, device));
    }
    return jobs;
}

QList<QUuid> FileBrowserController::download(const QSet<QString>& ids, const QString& folder)
{
    return downloadEntries(m_viewModel->shownItems(ids), folder);
}

QFuture<QList<QUuid>> FileBrowserController::downloadHeld(const QList<FileItem>& held, const QString& folder)
{
    // This runs at once unless the pane is listing the shown folder again; in that case it runs
    // after that listing ends.
    return m_viewModel->onceShownFolderListed<QList<QUuid>>([this, held, folder] {
        // Still-shown entries are downloaded first, and their job ids come before those of the
        // rejections.
        QList<QUuid> jobs = downloadEntries(m_viewModel->stillShown(held), folder);
        // Each entry that was asked for and is not shown any more is listed as a download that failed.
        const VelmoraError notShown = VelmoraError::fileIOError(FileBrowserViewModel::noLongerShownText());
        for (const FileItem& item : m_viewModel->noLongerShown(held))
            jobs.append(m_transfers.rejectDownload(item, folder, notShown));
        return QtFuture::makeReadyFuture(jobs);
    });
}

QList<QUuid> FileBrowserController::downloadEntries(const QList<FileItem>& entries, const QString& folder)
{
    const DeviceInfo device = currentDevice();
    const bool android = device.platform == DevicePlatform::android;
    QList<QUuid> jobs;
    for (const FileItem& item : entries) {
        QString localPath;
        try {
            // requireChild throws a VelmoraError for a name that would not stay inside folder.
            // That entry becomes a rejected job and the loop goes on, so one bad name does not
            // stop the rest.
            localPath = LocalPathGuard::requireChild(folder, item.name);
        } catch (const VelmoraError& unsafeName) {
            jobs.append(m_transfers.rejectDownload(item, folder, unsafeName));
            continue;
        }
        jobs.append(m_transfers.enqueueDownload(
            item, localPath, android ? nullptr : m_viewModel->afcClient(), android, device));
    }
    return jobs;
}

void FileBrowserController::renameSelected()
{
    // Nothing is asked when zero or several selected entries are shown.
    if (const std::optional<FileItem> item = m_viewModel->selectedSingleItem())
        emit renameRequested(*item);
}

void FileBrowserController::requestDelete(const QSet<QString>& ids)
{
    // The confirmation names no entries: it is asked only for entries the user can see, and holds them.
    const QList<FileItem> entries = m_viewModel->shownItems(ids);
    // ids that name no shown entry leave the selection untouched.
    if (entries.isEmpty())
        return;
    // The selection is set before the signal, so the confirmation's handler already sees it.
    m_viewModel->setSelectedItems(ids);
    emit deleteConfirmationRequested(entries);
}

QFuture<void> FileBrowserController::refreshConnection()
{
    // Blocks the GUI thread while pkill runs: the user asked for exactly this, and it is short.
    (m_androidFiles ? *m_androidFiles : DeviceFileService::shared()).killConflictingAgents();
    if (m_environment.deviceManager)
        m_environment.deviceManager->refreshDeviceList(true);
    // The folder on screen is opened again without a history entry, and the returned future is
    // that listing's.
    return m_viewModel->navigateTo(m_viewModel->currentPath(), false);
}

void FileBrowserController::clearFilter()
{
    // setSearchText does nothing when the text is already empty.
    m_viewModel->setSearchText(QString());
}
