#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

// Keeps a window wholly on its screen while it opens, the window manager's frame (title bar, borders and
// bottom edge) included.
//
// The frame that a window manager draws is known only once it has framed the window, which it does as it
// maps it: after the program has shown it. So the window is fitted twice. As it is shown, with the frame
// known by then: its own, else that of another window of the application that the manager has framed,
// which it frames alike. And when it is first exposed, with the frame the manager reports. A window that
// already lies on the screen (a manager that fits windows itself has placed it) is left alone, and a
// window is never fitted after it has opened: the user puts it where they like.
class WindowScreenFit : public QObject {
    Q_OBJECT
public:
    // Fits window as it opens; the watch ends with its first exposure, or with the window.
    static void watch(QWidget& window);

    // Fits window now with frame. A window not yet placed (the window manager places it as it maps it)
    // has no position to correct: it is only moved when it must shrink.
    static void fit(QWidget& window, const QMargins& frame, bool placed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowScreenFit(QWidget& window);

    // The frame the window will have, as far as it is known before the window manager has framed it.
    static QMargins expectedFrame(const QWidget& window);

    QWidget& m_window;
};
