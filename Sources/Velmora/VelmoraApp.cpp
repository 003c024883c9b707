/*
 * Builds the application's shared services, opens main windows and the settings window, and
 * carries out the steps of ending a run. The constructor creates the services, then runs the
 * leftover cleanup, installs the temporary record and the transfer registry, loads resources and
 * connects aboutToQuit. quit() and aboutToQuit both go through finishRun, which syncs settings and
 * ends transfers. The destructor deletes the alerts and windows first, then ends transfers and
 * uninstalls what the constructor installed. Main windows are tracked through QPointer, so windows
 * deleted on close drop out of mainWindows().
 */
#include "VelmoraApp.h"

#include "AppDelegate.h"
#include "Platform/DesktopURLOpener.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/LeftoverCopiesCleanup.h"
#include "Platform/LocalTemporaryRecord.h"
#include "Platform/PrivateFolder.h"
#include "Platform/TransferProcessRegistry.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "Views/Sync/DeletionAlertPresenter.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/QuitShortcuts.h"
#include "Views/Shell/WindowScreenFit.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

// The resources live in a static library: without this call the linker would leave them out. It
// declares the resource function, so it stays outside any namespace.
static void loadResources()
{
    Q_INIT_RESOURCE(VelmoraResources);
}

// The production setup. Fields it leaves empty (exit, urlOpener, languageManager) get the
// constructor's defaults.
VelmoraApp::Setup VelmoraApp::Setup::standard()
{
    Setup setup;
    setup.settings = std::make_unique<QSettings>(QStringLiteral("Brantholm"), QStringLiteral("Velmora"));
    setup.deviceManagerDependencies = DeviceManagerDependencies::defaults();
    setup.leftoverCopiesRoot = PrivateFolder::perUserTemporaryRoot();
    setup.stateRoot = PrivateFolder::perUserStateRoot();
    return setup;
}

VelmoraApp::VelmoraApp(QObject* parent)
    : VelmoraApp(Setup::standard(), parent)
{
}

// Members are initialized in declaration order, not list order, so m_settings and the managers
// dereferenced here must be declared before their users. An empty leftoverCopiesRoot or stateRoot
// leaves that helper null, and each later use checks for it.
VelmoraApp::VelmoraApp(Setup setup, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(setup.settings))
    , m_leftoverCopies(setup.leftoverCopiesRoot.isEmpty()
              ? nullptr
              : std::make_unique<LeftoverCopiesCleanup>(setup.leftoverCopiesRoot,
                  QStringList { QLatin1String(FilePromiseMimeData::dragFolderName),
                      QLatin1String(FileBrowserViewModel::previewCacheFolderName),
                      QLatin1String(DeviceFileService::stagingFolderName) }))
    , m_temporaries(
          setup.stateRoot.isEmpty() ? nullptr : std::make_shared<LocalTemporaryRecord>(setup.stateRoot))
    , m_transferProcesses(std::make_shared<TransferProcessRegistry>())
    , m_exit(setup.exit ? std::move(setup.exit) : [](int status) { QCoreApplication::exit(status); })
    , m_delegate(std::make_unique<AppDelegate>([this] { quit(); }))
    , m_quitShortcuts(std::make_unique<QuitShortcuts>([this] { quit(); }))
    , m_deviceManager(std::make_unique<DeviceManager>(std::move(setup.deviceManagerDependencies)))
    , m_favoritesManager(std::make_unique<FavoritesManager>(*m_settings))
    , m_urlOpener(setup.urlOpener ? std::move(setup.urlOpener) : std::make_unique<DesktopURLOpener>())
    , m_updateChecker(std::make_unique<UpdateCheckerService>(*m_settings, *m_urlOpener))
    , m_syncManager(std::make_unique<SyncManager>(*m_settings))
    , m_deletionConfirmations(std::make_unique<DeletionConfirmationQueue>())
    , m_languageManager(setup.languageManager ? *setup.languageManager : LanguageManager::shared())
    , m_context { *m_deviceManager, *m_favoritesManager, m_languageManager, *m_updateChecker, *m_syncManager,
        *m_deletionConfirmations }
{
    // Over the window the user works in, else the newest one still open.
    m_deletionAlerts = std::make_unique<DeletionAlertPresenter>(*m_deletionConfirmations, [this]() -> QWidget* {
        // Evaluated each time an alert is shown, not now, so it sees the windows open at that
        // moment.
        const QList<MainWindow*> open = mainWindows();
        for (MainWindow* window : open) {
            if (window->isActiveWindow())
                return window;
        }
        return open.isEmpty() ? nullptr : open.constLast();
    });
    // Before any window can make new copies.
    if (m_leftoverCopies)
        m_leftoverCopies->run();
    // What was left from before is removed before this run's record is installed as the shared
    // one.
    if (m_temporaries) {
        m_temporaries->removeLeftBehind();
        LocalTemporaryRecord::install(m_temporaries);
    }
    TransferProcessRegistry::install(m_transferProcesses);
    loadResources();
    // The icon of every window; the installed desktop entry names the same picture.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    // An end that does not come through quit() (the session ending) still does what quitting does.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &VelmoraApp::finishRun);
}

