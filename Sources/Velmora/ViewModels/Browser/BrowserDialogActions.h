#pragma once

#include "Models/Files/FileItem.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <optional>

class FavoritesManager;
class FileBrowserViewModel;

// What the browser's dialogs do once the user has answered them: each answer is one call here, which
// hands the work to the pane's view model and returns at once (the future finishes when it is done).
// A deletion also forgets the favourites of this device and app container at or below every folder
// that was really deleted; a folder that could not be deleted keeps its favourites.
//
// An answer acts on what its dialog asked about, held when it was asked: the entries, or the folder a
// new one goes into. What the user did meanwhile elsewhere (the preview's arrows moving the selection)
// changes nothing. An answer given while the pane lists that folder again waits until the listing has
// ended, and then acts on the entries of the same path and kind as they show; entries the pane no longer
// shows by then (it opened another folder, or listed this one again without them) and a folder it has
// left are not acted on, and the pane's failures name them.
class BrowserDialogActions {
public:
    // The pane's view model must outlive the actions; favourites may be absent (nothing to forget then);
    // appBundleId is absent on an Android phone.
    BrowserDialogActions(FileBrowserViewModel& viewModel, FavoritesManager* favorites, QString deviceUDID,
        std::optional<QString> appBundleId);

    // A new folder with the name as typed, in the folder on screen.
    QFuture<void> createFolder(const QString& name);
    // The new-folder dialog's Create, with the folder on screen when it was opened: nothing (and a
    // failure that says so) once the pane has left that folder or is opening another.
    QFuture<void> createFolderIn(const QString& folder, const QString& name);
    // The rename dialog's Rename, with the entry it was opened for and the name as typed.
    QFuture<void> rename(const FileItem& target, const QString& newName);
    // The delete confirmation's Delete, with the entries it was asked about.
    QFuture<void> deleteEntries(const QList<FileItem>& held);
    // Deletes the selected entries the user can see now.
    QFuture<void> deleteSelection();

private:
    FileBrowserViewModel& m_viewModel;
    QPointer<FavoritesManager> m_favorites;
    QString m_deviceUDID;
    std::optional<QString> m_appBundleId;
};
