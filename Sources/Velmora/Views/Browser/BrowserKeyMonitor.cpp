#include "BrowserKeyMonitor.h"

#include "Views/Components/TextInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

BrowserKeyboardController::KeyPress keyPressOf(const QKeyEvent& event)
{
    return { event.key(), event.modifiers(), event.text(), event.isAutoRepeat() };
}

} // namespace

BrowserKeyMonitor::BrowserKeyMonitor(
    QWidget& view, BrowserKeyboardController& controller, DialogCheck dialogWithTextOpen, QObject* parent)
    : QObject(parent)
    , m_view(&view)
    , m_controller(controller)
    , m_dialogWithTextOpen(std::move(dialogWithTextOpen))
{
}

BrowserKeyMonitor::~BrowserKeyMonitor()
{
    remove();
}

void BrowserKeyMonitor::install()
{
    remove();
    qApp->installEventFilter(this);
    m_installed = true;
    QTimer::singleShot(0, this, [] {
        if (QWidget* window = QApplication::activeWindow()) {
            if (QWidget* focused = window->focusWidget())
                focused->clearFocus();
        }
    });
}

void BrowserKeyMonitor::remove()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

BrowserKeyboardController::KeyContext BrowserKeyMonitor::context() const
{
    BrowserKeyboardController::KeyContext context;
    context.dialogWithTextOpen
        = (m_dialogWithTextOpen && m_dialogWithTextOpen()) || QApplication::activeModalWidget() != nullptr;
    // The focused widget, not the one the key reached: a key that a text field passes on to its parents
    // was still typed in the field.
    QWidget* focused = QApplication::focusWidget();
    context.textEditing = isTextInput(focused);
    if (!context.textEditing)
        context.focusedControl = focusedControl(focused);
    return context;
}

BrowserKeyboardController::FocusedControl BrowserKeyMonitor::focusedControl(QWidget* focused) const
{
    using FocusedControl = BrowserKeyboardController::FocusedControl;
    // A page or the pane itself that was given the keyboard is no control: it holds it for the listing.
    if (!focused || !m_view || focused == m_view || !m_view->isAncestorOf(focused)
        || focused->focusPolicy() == Qt::NoFocus)
        return FocusedControl::none;
    for (QWidget* widget = focused; widget && widget != m_view; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(widget))
            return FocusedControl::none;
    }
    return qobject_cast<QAbstractButton*>(focused) ? FocusedControl::button : FocusedControl::other;
}

bool BrowserKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Only widgets: the key also passes the window's platform object before it reaches them.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_view || !widget || widget->window() != m_view->window() || !m_view->isVisible())
        return false;
    // The keys of another part of the window that holds the keyboard (the sidebar) are its own. With no
    // focus at all, or the focus in the pane, the keys are the browser's.
    if (const QWidget* focused = QApplication::focusWidget();
        focused && focused != m_view && !m_view->isAncestorOf(focused))
        return false;
    const BrowserKeyboardController::KeyPress press = keyPressOf(*static_cast<QKeyEvent*>(event));
    const BrowserKeyboardController::KeyContext keyContext = m_controller.contextWithQuickLook(context());
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps the shortcuts away, and the key then arrives as a key press.
        if (!BrowserKeyboardController::holdsBackShortcuts(press, keyContext))
            return false;
        event->accept();
        return true;
    }
    return m_controller.handleKey(press, keyContext);
}
