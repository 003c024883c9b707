/*
 * Builds and drives one favourite row of the sidebar: a folder symbol, the favourite's name, an
 * app name below it when one is set, and a remove action that its context menu offers. File drags
 * that FavoriteDropHandler accepts highlight the row and are handed to the handler on drop. A left
 * press that moves past the start-drag distance becomes a reorder drag carrying the favourite's
 * device and offset, while a press released inside the row emits clicked. The context menu and the
 * reorder drag both run through runBusy, which counts open nested loops so that retire can put off
 * deleting the row until the last loop has returned.
 */
#include "FavoriteRow.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Sidebar/FavoriteDropHandler.h"
#include "ViewModels/Sidebar/FavoriteReorder.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

FavoriteRow::FavoriteRow(const DeviceFavorite& favorite, const DeviceInfo& device, int offset,
    FavoriteDropHandler& dropHandler, QWidget* parent)
    : SidebarItem(parent)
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
    // setDropTargeted later swaps this symbol's name, so the widget is kept in m_symbol rather
    // than left to the layout alone.
    m_symbol = new SymbolView(QStringLiteral("folder.fill"), 14, SemanticColor::accent, this);
    m_symbol->setObjectName(QStringLiteral("favoriteSymbol"));
    m_symbol->setFrameWidth(18);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);

    m_titles = new QVBoxLayout;
    m_titles->setSpacing(1);
    m_name = new PlainLabel(favorite.name, 12, QFont::Normal, std::nullopt, this);
    m_name->setObjectName(QStringLiteral("favoriteName"));
    m_name->setSingleLine(true);
    m_titles->addWidget(m_name);
    layout->addLayout(m_titles, 1);

    m_removeAction = new QAction(this);
    m_removeAction->setObjectName(QStringLiteral("removeFavoriteAction"));
    connect(m_removeAction, &QAction::triggered, this, &FavoriteRow::removeRequested);
    // Added to the widget's own actions so that contextMenuEvent picks it up through actions().
    addAction(m_removeAction);
    updateTexts();
}

void FavoriteRow::setFavorite(const DeviceFavorite& favorite, const DeviceInfo& device, int offset)
{
    m_favorite = favorite;
    m_device = device;
    m_offset = offset;
    updateTexts();
}

void FavoriteRow::updateTexts()
{
    m_name->setPlainText(m_favorite.name);
    const bool showsApp = m_favorite.appName && !m_favorite.appName->isEmpty();
    // The app label is created only the first time an app name appears; after that it stays in the
    // layout and is only hidden, so the titles never hold more than one.
    if (showsApp && !m_appName) {
        m_appName = new PlainLabel(QString(), 10, QFont::Normal, SemanticColor::secondary, this);
        m_appName->setObjectName(QStringLiteral("favoriteAppName"));
        m_appName->setSingleLine(true);
        m_titles->addWidget(m_appName);
    }
    if (m_appName) {
        m_appName->setPlainText(showsApp ? *m_favorite.appName : QString());
        m_appName->setVisible(showsApp);
    }
    // Reread on every update, so a call to setFavorite also refreshes the text from the current
    // language.
    m_removeAction->setText(L10n::text(QStringLiteral("browser.removeFromFavorites")));
}

template <typename NestedLoop> void FavoriteRow::runBusy(NestedLoop&& loop)
{
    // The counter is touched after the loop returns, so a guard is needed to see whether the row
    // was deleted while the loop ran.
    const QPointer<FavoriteRow> self(this);
    ++m_nestedLoops;
    loop();
    // The sidebar never deletes a busy row, but its window may have gone meanwhile.
    if (!self)
        return;
    // Example: the menu is open (count 1) and retire is called, so the row is only hidden; when
    // the menu closes, the count drops to 0 and the row is deleted. deleteLater is used because
    // the caller's frame, such as contextMenuEvent, is still running on this row.
    if (--m_nestedLoops == 0 && m_retired)
        deleteLater();
}

void FavoriteRow::retire()
{
    m_retired = true;
    if (isBusy()) {
        hide();
        return;
    }
    // The row is not busy, so it goes at once; the caller must not use the pointer after this.
    delete this;
}

void FavoriteRow::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The menu is this call's, not the row's child: the row's window may close while the menu is open,
    // and the menu must outlive its own event loop. Only the pointer is touched after the loop.
    const auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("favoriteContextMenu"));
    menu->addActions(actions());
    const QPoint at = event->globalPos();
    // The lambda holds a raw pointer; the unique_ptr still owns the menu and frees it when
    // contextMenuEvent returns, even if the row is gone by then.
    runBusy([menu = menu.get(), at] { menu->exec(at); });
}

void FavoriteRow::setDropTargeted(bool targeted)
{
    m_isDropTargeted = targeted;
    m_symbol->setSymbolName(targeted ? QStringLiteral("folder.badge.plus") : QStringLiteral("folder.fill"));
    // While targeted, the row gets a 15% accent fill and a 1.5 accent outline; nullopt clears
    // both.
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
    // Files dropped here are copied into the folder, so the copy action is the one offered.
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
    // The highlight is cleared before performDrop, so it goes away even when the drop is refused.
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
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    SidebarItem::mousePressEvent(event);
}

void FavoriteRow::mouseMoveEvent(QMouseEvent* event)
{
    // Example: with a start-drag distance of 10, moving from (5,5) to (12,9) gives 7+4 = 11 ≥ 10,
    // so a drag starts. Resetting the press first keeps the later release from emitting clicked.
    if (m_pressPosition && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
        m_pressPosition.reset();
        startReorderDrag();
        return;
    }
    SidebarItem::mouseMoveEvent(event);
}

void FavoriteRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressPosition.has_value();
    m_pressPosition.reset();
    // A click needs a recorded press that no drag consumed, and a release that lands inside the
    // row.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    SidebarItem::mouseReleaseEvent(event);
}

void FavoriteRow::startReorderDrag()
{
    auto* drag = new QDrag(this);
    // FavoritesSection decodes this device id and offset to check the drag and to compute
    // moveRequested.
    drag->setMimeData(FavoriteReorder::makeMimeData({ m_favorite.deviceUDID, m_offset }));
    drag->setPixmap(grab());
    // The hot spot is where the cursor sits on the row, so the grabbed image stays under the same
    // point of the pointer.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()));
    const QPointer<QDrag> running(drag);
    runBusy([drag] { drag->exec(Qt::MoveAction); });
    // The guard is null if the drag was deleted during exec, for example together with its parent
    // row.
    if (running)
        running->deleteLater();
}
