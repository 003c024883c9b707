#include "MainWindow.h"

#include "Services/Devices/DeviceManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "Views/Updates/CheckForUpdatesAction.h"
#include "Views/Updates/UpdatePrompts.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/QuitShortcuts.h"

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
    setWindowTitle(m_contentView->windowTitle());
    connect(m_contentView, &ContentView::windowTitleChanged, this, &QWidget::setWindowTitle);
    setCentralWidget(m_contentView);
    createMenus();
    // The content's height limit is the window's too: a top-level window takes no maximum from its
    // central widget, so without this the window grows and the content floats in a band of nothing.
    setMaximumHeight(ContentView::maximumFrameHeight + menuBar()->sizeHint().height());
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
    QMenu* file = menuBar()->addMenu(QString());
    file->setObjectName(QStringLiteral("fileMenu"));
    // Ctrl+N is the browser's new-folder key, so a new window takes Ctrl+Shift+N.
    QAction* newWindow = addCommand(
        *file, QStringLiteral("newWindowAction"), QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(newWindow, &QAction::triggered, this, &MainWindow::newWindowRequested);
    file->addSeparator();
    file->addAction(new CheckForUpdatesAction(m_context.updateChecker, file));
    QAction* settings = addCommand(
        *file, QStringLiteral("settingsAction"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    L10n::follow(file, [file, newWindow, settings] {
        file->setTitle(L10n::text(QStringLiteral("window.fileMenu")));
        newWindow->setText(L10n::text(QStringLiteral("window.newWindow")));
        settings->setText(L10n::text(QStringLiteral("window.settings")));
    });
    file->addSeparator();
    connect(
        addCommand(*file, QStringLiteral("quitAction"), QStringLiteral("Quit Velmora"), QuitShortcuts::key()),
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
