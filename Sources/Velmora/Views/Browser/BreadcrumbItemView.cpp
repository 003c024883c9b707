/*
 * Draws one path-bar crumb itself and forwards Qt's drag events to its BreadcrumbDropDelegate,
 * which it owns as a member. The constructor points the delegate's setTargeted action back at the
 * crumb, so highlight changes reach m_isTargeted and trigger a repaint. The context menu is built
 * from the controller on each request. A count of running handlers (a drop in progress, an open
 * context menu) tells the owner when the crumb may be deleted: handlerEnded is emitted when the
 * count falls back to zero. HandlerScope holds the count up for the length of a call.
 */
#include "Views/Browser/BreadcrumbItemView.h"

#include "Services/Localization/LanguageManager.h"
#include "Views/Components/ViewStyle.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

// Both sizeHint and paintEvent use these paddings, so the label fits its own hint without eliding.
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 3;
constexpr qreal cornerRadius = 4;

// The colour is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// highlighting replaces any setTargeted the caller passed in. Capturing this is sound because the
// delegate is a member and dies with the crumb.
BreadcrumbItemView::BreadcrumbItemView(const BreadcrumbBarController::Crumb& crumb,
    const BreadcrumbBarController& controller, QPointer<FileBrowserViewModel> viewModel,
    QPointer<TransferViewModel> transfers, BreadcrumbDropDelegate::Actions dropActions, QWidget* parent)
    : QAbstractButton(parent)
    , m_crumb(crumb)
    , m_controller(controller)
    , m_drop(
          crumb.path, std::move(viewModel), std::move(transfers), highlighting(std::move(dropActions), this))
{
    setObjectName(QStringLiteral("breadcrumbCrumb"));
    setText(crumb.name);
    setToolTip(crumb.path);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    // A trail wider than the bar scrolls; its crumbs never shrink.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont labelFont = font();
    labelFont.setWeight(crumb.isCurrent ? QFont::Bold : QFont::Medium);
    setFont(labelFont);
}

QMenu* BreadcrumbItemView::createContextMenu()
{
    auto* menu = new QMenu(this);
    // When the controller offers no key the menu stays empty, and contextMenuEvent shows nothing.
    if (const auto key = m_controller.favoriteActionKey(m_crumb.path)) {
        QAction* toggle = menu->addAction(L10n::text(*key));
        toggle->setObjectName(QStringLiteral("breadcrumbFavoriteAction"));
        connect(toggle, &QAction::triggered, this,
            [this] { m_controller.toggleFavorite(m_crumb.path, m_crumb.name); });
    }
    return menu;
}

QSize BreadcrumbItemView::sizeHint() const
{
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    // Example: a label 80 by 16 pixels gives a hint of 92 by 22.
    return { label.width() + 2 * horizontalPadding, label.height() + 2 * verticalPadding };
}

void BreadcrumbItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ViewStyle::accentColor(palette());
    // The rectangle is inset by half the 1.5-pixel pen, so the targeted outline is not clipped at
    // the widget's edges.
    const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    // The drop tint (0.2) wins over the current-folder tint (0.12). The outline is drawn only for
    // a hovering drop.
    if (m_isTargeted)
        painter.fillPath(shape, withAlpha(accent, 0.2));
    else if (m_crumb.isCurrent)
        painter.fillPath(shape, withAlpha(accent, 0.12));
    if (m_isTargeted)
        painter.strokePath(shape, QPen(accent, 1.5));

    // The folder on screen in the text colour, the folders above it dimmed.
    painter.setPen(
        m_crumb.isCurrent ? palette().color(QPalette::WindowText) : ViewStyle::secondaryColor(palette()));
    painter.setFont(font());
    // Eliding in the middle keeps both ends of the name. It applies only when the crumb is
    // narrower than its size hint.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width() - 2 * horizontalPadding);
    painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, shown);
}

