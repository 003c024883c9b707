#pragma once

#include "ViewModels/Browser/BrowserKeyboardController.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The browser's key monitor: sees each key pressed in the browser's own window before the focused
// widget and the window's shortcuts do, and hands it to the keyboard controller, which may take it.
// Keys of other windows (the preview window, dialogs, other main windows) are never looked at, nor keys
// typed while the keyboard focus is in another part of the window (the sidebar). Within the view, the
// item views (the list, the grid) are the listing whose keys the monitor takes; another control of the
// view that has the keyboard (a button, a scroll area) keeps them, as the controller decides.
//
// Qt delivers a key to the focused widget, not to its window, so the monitor watches the application's
// key events and keeps those whose widget lies in the browser's window.
class BrowserKeyMonitor : public QObject {
    Q_OBJECT
public:
    // Whether the new-folder or the rename dialog of the browser is open.
    using DialogCheck = std::function<bool()>;

    BrowserKeyMonitor(QWidget& view, BrowserKeyboardController& controller, DialogCheck dialogWithTextOpen,
        QObject* parent = nullptr);
    ~BrowserKeyMonitor() override;

    // Installs the monitor (replacing itself, never doubled) and then, on a later turn of the event loop,
    // takes the keyboard from the active window's focused widget, so that no text field keeps it when
    // the browser opens.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BrowserKeyboardController::KeyContext context() const;
    BrowserKeyboardController::FocusedControl focusedControl(QWidget* focused) const;

    QPointer<QWidget> m_view;
    BrowserKeyboardController& m_controller;
    DialogCheck m_dialogWithTextOpen;
    bool m_installed = false;
};
