/*
 * Shows the listing's model as a wrapping grid of painted tiles and replaces QListView's own mouse
 * handling with the grid's rules: clicks go to the view model, double clicks and menu commands go
 * to the callbacks, and typed letters go to type-ahead. updateColumns runs on construction,
 * resize, viewport resize and font change. It asks FileGridLayout for the columns that fit the
 * width, gives the cell size to both the list and the tile delegate, and sets viewport margins
 * that centre the columns. indexAt narrows hits to the tile inside each cell, so itemAt, the drag
 * and drop handlers and the context menu find nothing between tiles.
 */
#include "FileGridView.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FileContextMenuPlan.h"
#include "Views/Browser/EntryDragHandler.h"
#include "Views/Browser/EntryDropHandler.h"
#include "Views/Browser/FileContextMenuBuilder.h"
#include "Views/Browser/FileGridTile.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/ListingSelectionBinding.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

// The tile delegate is parented to the view, so it lives as long as the view; its cell size is
// only known once updateColumns has run.
FileGridView::FileGridView(
    FileBrowserViewModel& viewModel, FileListModel& model, Callbacks callbacks, QWidget* parent)
    : QListView(parent)
    , m_viewModel(viewModel)
    , m_model(model)
    , m_callbacks(std::move(callbacks))
    , m_tile(new FileGridTile(this))
{
    setObjectName(QStringLiteral("fileGridView"));
    setModel(&m_model);
    setModelColumn(0);
    setItemDelegate(m_tile);
    // Left to right, wrapping into rows, each cell a grid cell of the same size that never moves.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Visible scroll indicators; the list also lays out for a scroll bar that is only needed later.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // The space around the centred columns lies outside the viewport: it shows the same background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_selection = new ListingSelectionBinding(*this, m_model, m_viewModel);
    // Run once here so the grid has its cell size and margins before any resize event arrives.
    updateColumns();
}

void FileGridView::attachDragAndDrop(FileBrowserController& controller)
{
    // A second call stops here, so the viewport never gets a second pair of handlers.
    if (m_dragHandler)
        return;
    // Both handlers find entries through itemAt, so a drag starts and a drop targets a folder only
    // over a tile, never over the spacing around it.
    const auto entryAt = [this](const QPoint& pos) { return itemAt(pos); };
    m_dragHandler = new EntryDragHandler(*viewport(), controller, entryAt);
    // A press that the drag handler treats as a click selects through clickItem, the same path
    // mousePressEvent takes.
    m_dragHandler->setClickRule(
        [this](const FileItem& item, Qt::KeyboardModifiers modifiers) { clickItem(item, modifiers); });
    m_dropHandler = new EntryDropHandler(*viewport(), controller, entryAt);
    // Repainting the viewport when the target changes lets paintEvent draw the new outline and
    // drop the old one.
    connect(
        m_dropHandler, &EntryDropHandler::targetedFolderChanged, viewport(), qOverload<>(&QWidget::update));
}

void FileGridView::clickItem(const FileItem& item, Qt::KeyboardModifiers modifiers)
{
    // The grid's own anchor goes along with each click, so Shift ranges run from where the grid's
    // last click left it, not from the list's anchor.
    m_viewModel.selectItem(item, modifiers, m_anchor);
}

void FileGridView::paintEvent(QPaintEvent* event)
{
    // The tiles are painted first so the outline lies on top of them.
    QListView::paintEvent(event);
    const std::optional<QString> targeted = m_dropHandler ? m_dropHandler->targetedFolderId() : std::nullopt;
    const QRect tile = targeted ? tileRectOf(*targeted) : QRect();
    // Empty both when nothing is targeted and when the targeted entry has no row in the model.
    if (tile.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Inset by one pixel so the 2-pixel pen stays inside the tile, with the same corner radius as
    // a selected tile's background.
    painter.drawRoundedRect(
        QRectF(tile).adjusted(1, 1, -1, -1), FileGridTile::backgroundRadius, FileGridTile::backgroundRadius);
}

void FileGridView::updateColumns()
{
    const QMargins margins = viewportMargins();
    // The viewport's width excludes the margins set last time; adding them back gives the whole
    // width, so the result does not depend on the previous margins.
    const int width = viewport()->width() + margins.left() + margins.right();
    m_layout = FileGridLayout::forWidth(width);
    const QSize cell(m_layout.columnWidth + FileGridLayout::columnSpacing,
        FileGridTile::tileHeight(font()) + FileGridLayout::rowSpacing);
    // The cells carry half the spacing on each side of their tiles.
    const int left = m_layout.leadingSpace - FileGridLayout::columnSpacing / 2;
    // Top and bottom get the same margin, so the first and last rows have the layout's padding
    // outside their tiles.
    const int top = FileGridLayout::padding - FileGridLayout::rowSpacing / 2;
    // The list wraps a row when a cell would reach the viewport's last pixel: one pixel to spare.
    const int right = std::max(0, width - left - m_layout.columns * cell.width() - 1);
    // For example, with a width of 1000, a left margin of 20 and 5 cells 190 wide, the right
    // margin is 1000 − 20 − 950 − 1 = 29.
    const QMargins wanted(left, top, right, top);
    // Only a changed cell is handed on, so resizes that keep the column layout leave the list's
    // grid alone.
    if (cell != gridSize()) {
        m_tile->setCellSize(cell);
        setGridSize(cell);
    }
    // New margins resize the viewport, which comes back here through viewportEvent; that pass
    // computes the same margins and stops at this comparison.
    if (wanted != margins)
        setViewportMargins(wanted);
}

void FileGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    updateColumns();
}

