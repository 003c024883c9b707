/*
 * Forwards each answered dialog to the pane's view model and returns its future. Only deletion
 * adds work: once it has finished, the favourites of the folders the view model reports as deleted
 * are dropped.
 */
#include "BrowserDialogActions.h"

#include "Platform/QueuedContinuation.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

BrowserDialogActions::BrowserDialogActions(FileBrowserViewModel& viewModel, FavoritesManager* favorites,
    QString deviceUDID, std::optional<QString> appBundleId)
    : m_viewModel(viewModel)
    , m_favorites(favorites)
    , m_deviceUDID(std::move(deviceUDID))
    , m_appBundleId(std::move(appBundleId))
{
}

QFuture<void> BrowserDialogActions::createFolder(const QString& name)
{
    return m_viewModel.createFolder(name);
}

QFuture<void> BrowserDialogActions::createFolderIn(const QString& folder, const QString& name)
{
    return m_viewModel.createFolderIn(folder, name);
}

QFuture<void> BrowserDialogActions::rename(const FileItem& target, const QString& newName)
{
    return m_viewModel.renameHeldItem(target, newName);
}

QFuture<void> BrowserDialogActions::deleteSelection()
{
    return deleteEntries(m_viewModel.shownSelection());
}

QFuture<void> BrowserDialogActions::deleteEntries(const QList<FileItem>& held)
{
    // The favourites pointer, udid and app are copied into the handler, so it reads nothing of
    // this object when the deletion ends. The copied QPointer goes null if the favourites manager
    // is destroyed first.
    return continueOnThreadOf(&m_viewModel, m_viewModel.deleteHeldItems(held),
        [favorites = m_favorites, udid = m_deviceUDID, app = m_appBundleId](
            const QFuture<QList<FileItem>>& done) {
            // Nothing comes of a deletion that was abandoned with its view model.
            if (done.resultCount() == 0)
                return;
            // Only the returned entries, which are the ones really deleted, are looked at. Among
            // them, only directories lose their favourites, those at or below each path.
            for (const FileItem& entry : done.result()) {
                if (entry.isDirectory && favorites)
                    favorites->removeFavorites(entry.path, udid, app);
            }
        });
}
