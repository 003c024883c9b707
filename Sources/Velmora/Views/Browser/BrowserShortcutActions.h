#pragma once

#include "ViewModels/Browser/BrowserKeyboardController.h"

#include <QList>

class QAction;
class QWidget;

// The browser's shortcuts as actions of its view, each bound to its keys for the view's window only
// (another main window has shortcuts of its own) and carrying the object name of the table.
namespace BrowserShortcutActions {

QList<QAction*> install(QWidget& view, BrowserKeyboardController& controller);

} // namespace BrowserShortcutActions
