#pragma once

#include "Models/Files/FileItem.h"
#include "Views/Browser/ItemNameDialog.h"

class FileBrowserViewModel;

// Asks for a new name of one entry; the field starts with the entry's name. The answer arrives as
// renameChosen() with that entry.
class RenameDialog : public ItemNameDialog {
    Q_OBJECT

public:
    // The view model judges the names and must outlive the dialog.
    RenameDialog(const FileBrowserViewModel& viewModel, const FileItem& target, QWidget* parent = nullptr);

    const FileItem& target() const { return m_target; }

signals:
    void renameChosen(const FileItem& target, const QString& newName);

private:
    FileItem m_target;
};
