#pragma once

#include "Views/Components/RoundedPanel.h"

class FileBrowserViewModel;
class QLabel;
class QPushButton;

// The message area above a browser pane's listing that says what the last change of entries (a new
// folder, a delete, a rename, a move) could not do, one line per failed entry, until the user dismisses
// it or the pane moves on. It is hidden while there is nothing to say; the listing stays usable below it.
class OperationFailureArea : public RoundedPanel {
    Q_OBJECT
public:
    explicit OperationFailureArea(FileBrowserViewModel& viewModel, QWidget* parent = nullptr);

private:
    void showFailures();

    FileBrowserViewModel& m_viewModel;
    QLabel* m_title;
    QLabel* m_failures;
    QPushButton* m_dismiss;
};
