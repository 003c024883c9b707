/*
 * Turns each binding of the keyboard controller's shortcut table into an action of the view, so
 * that its keys, pressed anywhere in the view's window, call controller.perform with that
 * binding's shortcut.
 */
#include "BrowserShortcutActions.h"

#include <QAction>
#include <QWidget>

namespace BrowserShortcutActions {

QList<QAction*> install(QWidget& view, BrowserKeyboardController& controller)
{
    QList<QAction*> actions;
    for (const BrowserKeyboardController::ShortcutBinding& binding : BrowserKeyboardController::shortcuts()) {
        auto* action = new QAction(&view);
        action->setObjectName(QLatin1String(binding.objectName));
        action->setShortcuts(binding.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, &view,
            [&controller, shortcut = binding.shortcut] { controller.perform(shortcut); });
        view.addAction(action);
        actions.append(action);
    }
    // The actions are children of the view and go with it. The returned list is only for callers
    // that want to reach them.
    return actions;
}

} // namespace BrowserShortcutActions
