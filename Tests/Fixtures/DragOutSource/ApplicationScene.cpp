/*
 * Builds the application over simulated device services and starts it the way main does. The
 * constructor fills a simulated app container with a copy of the given folder and sets up a local
 * update answer. It then hands the settings, device dependencies, URL opener and folders to
 * VelmoraApp. open() launches the app, attaches the iPhone and waits step by step for Notes'
 * /Documents to be listed. Later calls work on that same window, pane and container.
 */
#include "ApplicationScene.h"

#include "ContentCopy.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Platform/PrivateFolder.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"

#include <QSettings>

namespace {

// The simulated iPhone attached in open().
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString notes = QStringLiteral("com.example.notes");

} // namespace

ApplicationScene::ApplicationScene(const QString& content, const QString& settingsFile)
{
    // The only installed app: Notes, with file sharing turned on.
    m_apps.setApps({ QVariantMap { { "CFBundleIdentifier", notes }, { "CFBundleDisplayName", "Notes" },
        { "UIFileSharingEnabled", true } } });
    m_container->makeFolder("/Documents");
    // copyContent calls the first function for each folder and the second for each file, with
    // paths relative to content; both go under /Documents.
    copyContent(
        content, [this](const QString& relative) { m_container->makeFolder("/Documents/" + relative); },
        [this](const QString& relative, const QByteArray& bytes) {
            m_container->writeFile("/Documents/" + relative, bytes);
        });
    // The container is served as Notes' files through the house-arrest service.
    m_houseArrest.addApp(notes, m_container);
    // The update check at launch finds this version the newest, without the network.
    m_updateServer.answer(200,
        QByteArray(R"({"version": ")") + QCoreApplication::applicationVersion().toUtf8()
            + R"(", "release_notes": "This version."})");

    VelmoraApp::Setup setup;
    // An INI file at the given path, so the test's settings are kept apart from the user's.
    setup.settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    // Written before VelmoraApp is made, so the launch-time check asks the local server.
    setup.settings->setValue(UpdateCheckerService::baseAddressKey, m_updateServer.baseAddress().toString());
    setup.deviceManagerDependencies = m_devices.dependencies();
    setup.urlOpener = std::make_unique<RecordingURLOpener>();
    setup.leftoverCopiesRoot = PrivateFolder::perUserTemporaryRoot();
    setup.stateRoot = PrivateFolder::perUserStateRoot();
    m_app = std::make_unique<VelmoraApp>(std::move(setup));
}

ApplicationScene::~ApplicationScene() = default;

bool ApplicationScene::open()
{
    m_window = m_app->launch();
    // The iPhone arrives after launch, so the wait below covers its discovery.
    m_devices.ios().attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    ContentSelection& selection = m_window->contentView().selection();
    // Each wait that gives up makes open() return false.
    if (!waitUntil([&] { return selection.selectedDevice().has_value(); }))
        return false;
    selection.setSelectedApp(AppInfo { notes, "Notes", true, false });
    // Null, and so a false result, when the detail view is not a file browser.
    m_browser = qobject_cast<FileBrowserView*>(m_window->contentView().detailView());
    if (!m_browser)
        return false;
    FileBrowserViewModel& pane = m_browser->viewModel();
    // The app's folder is listed first, then its Documents.
    if (!waitUntil([&] { return !pane.isLoading() && !pane.items().isEmpty(); }))
        return false;
    pane.navigateTo(QStringLiteral("/Documents"), true);
    return waitUntil(
        [&] { return pane.currentPath() == "/Documents" && !pane.isLoading() && !pane.items().isEmpty(); });
}

QWidget& ApplicationScene::window()
{
    return *m_window;
}

TransferViewModel& ApplicationScene::transfers()
{
    return m_window->contentView().transferViewModel();
}

void ApplicationScene::holdDownloadOf(const QString& relativePath)
{
    // The next FileRead of that file waits in the container until release().
    m_container->holdNext("FileRead", "/Documents/" + relativePath);
}

void ApplicationScene::closeBrowser()
{
    // Back to the iPhone's list of apps.
    m_window->contentView().selection().setSelectedApp(std::nullopt);
}
