#include "WindowScreenFit.h"

#include "Views/Shell/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

WindowScreenFit::WindowScreenFit(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
}

void WindowScreenFit::watch(QWidget& window)
{
    window.installEventFilter(new WindowScreenFit(window));
}

void WindowScreenFit::fit(QWidget& window, const QMargins& frame, bool placed)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const ScreenPlacement now { window.geometry(), window.minimumSize() };
    const ScreenPlacement fitted = ScreenPlacement::fitting(
        now.geometry, now.leastSize, frame, screen->availableGeometry(), placed, window.devicePixelRatioF());
    if (fitted == now)
        return;
    const QSize shortfall = now.leastSize - fitted.leastSize;
    if (!shortfall.isNull()) {
        window.setMinimumSize(fitted.leastSize);
        // The window's layout would raise its least size again to its content's.
        if (auto* mainWindow = qobject_cast<QMainWindow*>(&window);
            mainWindow && mainWindow->centralWidget()) {
            QWidget& content = *mainWindow->centralWidget();
            content.setMinimumSize((content.minimumSize() - shortfall).expandedTo(QSize(0, 0)));
        }
    }
    // A window only resized keeps the place the window manager chose for it.
    if (fitted.geometry.topLeft() != now.geometry.topLeft())
        window.setGeometry(fitted.geometry);
    else if (fitted.geometry.size() != now.geometry.size())
        window.resize(fitted.geometry.size());
}

bool WindowScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show) {
        // Sent before the window is mapped, so the window manager takes the fitted size from the start.
        m_window.removeEventFilter(this);
        fit(m_window, expectedFrame(m_window), m_window.testAttribute(Qt::WA_Moved));
        m_window.windowHandle()->installEventFilter(this);
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose
        && m_window.windowHandle()->isExposed()) {
        // A window manager frames and places a window before it maps it: by now the frame is known.
        watched->removeEventFilter(this);
        fit(m_window, m_window.windowHandle()->frameMargins(), true);
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

QMargins WindowScreenFit::expectedFrame(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    // A maximised or full-screen window loses its borders, so only a normal window tells.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        const QWindow* handle = other->windowHandle();
        if (other == &window || other->windowType() != Qt::Window || !handle || !handle->isExposed()
            || other->windowState() != Qt::WindowNoState)
            continue;
        if (const QMargins frame = handle->frameMargins(); !frame.isNull())
            return frame;
    }
    return {};
}