VelmoraApp::~VelmoraApp()
{
    // The alerts presenter goes before the windows it may place alerts over.
    m_deletionAlerts.reset();
    delete m_settingsWindow;
    // Windows already closed are null here through QPointer, and deleting null does nothing.
    for (const QPointer<MainWindow>& window : std::as_const(m_mainWindows))
        delete window;
    endTransfers();
    // Uninstalls by the pointer that was installed, after the last endTransfers that uses the
    // registry.
    TransferProcessRegistry::uninstall(m_transferProcesses.get());
    if (m_temporaries)
        LocalTemporaryRecord::uninstall(m_temporaries.get());
}

MainWindow* VelmoraApp::launch()
{
    MainWindow* window = openMainWindow();
    m_delegate->didFinishLaunching(window);
    return window;
}

MainWindow* VelmoraApp::openMainWindow()
{
    // WA_DeleteOnClose deletes a closed window, which nulls its QPointer in m_mainWindows.
    auto* window = new MainWindow(m_context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &MainWindow::newWindowRequested, this, &VelmoraApp::openMainWindow);
    connect(window, &MainWindow::settingsRequested, this, &VelmoraApp::showSettings);
    connect(window, &MainWindow::quitRequested, this, &VelmoraApp::quit);
    // Dropping the null entries of closed windows keeps the list from growing with every window
    // opened.
    m_mainWindows.removeAll(nullptr);
    m_mainWindows.append(window);
    WindowScreenFit::watch(*window);
    window->show();
    return window;
}

QList<MainWindow*> VelmoraApp::mainWindows() const
{
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_mainWindows) {
        if (window)
            open.append(window);
    }
    return open;
}

void VelmoraApp::showSettings()
{
    // Only one settings window exists; asking again brings the open one forward.
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_context);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void VelmoraApp::quit()
{
    // The ending work runs here, before exit is asked for, rather than waiting for the event loop
    // to return.
    finishRun();
    m_exit(0);
}

void VelmoraApp::finishRun()
{
    // Settings are written first, since ending transfers can wait up to transferProcessesEndWait.
    m_settings->sync();
    endTransfers();
}

void VelmoraApp::endTransfers()
{
    // A tool still running after the wait is only logged; the end of the run goes on.
    if (!m_transferProcesses->end(transferProcessesEndWait))
        qCWarning(DiagnosticsLogger::shared().transfer, "A transfer's tool was still running at the end");
    // Downloads still running end with the process: what they copied so far goes now, not to stay
    // hidden in the user's folders.
    if (m_temporaries)
        m_temporaries->end();
}
