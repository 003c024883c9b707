#include "ListingSelectionBinding.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/FileListModel.h"

#include <QAbstractItemView>
#include <QItemSelection>

ListingSelectionBinding::ListingSelectionBinding(
    QAbstractItemView& view, FileListModel& model, FileBrowserViewModel& viewModel)
    : QObject(&view)
    , m_view(view)
    , m_model(model)
    , m_viewModel(viewModel)
{
    connect(&m_viewModel, &FileBrowserViewModel::selectedItemsChanged, this, [this] {
        showSelectionOfViewModel();
        scrollToSelection();
    });
    // A new listing may bring rows of selected entries back, or show them elsewhere.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
        &ListingSelectionBinding::showSelectionOfViewModel);
    connect(
        &m_model, &QAbstractItemModel::modelReset, this, &ListingSelectionBinding::showSelectionOfViewModel);
    connect(m_view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ListingSelectionBinding::writeSelectionToViewModel);
    showSelectionOfViewModel();
}

void ListingSelectionBinding::showSelectionOfViewModel()
{
    QItemSelection selection;
    const int lastColumn = m_model.columnCount() - 1;
    for (const QString& id : m_viewModel.selectedItems()) {
        const int row = m_model.rowOf(id);
        if (row >= 0)
            selection.select(m_model.index(row, 0), m_model.index(row, lastColumn));
    }
    m_applyingSelection = true;
    m_view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

void ListingSelectionBinding::writeSelectionToViewModel()
{
    // While a new listing is applied, the view drops the rows that leave it from its selection: that is
    // the listing's doing, not the user's, and those entries stay selected (hidden by the filter, say).
    if (m_applyingSelection || m_model.isApplyingListing())
        return;
    QSet<QString> ids;
    // The first column stands for its row: the list selects whole rows, the grid shows that column.
    for (const QModelIndex& index : m_view.selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            ids.insert(m_model.data(index, FileListModel::idRole).toString());
    }
    // Selected entries that the filter hides stay selected: the view only speaks for the rows it has.
    for (const QString& id : m_viewModel.selectedItems()) {
        if (m_model.rowOf(id) < 0)
            ids.insert(id);
    }
    m_viewModel.setSelectedItems(ids);
}

void ListingSelectionBinding::scrollToSelection()
{
    const QSet<QString>& selected = m_viewModel.selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_model.rowOf(*selected.cbegin());
    if (row < 0)
        return;
    const QModelIndex index = m_model.index(row, 0);
    m_view.scrollTo(index, QAbstractItemView::EnsureVisible);
    m_view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}
