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
class BrowserDialogActions {
public:
    // The pane's view model must outlive the actions; favourites may be absent (nothing to forget then);
    // appBundleId is absent on an Android phone.
    BrowserDialogActions(FileBrowserViewModel& viewModel, FavoritesManager* favorites, QString deviceUDID,
        std::optional<QString> appBundleId);

    // The new-folder dialog's Create, with the name as typed.
    QFuture<void> createFolder(const QString& name);
    // The rename dialog's Rename, with the entry it was opened for and the name as typed.
    QFuture<void> rename(const FileItem& target, const QString& newName);
    // The delete confirmation's Delete: the selected entries the user can see.
    QFuture<void> deleteSelection();

private:
    FileBrowserViewModel& m_viewModel;
    QPointer<FavoritesManager> m_favorites;
    QString m_deviceUDID;
    std::optional<QString> m_appBundleId;
};
