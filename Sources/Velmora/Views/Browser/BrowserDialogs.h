#pragma once

#include "Models/Files/FileItem.h"

#include <QObject>
#include <QPointer>

class BrowserDialogActions;
class DeleteConfirmationBox;
class FileBrowserViewModel;
class ItemNameDialog;
class NewFolderDialog;
class QWidget;
class RenameDialog;

// Opens the browser's dialogs over its window, window-modal and at once (open(), never exec()), and
// hands each answer to the dialog actions as one call. The toolbar, the keyboard shortcuts and the
// context menus of the list and the grid all open them through here.
class BrowserDialogs : public QObject {
    Q_OBJECT

public:
    // The window, the view model and the actions must outlive this object.
    BrowserDialogs(QWidget* window, FileBrowserViewModel& viewModel, BrowserDialogActions& actions,
        QObject* parent = nullptr);

    NewFolderDialog* openNewFolder();
    RenameDialog* openRename(const FileItem& target);
    // Asks to delete the given entries (the shown ones a command named); Delete deletes those of them
    // the pane still shows, whatever is selected by then.
    DeleteConfirmationBox* askToDelete(const QList<FileItem>& entries);

    // A dialog with a name field is open: keys typed belong to it, not to the browser.
    bool isNameDialogOpen() const { return !m_nameDialog.isNull(); }

private:
    QWidget* m_window;
    FileBrowserViewModel& m_viewModel;
    BrowserDialogActions& m_actions;
    QPointer<ItemNameDialog> m_nameDialog;
};
