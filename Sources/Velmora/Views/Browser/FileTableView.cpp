/*
 * Shows the listing's model as a sortable table of Name, Size and Modified and passes the user's
 * actions to the controller. The drag and drop handlers are made in the constructor on the
 * viewport: drags start only from the Name cell, while drops find an entry in any column. A header
 * click computes a new sort order with FileListColumns and hands it to the view model. The
 * header's indicator is always set from the view model's order through showSortOrder, also
 * whenever sortOrderChanged fires. The Size and Modified widths are measured from sample texts in
 * the current font and style, and measured again when either changes.
 */
#include "FileTableView.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Browser/FileContextMenuPlan.h"
#include "ViewModels/Browser/FileListColumns.h"
#include "Views/Browser/EntryDragHandler.h"
#include "Views/Browser/EntryDropHandler.h"
#include "Views/Browser/FileContextMenuBuilder.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/ListingSelectionBinding.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

FileTableView::FileTableView(FileBrowserController& controller, FileListModel& model, QWidget* parent)
    : QTableView(parent)
    , m_controller(controller)
    , m_model(model)
    , m_dragHandler(new EntryDragHandler(
          *viewport(), controller, [this](const QPoint& pos) { return entryAt(pos, true); }))
    , m_dropHandler(new EntryDropHandler(
          *viewport(), controller, [this](const QPoint& pos) { return entryAt(pos, false); }))
{
    setObjectName(QStringLiteral("fileTableView"));
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next part of the window (the sidebar among them): the rows are one
    // stop, and the arrows move in them.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setObjectName(QStringLiteral("fileTableHeader"));
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    // Name takes all the width left over, while Size and Modified keep the widths fitColumnsToFont
    // gives them.
    header->setSectionResizeMode(FileListColumns::name, QHeaderView::Stretch);
    header->setSectionResizeMode(FileListColumns::size, QHeaderView::Fixed);
    header->setSectionResizeMode(FileListColumns::modified, QHeaderView::Fixed);
    fitColumnsToFont();
    connect(header, &QHeaderView::sectionClicked, this, &FileTableView::sortByColumn);

    FileBrowserViewModel& viewModel = m_controller.viewModel();
    connect(&viewModel, &FileBrowserViewModel::sortOrderChanged, this, &FileTableView::showSortOrder);
    m_selection = new ListingSelectionBinding(*this, m_model, viewModel);
    connect(
        m_dropHandler, &EntryDropHandler::targetedFolderChanged, viewport(), qOverload<>(&QWidget::update));
    // Shows the view model's order before any click or change signal arrives.
    showSortOrder();
}

namespace {

// The widest text of each form a Size cell takes: a folder's, bytes, and each unit.
QStringList sizeTexts()
{
    // The third field marks the entry as a folder, whose Size text is "--".
    QStringList texts { FileListModel::sizeText(FileItem { {}, {}, true }) };
    for (const qint64 size : { 999LL, 999'999LL, 999'900'000LL, 999'990'000'000LL, 999'990'000'000'000LL })
        texts.append(FileListModel::sizeText(FileItem { {}, {}, false, size }));
    return texts;
}

// A date of each month, whose names are of different widths, in the form the Modified cells show.
QStringList modifiedTexts()
{
    // The 28th exists in every month, February included.
    const int year = QDate::currentDate().year();
    QStringList texts;
    for (int month = 1; month <= 12; ++month) {
        FileItem item;
        // Noon UTC stays within the same month in any local time zone, so modifiedText shows that
        // month's date.
        item.modifiedDate = QDateTime(QDate(year, month, 28), QTime(12, 0), Qt::UTC);
        texts.append(FileListModel::modifiedText(item));
    }
    return texts;
}

} // namespace

void FileTableView::fitColumnsToFont()
{
    QHeaderView* header = horizontalHeader();
    // A cell's text is inset on both sides by the style's text margin.
    const int textMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const auto widthFor = [&](int column, int usual, const QStringList& texts) {
        // No narrower than the usual width or the header title's hint, and widened to fit the
        // widest sample text.
        int width = std::max(usual, header->sectionSizeHint(column));
        for (const QString& text : texts)
            width = std::max(width, fontMetrics().horizontalAdvance(text) + textMargins);
        return width;
    };
    const int size = widthFor(FileListColumns::size, sizeWidth, sizeTexts());
    const int modified = widthFor(FileListColumns::modified, modifiedWidth, modifiedTexts());
    // The smaller measured width becomes the header's minimum, so neither fixed column is forced
    // wider than measured.
    header->setMinimumSectionSize(std::min(size, modified));
    header->resizeSection(FileListColumns::size, size);
    header->resizeSection(FileListColumns::modified, modified);
    // The table cannot become narrower than both fixed columns plus the least width of Name.
    setMinimumWidth(nameMinimumWidth + size + modified);
}

void FileTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Both the font and the style's margins change the measured widths.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumnsToFont();
}

std::optional<FileItem> FileTableView::entryAt(const QPoint& pos, bool nameOnly) const
{
    const QModelIndex index = indexAt(pos);
    // Drags pass true, so only the Name cell starts one; drops pass false and accept the whole
    // row.
    if (!index.isValid() || (nameOnly && index.column() != FileListColumns::name))
        return std::nullopt;
    return m_model.data(index, FileListModel::itemRole).value<FileItem>();
}

void FileTableView::showSortOrder()
{
    const FileSortOrder& order = m_controller.viewModel().sortOrder();
    // An empty order leaves the indicator as it was.
    if (order.isEmpty())
        return;
    // Only the first sort key shows in the header.
    horizontalHeader()->setSortIndicator(FileListColumns::columnOf(order.first().field), order.first().order);
}

void FileTableView::sortByColumn(int column)
{
    FileBrowserViewModel& viewModel = m_controller.viewModel();
    // The next order is computed from the current one and the clicked column.
    viewModel.setSortOrder(FileListColumns::orderAfterHeaderClick(viewModel.sortOrder(), column));
    // The header flips its own indicator on a click; the view model's order is what counts.
    showSortOrder();
}

void FileTableView::keyboardSearch(const QString& search)
{
    // Typed letters go to the view model's type-ahead instead of QAbstractItemView's own search.
    m_controller.viewModel().handleTypeahead(search);
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and double clicks on empty space keep QTableView's handling.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // The entry is opened through the controller rather than through any callback.
    m_controller.openItem(m_model.data(index, FileListModel::itemRole).value<FileItem>());
}

void FileTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const std::optional<QString>& targeted = m_dropHandler->targetedFolderId();
    // No target, or a target with no shown row, gives -1 and no outline.
    const int row = targeted ? m_model.rowOf(*targeted) : -1;
    if (row < 0)
        return;
    // The first and last cells united span the whole row.
    const QRect outline = visualRect(m_model.index(row, 0))
                              .united(visualRect(m_model.index(row, FileListColumns::count - 1)));
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Inset by one pixel so the 2-pixel pen stays inside the row.
    painter.drawRect(outline.adjusted(1, 1, -1, -1));
}

void FileTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click reaches this handler through the viewport, in the viewport's coordinates, while the
    // table's own coordinates lie a header's height above them: only the global position of the click
    // names the same point in both. The menu key opens the menu of the current row.
    QPoint pos;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (!currentIndex().isValid())
            return;
        // visualRect is in viewport coordinates, the same ones openContextMenu expects.
        pos = visualRect(currentIndex()).center();
    } else {
        pos = viewport()->mapFromGlobal(event->globalPos());
    }
    if (openContextMenu(pos))
        event->accept();
}

QMenu* FileTableView::openContextMenu(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return nullptr;
    FileBrowserViewModel& viewModel = m_controller.viewModel();
    const QString clicked = m_model.data(index, FileListModel::idRole).toString();
    // A click inside the selection acts on the whole selection; a click outside it acts on the
    // clicked row alone, and the selection is left unchanged.
    const QSet<QString> ids
        = viewModel.selectedItems().contains(clicked) ? viewModel.selectedItems() : QSet<QString> { clicked };
    // The plan looks up the chosen identities among the shown entries.
    const FileContextMenuPlan plan = FileContextMenuPlan::forList(ids, viewModel.filteredItems(),
        [this](const FileItem& folder) { return m_controller.isFavorite(folder); });
    // Each menu command goes to the controller or to this view's downloadRequested signal; no open
    // callback is given.
    const FileContextMenuBuilder builder({
        .openFolder = {},
        .quickLook = [this](const FileItem& item) { emit m_controller.previewRequested(item); },
        .toggleFavorite = [this](const FileItem& item) { m_controller.toggleFavorite(item); },
        .download = [this](const QSet<QString>& chosen) { emit downloadRequested(chosen); },
        .rename = [this](const FileItem& item) { emit m_controller.renameRequested(item); },
        .deleteItems = [this](const QSet<QString>& chosen) { m_controller.requestDelete(chosen); },
    });
    QMenu* menu = builder.menu(plan, this);
    if (!menu)
        return nullptr;
    menu->setObjectName(QStringLiteral("fileListContextMenu"));
    // popup returns at once, so the caller gets the open menu.
    menu->popup(viewport()->mapToGlobal(pos));
    return menu;
}