bool FileGridView::viewportEvent(QEvent* event)
{
    // The scroll bar coming or going changes the viewport's width alone.
    if (event->type() == QEvent::Resize)
        updateColumns();
    return QListView::viewportEvent(event);
}

void FileGridView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // The tile's height follows the font, so the cells are measured again.
    if (event->type() == QEvent::FontChange)
        updateColumns();
}

QModelIndex FileGridView::indexAt(const QPoint& point) const
{
    const QModelIndex index = QListView::indexAt(point);
    // QListView hits anywhere in the cell, half spacing included; only a point on the tile itself
    // counts as the entry.
    if (index.isValid() && FileGridTile::tileRect(visualRect(index)).contains(point))
        return index;
    return {};
}

std::optional<FileItem> FileGridView::itemAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return std::nullopt;
    // itemRole hands back the whole entry.
    return m_model.data(index, FileListModel::itemRole).value<FileItem>();
}

QRect FileGridView::tileRectOf(const QString& id) const
{
    // rowOf gives -1 for an entry the model does not show, which yields an empty rectangle.
    const int row = m_model.rowOf(id);
    if (row < 0)
        return {};
    return FileGridTile::tileRect(visualRect(m_model.index(row, 0)));
}

void FileGridView::keyboardSearch(const QString& search)
{
    // Typed letters go to the view model's type-ahead instead of QAbstractItemView's own search.
    m_viewModel.handleTypeahead(search);
}

void FileGridView::mousePressEvent(QMouseEvent* event)
{
    // The grid's own click rules; no rubber band, and a right click leaves the selection alone.
    event->accept();
    // The press is accepted but never passed to QListView, so there is no rubber band or base
    // selection; other buttons end here with the selection unchanged.
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (const std::optional<FileItem> item = itemAt(event->position().toPoint()))
        clickItem(*item, event->modifiers());
}

void FileGridView::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowed so QListView never extends a selection while the mouse moves.
    event->accept();
}

void FileGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Swallowed so QListView does not act on release either.
    event->accept();
}

void FileGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Only a left double click on a tile opens, and only when an open callback was given.
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<FileItem> item = itemAt(event->position().toPoint());
        item && m_callbacks.onOpenItem)
        m_callbacks.onOpenItem(*item);
}

void FileGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's position is in the view's own coordinates; itemAt and the menu work in the
    // viewport's.
    if (openContextMenu(viewport()->mapFrom(this, event->pos())))
        event->accept();
}

QMenu* FileGridView::openContextMenu(const QPoint& pos)
{
    const std::optional<FileItem> item = itemAt(pos);
    if (!item)
        return nullptr;
    // A favourite item needs both callbacks; with only one, the plan is given no favourite test.
    const bool offersFavorites = m_callbacks.isFavorite && m_callbacks.onToggleFavorite;
    const FileContextMenuPlan plan
        = FileContextMenuPlan::forTile(*item, offersFavorites ? m_callbacks.isFavorite : nullptr);
    // Callbacks the browser did not give stay empty here.
    const FileContextMenuBuilder builder({
        .openFolder = m_callbacks.onOpenItem,
        .quickLook = m_callbacks.onQuickLook,
        .toggleFavorite = m_callbacks.onToggleFavorite,
        .download = m_callbacks.onDownload,
        .rename = m_callbacks.onRename,
        .deleteItems = m_callbacks.onDelete,
    });
    QMenu* menu = builder.menu(plan, this);
    // The builder may return no menu at all; then neither a menu opens nor is the event accepted.
    if (!menu)
        return nullptr;
    menu->setObjectName(QStringLiteral("fileGridContextMenu"));
    // popup returns at once instead of waiting for the menu to close, so the caller gets the open
    // menu.
    menu->popup(viewport()->mapToGlobal(pos));
    return menu;
}
