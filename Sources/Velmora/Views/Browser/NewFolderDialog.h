#pragma once

#include "Views/Browser/ItemNameDialog.h"

class FileBrowserViewModel;

// Asks for the name of a new folder in the folder on screen; the field starts empty each time.
class NewFolderDialog : public ItemNameDialog {
    Q_OBJECT

public:
    // The view model judges the names and must outlive the dialog.
    explicit NewFolderDialog(const FileBrowserViewModel& viewModel, QWidget* parent = nullptr);
};
