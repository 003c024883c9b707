#include "MainWindow.h"

#include "Services/DeviceManager.h"
#include "Services/UpdateCheckerService.h"
#include "Views/Components/CheckForUpdatesAction.h"
#include "Views/Components/UpdatePrompts.h"
#include "Views/ContentView.h"

#include <QAction>
#include <QHideEvent>
#include <QMenuBar>
#include <QShowEvent>

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_contentView(new ContentView(context, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    setCentralWidget(m_contentView);
    createMenus();
    resize(defaultSize);
    // The update sheet and alerts of the shared checker, shown over this window.
    new UpdatePrompts(m_context.updateChecker, this);
}

MainWindow::~MainWindow()
{
    stopListening();
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // Ctrl+N is the browser's new-folder key, so a new window takes Ctrl+Shift+N.
    connect(addCommand(*file, QStringLiteral("newWindowAction"), QStringLiteral("New Window"),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)),
        &QAction::triggered, this, &MainWindow::newWindowRequested);
    file->addSeparator();
    file->addAction(new CheckForUpdatesAction(m_context.updateChecker, file));
    connect(addCommand(*file, QStringLiteral("settingsAction"), QStringLiteral("Settings…"),
                QKeySequence(Qt::CTRL | Qt::Key_Comma)),
        &QAction::triggered, this, &MainWindow::settingsRequested);
    file->addSeparator();
    connect(addCommand(*file, QStringLiteral("quitAction"), QStringLiteral("Quit Velmora"),
                QKeySequence(Qt::CTRL | Qt::Key_Q)),
        &QAction::triggered, this, &MainWindow::quitRequested);
}

QAction* MainWindow::addCommand(
    QMenu& menu, const QString& objectName, const QString& text, const QKeySequence& shortcut)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    startListening();
    // Every main window checks once when it first shows; a newer version opens the update sheet.
    if (!m_checkedForUpdates) {
        m_checkedForUpdates = true;
        m_context.updateChecker.checkForUpdates(false);
    }
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // The window system hides a window it minimises; that window is still open.
    if (!event->spontaneous())
        stopListening();
}

void MainWindow::startListening()
{
    if (m_listening)
        return;
    m_listening = true;
    m_context.deviceManager.startListening();
}

void MainWindow::stopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_context.deviceManager.stopListening();
}
