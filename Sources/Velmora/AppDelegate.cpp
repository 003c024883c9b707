#include "AppDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

AppDelegate::AppDelegate(std::function<void()> requestTermination, QObject* parent)
    : QObject(parent)
    , m_requestTermination(std::move(requestTermination))
{
}

AppDelegate::~AppDelegate()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

void AppDelegate::didFinishLaunching(QWidget* firstWindow)
{
    // Qt would quit when the last window of any kind closes, or keep running for a tool window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    if (!firstWindow)
        return;
    firstWindow->raise();
    firstWindow->activateWindow();
    QMetaObject::invokeMethod(
        this,
        [window = QPointer(firstWindow)] {
            if (window)
                clampHeight(*window);
        },
        Qt::QueuedConnection);
}

bool AppDelegate::isOpenMainWindow(const QWidget& window)
{
    // A window the window system minimised may have been hidden by it, but never hidden by a close
    // (isHidden() is only set by hiding or closing the window from the program).
    const bool open = window.isVisible() || (window.isMinimized() && !window.isHidden());
    return window.isWindow() && window.windowType() == Qt::Window && qobject_cast<const QMainWindow*>(&window)
        && open;
}

bool AppDelegate::hasOpenMainWindow(const QWidgetList& topLevelWindows)
{
    return std::any_of(topLevelWindows.cbegin(), topLevelWindows.cend(),
        [](const QWidget* window) { return window && isOpenMainWindow(*window); });
}

void AppDelegate::clampHeight(QWidget& window)
{
    if (window.frameGeometry().height() <= tallestKeptHeight)
        return;
    const int frameExtra = window.frameGeometry().height() - window.height();
    window.resize(window.width(), clampedHeight - frameExtra);
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow()) {
        // The window is still open while its close event is delivered; look once the close is done.
        QMetaObject::invokeMethod(this, &AppDelegate::checkForOpenMainWindows, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::checkForOpenMainWindows()
{
    if (!hasOpenMainWindow(QApplication::topLevelWidgets()))
        m_requestTermination();
}