void BreadcrumbItemView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // An empty menu is deleted at once, before any handler is counted.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu is the crumb's child: the crumb stays while it is open. It hides before its entry runs,
    // and the bar rebuilds only on a later turn of the event loop.
    beginHandler();
    // The single-shot connection pairs exactly one endHandler with the beginHandler above.
    connect(menu, &QMenu::aboutToHide, this, &BreadcrumbItemView::endHandler, Qt::SingleShotConnection);
    menu->popup(event->globalPos());
}

void BreadcrumbItemView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData& mimeData = *event->mimeData();
    // An ignored enter event gets no move or drop events afterwards, and the crumb is never
    // highlighted.
    if (!m_drop.validateDrop(mimeData)) {
        event->ignore();
        return;
    }
    m_drop.dropEntered(mimeData);
    // The enter event must itself be accepted with an action, or Qt sends no further drag events
    // to the crumb.
    propose(event, m_drop.dropUpdated(mimeData));
}

void BreadcrumbItemView::dragMoveEvent(QDragMoveEvent* event)
{
    propose(event, m_drop.dropUpdated(*event->mimeData()));
}

void BreadcrumbItemView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_drop.dropExited();
    event->accept();
}

void BreadcrumbItemView::dropEvent(QDropEvent* event)
{
    const QMimeData& mimeData = *event->mimeData();
    // The operation is read before performDrop, because afterwards only the event may be touched.
    const DropOperation operation = m_drop.dropUpdated(mimeData);
    bool taken = false;
    {
        // Files another program promised are fetched in a nested event loop, in which the folder may be
        // listed again: the bar keeps this crumb until the drop has returned.
        const HandlerScope busy(*this);
        taken = m_drop.performDrop(mimeData);
    }
    // Only the event from here on: the crumb may have gone with its pane.
    if (!taken) {
        // An untaken drop is ignored, which tells the drag source that nothing happened.
        event->ignore();
        return;
    }
    propose(event, operation);
}

BreadcrumbDropDelegate::Actions BreadcrumbItemView::highlighting(
    BreadcrumbDropDelegate::Actions actions, BreadcrumbItemView* crumb)
{
    // A raw pointer is captured, so the lambda must not outlive the crumb. The delegate that holds
    // it is the crumb's member.
    actions.setTargeted = [crumb](bool isTargeted) { crumb->setTargeted(isTargeted); };
    return actions;
}

BreadcrumbItemView::HandlerScope::HandlerScope(BreadcrumbItemView& crumb)
    : m_crumb(&crumb)
{
    crumb.beginHandler();
}

BreadcrumbItemView::HandlerScope::~HandlerScope()
{
    // m_crumb is null once the crumb has been destroyed, so the scope's end then touches nothing.
    if (m_crumb)
        m_crumb->endHandler();
}

void BreadcrumbItemView::beginHandler()
{
    ++m_handlersRunning;
}

void BreadcrumbItemView::endHandler()
{
    // The signal fires only on the step to zero. Two begins and one end leave 1 and emit nothing;
    // the second end emits. An end with no begin is ignored.
    if (m_handlersRunning > 0 && --m_handlersRunning == 0)
        emit handlerEnded();
}

void BreadcrumbItemView::setTargeted(bool isTargeted)
{
    // Repeated calls with the same state, such as exit after enter, cause no repaint.
    if (m_isTargeted == isTargeted)
        return;
    m_isTargeted = isTargeted;
    update();
}

void BreadcrumbItemView::propose(QDropEvent* event, DropOperation operation)
{
    // Forbidden ignores the event. Move and copy set the action and then accept.
    switch (operation) {
    case DropOperation::forbidden:
        event->ignore();
        return;
    case DropOperation::move:
        event->setDropAction(Qt::MoveAction);
        break;
    case DropOperation::copy:
        event->setDropAction(Qt::CopyAction);
        break;
    }
    event->accept();
}
