// The application's first window, opened as the application opens it, on the screen the platform gives
// (the tests give an offscreen screen of their own size and scale). Once the launch's own work on the
// window has run, it prints, a line each:
//
//     available <x> <y> <width> <height>      the screen's available area
//     frame <x> <y> <width> <height>          the window with its frame
//
// and ends. It asks nothing of a device or the network beyond this machine.

#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "Views/Shell/MainWindow.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void print(const char* what, const QRect& rect)
{
    std::printf("%s %d %d %d %d\n", what, rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The settings stores opened by name (the shared language manager's) and the state folder are the
    // run's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));

    // The launch's update check is told this version is the newest.
    LocalHTTPServer updateServer;
    updateServer.answer(200,
        QByteArray(R"({"version": ")") + QCoreApplication::applicationVersion().toUtf8()
            + R"(", "release_notes": "This version."})");

    VelmoraApp::Setup setup;
    setup.settings
        = std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    setup.settings->setValue(UpdateCheckerService::baseAddressKey, updateServer.baseAddress().toString());
    setup.deviceManagerDependencies.scanner = std::make_shared<DeviceScanner>(
        std::make_shared<FedUSBDeviceSource>(), [](const QString&) { return false; });
    setup.deviceManagerDependencies.listRefreshInterval = std::chrono::hours(1);
    setup.deviceManagerDependencies.storageRefreshInterval = std::chrono::hours(1);
    setup.urlOpener = std::make_unique<RecordingURLOpener>();
    setup.stateRoot = folder.filePath(QStringLiteral("state"));
    setup.exit = [](int) {};
    VelmoraApp velmora(std::move(setup));

    MainWindow* window = velmora.launch();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    // What the launch queued for the window has run once the events posted until now are handled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    print("available", window->screen()->availableGeometry());
    print("frame", window->frameGeometry());
    std::fflush(stdout);
    return 0;
}
