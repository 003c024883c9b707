#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class TalkingProcess;
struct xcb_connection_t;

// A virtual X server of one test's own, with one screen of the size the test chooses, under a real
// window manager (openbox, as the LXQt desktop runs it) that frames, places and decorates the windows
// shown on it. Tests read what the window manager made of a program's windows from the X server, as
// another program on the desktop would. Both end with the object.
class WindowManagerDisplay {
public:
    // A window as the window manager shows it, in the screen's pixels.
    struct Framed {
        // The program's own area.
        QRect client;
        // The same with the title bar and borders that the window manager draws around it.
        QRect frame;
    };

    // The server and its window manager, once the manager has taken over the screen; nothing, with a
    // failure added, when either could not start.
    static std::unique_ptr<WindowManagerDisplay> start(QSize screen);
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // The environment of a program shown on this display: the test's own, with the X platform of Qt in
    // place of the offscreen one.
    QProcessEnvironment environment() const;
    // The area the window manager leaves to windows (_NET_WORKAREA); the whole screen when it names none.
    QRect workArea() const;
    // Waits until the window manager has handled every request that reached the server before the call
    // (a window's move or resize included): it answers a request of its own after them, in order.
    bool settle();
    // The window with the frame the window manager reports for it (_NET_FRAME_EXTENTS), placed by the
    // window's position on the root window; nothing when the window is unknown or not framed.
    std::optional<Framed> framed(quint32 window) const;

private:
    WindowManagerDisplay() = default;
    bool startServer(QSize screen);
    bool connect();
    bool startWindowManager();

    QTemporaryDir m_home;
    QString m_name;
    std::unique_ptr<TalkingProcess> m_server;
    std::unique_ptr<TalkingProcess> m_windowManager;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection { nullptr, nullptr };
    quint32 m_root = 0;
};
