/*
 * Gives each shown window that takes commands a window-wide Quit shortcut. The constructor covers
 * the windows already visible, and an application-wide event filter covers each one as it is
 * shown. cover skips a window that already carries the key, and keeps the shortcuts it makes in
 * guarded pointers, so the destructor deletes only those still alive.
 */
#include "QuitShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace {

// Windows the user works in; menus, tool tips and the like take no commands. A message box made
// window-modal is a sheet (QMessageBox::setWindowModality gives it Qt::Sheet): the browser's questions
// and alerts are such sheets.
bool takesCommands(const QWidget& widget)
{
    switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        // A widget of one of these types counts only when it is a top-level window, not a child
        // carrying the same type.
        return widget.isWindow();
    default:
        return false;
    }
}

} // namespace

QKeySequence QuitShortcuts::key()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

QuitShortcuts::QuitShortcuts(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    // On the application the filter sees every object's events, so windows opened later are
    // covered too.
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && takesCommands(*window))
            cover(*window);
    }
}

QuitShortcuts::~QuitShortcuts()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QShortcut>& shortcut : std::as_const(m_given))
        delete shortcut;
}

void QuitShortcuts::cover(QWidget& window)
{
    if (carriesKey(window))
        return;
    auto* shortcut = new QShortcut(key(), &window);
    shortcut->setObjectName(QLatin1String(shortcutName));
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { m_quit(); });
    // A shortcut deleted with its window reads as null here and is dropped, so the list does not
    // grow with closed windows.
    m_given.removeAll(nullptr);
    m_given.append(shortcut);
}

bool QuitShortcuts::carriesKey(const QWidget& window)
{
    const QList<QAction*> actions = window.findChildren<QAction*>();
    const QList<QShortcut*> shortcuts = window.findChildren<QShortcut*>();
    return std::any_of(actions.cbegin(), actions.cend(),
               [](const QAction* action) { return action->shortcuts().contains(key()); })
        || std::any_of(shortcuts.cbegin(), shortcuts.cend(),
            [](const QShortcut* shortcut) { return shortcut->keys().contains(key()); });
}

bool QuitShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Show is sent each time a window is shown again; carriesKey then finds the shortcut it
        // was given, and nothing is added.
        if (takesCommands(*widget))
            cover(*widget);
    }
    return QObject::eventFilter(watched, event);
}
