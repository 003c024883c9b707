#pragma once

#include <QObject>
#include <QWidgetList>

#include <functional>

class QWidget;

// The application-wide window rules: the application ends when no main window is left open, and a
// first window too tall for comfort is shrunk once at launch and made to lie on its screen.
//
// A main window is a QMainWindow of the plain window type; tool windows (the preview), dialogs and the
// settings window do not keep the application running. A minimised main window is still open. The
// check runs after every window close, once the close has gone through, so a close that a window
// refuses keeps it open.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // requestTermination is asked when the last main window has closed.
    explicit AppDelegate(std::function<void()> requestTermination, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Takes over quitting from Qt's own last-window rule, starts watching window closes, brings
    // firstWindow to the front and schedules its height clamp and its fit on the screen.
    void didFinishLaunching(QWidget* firstWindow);

    static bool isOpenMainWindow(const QWidget& window);
    static bool hasOpenMainWindow(const QWidgetList& topLevelWindows);
    // A window taller than tallestKeptHeight gets clampedHeight, keeping its top-left corner and width,
    // and is then centred on its screen.
    static void clampHeight(QWidget& window);
    // A window larger than its screen's available area (a laptop's screen scaled to 150 % leaves 1280 by
    // 720 of it) takes the area in that direction and is centred on it; one that reaches past the area
    // is moved onto it. Its least size gives way only on a screen smaller than that.
    static void fitOnScreen(QWidget& window);

    static constexpr int tallestKeptHeight = 900;
    static constexpr int clampedHeight = 750;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkForOpenMainWindows();

    std::function<void()> m_requestTermination;
    bool m_watching = false;
};
