#include "QuickLookPreviewManager.h"

#include "Views/Preview/QuickLookPreviewWindow.h"

#include <QEvent>
#include <QKeyEvent>

QuickLookPreviewManager& QuickLookPreviewManager::shared()
{
    // Never deleted: its window would go after the application object, whose tear-down a widget must not
    // outlive; the application closes the window's native part itself when it ends.
    static QuickLookPreviewManager* manager = new QuickLookPreviewManager;
    return *manager;
}

QuickLookPreviewManager::QuickLookPreviewManager(PreviewDocumentLoader loader, QObject* parent)
    : QObject(parent)
    , m_loader(loader)
{
}

QuickLookPreviewManager::~QuickLookPreviewManager()
{
    // The window's last events (its hiding while its base class is torn down) must not reach the filter,
    // which would look at it as the preview window it no longer is.
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_window;
}

void QuickLookPreviewManager::preview(const QString& localPath)
{
    m_isOpen = true;
    m_currentPreviewURL = localPath;
    if (!m_window) {
        m_window = new QuickLookPreviewWindow;
        m_window->installEventFilter(this);
    }
    m_window->setDocument(m_loader.load(localPath));
    if (m_window->isVisible())
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QuickLookPreviewManager::close()
{
    m_isOpen = false;
    m_currentPreviewURL.reset();
    // hide() sends no close event: only the user's closing counts as the window closing.
    if (m_window)
        m_window->hide();
}

void QuickLookPreviewManager::setOnCloseRequested(std::function<void()> onCloseRequested)
{
    m_onCloseRequested = std::move(onCloseRequested);
}

void QuickLookPreviewManager::setOnNavigateSelection(std::function<void(int)> onNavigateSelection)
{
    m_onNavigateSelection = std::move(onNavigateSelection);
}

std::optional<QString> QuickLookPreviewManager::previewItem(int) const
{
    return m_currentPreviewURL;
}

bool QuickLookPreviewManager::handlePanelEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        requestClose();
        return true;
    // The arrows count as handled also without a callback, so the window never acts on them itself.
    case Qt::Key_Down:
        if (m_onNavigateSelection)
            m_onNavigateSelection(1);
        return true;
    case Qt::Key_Up:
        if (m_onNavigateSelection)
            m_onNavigateSelection(-1);
        return true;
    default:
        return false;
    }
}

void QuickLookPreviewManager::requestClose()
{
    // The pane closes its own way, which also abandons a preview it is still preparing.
    if (m_onCloseRequested)
        m_onCloseRequested();
    else
        close();
}

bool QuickLookPreviewManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (handlePanelEvent(event))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuickLookPreviewManager::windowWillClose()
{
    m_isOpen = false;
    m_currentPreviewURL.reset();
}
