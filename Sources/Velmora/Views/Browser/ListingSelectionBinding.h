#pragma once

#include <QObject>

class FileBrowserViewModel;
class FileListModel;
class QAbstractItemView;

// Keeps the selection of a view over the listing's model (the list or the grid) in step with the view
// model's selectedItems, both ways, and scrolls the first selected entry into view whenever the view
// model's selection changes. Selected entries that the view has no row for (hidden by the filter) stay
// selected when the view's own selection changes, and so do entries whose rows a new listing takes away.
class ListingSelectionBinding : public QObject {
    Q_OBJECT
public:
    ListingSelectionBinding(QAbstractItemView& view, FileListModel& model, FileBrowserViewModel& viewModel);

    // Marks the rows of the selected entries in the view.
    void showSelectionOfViewModel();
    // The smallest scroll that brings the entry the selection names first (in the set's own order)
    // into view; nothing for an empty selection or an entry without a row.
    void scrollToSelection();

private:
    void writeSelectionToViewModel();

    QAbstractItemView& m_view;
    FileListModel& m_model;
    FileBrowserViewModel& m_viewModel;
    bool m_applyingSelection = false;
};
