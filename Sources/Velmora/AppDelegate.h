#pragma once

#include <QObject>
#include <QWidgetList>

#include <functional>

class QWidget;

// The application-wide window rules: the application ends when no main window is left open, and a
// first window too tall for comfort is shrunk once at launch.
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
    // firstWindow to the front and schedules its height clamp.
    void didFinishLaunching(QWidget* firstWindow);

    static bool isOpenMainWindow(const QWidget& window);
    static bool hasOpenMainWindow(const QWidgetList& topLevelWindows);
    // A window taller than tallestKeptHeight gets clampedHeight, keeping its top-left corner and width,
    // and is then centred on its screen.
    static void clampHeight(QWidget& window);

    static constexpr int tallestKeptHeight = 900;
    static constexpr int clampedHeight = 750;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkForOpenMainWindows();

    std::function<void()> m_requestTermination;
    bool m_watching = false;
};
