/*
 * Creates each browser dialog parented to the window, opens it, and connects its answer signal to
 * one call on BrowserDialogActions. The returned pointer lets callers reach the open dialog.
 * m_nameDialog tracks the latest dialog with a name field, so key handling can tell whether one is
 * open.
 */
#include "BrowserDialogs.h"

#include "ViewModels/Browser/BrowserDialogActions.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"

BrowserDialogs::BrowserDialogs(
    QWidget* window, FileBrowserViewModel& viewModel, BrowserDialogActions& actions, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_viewModel(viewModel)
    , m_actions(actions)
{
}

NewFolderDialog* BrowserDialogs::openNewFolder()
{
    auto* dialog = new NewFolderDialog(m_viewModel, m_window);
    // The folder is captured when the dialog opens, so the new folder goes there even if the pane
    // has moved elsewhere by the time a name is chosen.
    connect(dialog, &ItemNameDialog::nameChosen, this,
        [this, folder = m_viewModel.currentPath()](
            const QString& name) { m_actions.createFolderIn(folder, name); });
    // The QPointer becomes null when the dialog is destroyed, which ends isNameDialogOpen.
    m_nameDialog = dialog;
    dialog->open();
    return dialog;
}

RenameDialog* BrowserDialogs::openRename(const FileItem& target)
{
    auto* dialog = new RenameDialog(m_viewModel, target, m_window);
    connect(dialog, &RenameDialog::renameChosen, this,
        [this](const FileItem& item, const QString& name) { m_actions.rename(item, name); });
    m_nameDialog = dialog;
    dialog->open();
    return dialog;
}

DeleteConfirmationBox* BrowserDialogs::askToDelete(const QList<FileItem>& entries)
{
    auto* box = new DeleteConfirmationBox(m_window);
    connect(box, &DeleteConfirmationBox::deleteConfirmed, this,
        [this, entries] { m_actions.deleteEntries(entries); });
    box->open();
    return box;
}
