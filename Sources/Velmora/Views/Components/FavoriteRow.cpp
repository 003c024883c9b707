/*
 * Shows one favourite folder and handles three gestures on it. File drops that the drop handler
 * accepts are taken as a copy, shown meanwhile by a changed symbol, fill and outline. A left click
 * emits clicked. Pressing and moving past the drag distance starts a reorder drag carrying the
 * device and offset. The remove command is an action on the row, shown by its context menu. The
 * drop handler is held by reference, so it has to outlive the row.
 */
#include "FavoriteRow.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/FavoriteDropHandler.h"
#include "ViewModels/FavoriteReorder.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

FavoriteRow::FavoriteRow(const DeviceFavorite& favorite, const DeviceInfo& device, int offset,
    FavoriteDropHandler& dropHandler, QWidget* parent)
    : RoundedPanel(parent)
    , m_favorite(favorite)
    , m_device(device)
    , m_offset(offset)
    , m_dropHandler(dropHandler)
{
    setObjectName(QStringLiteral("favoriteRow"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(8);
    m_symbol = new SymbolView(QStringLiteral("folder.fill"), 14, SemanticColor::accent, this);
    m_symbol->setObjectName(QStringLiteral("favoriteSymbol"));
    m_symbol->setFrameWidth(18);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* name = new PlainLabel(favorite.name, 12, QFont::Normal, std::nullopt, this);
    name->setObjectName(QStringLiteral("favoriteName"));
    name->setSingleLine(true);
    titles->addWidget(name);
    if (favorite.appName && !favorite.appName->isEmpty()) {
        auto* app = new PlainLabel(*favorite.appName, 10, QFont::Normal, SemanticColor::secondary, this);
        app->setObjectName(QStringLiteral("favoriteAppName"));
        app->setSingleLine(true);
        titles->addWidget(app);
    }
    layout->addLayout(titles, 1);

    m_removeAction = new QAction(L10n::text(QStringLiteral("browser.removeFromFavorites")), this);
    m_removeAction->setObjectName(QStringLiteral("removeFavoriteAction"));
    connect(m_removeAction, &QAction::triggered, this, &FavoriteRow::removeRequested);
    addAction(m_removeAction);
    // ActionsContextMenu builds the right-click menu from the widget's actions, which is how the
    // remove action added above reaches the user.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void FavoriteRow::setDropTargeted(bool targeted)
{
    m_isDropTargeted = targeted;
    // folder.badge.plus marks the folder about to take files; leaving or dropping restores
    // folder.fill.
    m_symbol->setSymbolName(targeted ? QStringLiteral("folder.badge.plus") : QStringLiteral("folder.fill"));
    setFill(targeted ? std::optional(SemanticColor::accent) : std::nullopt, 0.15);
    setOutline(targeted ? std::optional(SemanticColor::accent) : std::nullopt, 1.5);
}

void FavoriteRow::dragEnterEvent(QDragEnterEvent* event)
{
    // Anything else, a favourite being reordered among them, is left to the section.
    if (!FavoriteDropHandler::acceptsDrag(*event->mimeData())) {
        event->ignore();
        return;
    }
    // Copy is offered because dropped files are uploaded and stay where they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropTargeted(true);
}

void FavoriteRow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FavoriteDropHandler::acceptsDrag(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FavoriteRow::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void FavoriteRow::dropEvent(QDropEvent* event)
{
    // The highlight goes first, so it clears even when the handler refuses the drop.
    setDropTargeted(false);
    if (!m_dropHandler.performDrop(m_favorite, m_device, *event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FavoriteRow::mousePressEvent(QMouseEvent* event)
{
    // Only a left press is remembered; its position is both the start point for the drag distance
    // and the mark that a click is pending.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    RoundedPanel::mousePressEvent(event);
}

void FavoriteRow::mouseMoveEvent(QMouseEvent* event)
{
    // Manhattan length: a move of 3 right and 2 down counts as 5, compared with the platform's
    // start-drag distance.
    if (m_pressPosition && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
        // Clearing the press first means the release that ends the drag does not emit clicked.
        m_pressPosition.reset();
        startReorderDrag();
        return;
    }
    RoundedPanel::mouseMoveEvent(event);
}

void FavoriteRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressPosition.has_value();
    m_pressPosition.reset();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    RoundedPanel::mouseReleaseEvent(event);
}

void FavoriteRow::startReorderDrag()
{
    // The drag belongs to the window: the rows are built again when the move lands, or when the device
    // list changes while the drag runs, this one included. Nothing here may follow exec().
    auto* drag = new QDrag(window());
    drag->setMimeData(FavoriteReorder::makeMimeData({ m_favorite.deviceUDID, m_offset }));
    drag->setPixmap(grab());
    // The hot spot is the cursor's place within the row, so the grabbed image stays under the
    // pointer where it was picked up.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::MoveAction);
}
