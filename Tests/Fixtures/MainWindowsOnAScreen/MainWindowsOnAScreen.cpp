// The application's main windows, opened as the application opens them, on the screen the platform gives
// (the tests give an offscreen screen of their own size and scale, or an X display of their own under a
// window manager). It opens the first window as the application starts and, on the line "new window" on
// its standard input, another one from the first window's New Window command; "quit" ends it. Once the
// application's own work on a window that has just opened has run and reached the window system, it
// prints a line for it:
//
//     shown <window id> available <x> <y> <width> <height> frame <x> <y> <width> <height>
//
// with the window system's id of the window, its screen's available area and the window with its frame
// as the application sees them. It asks nothing of a device or the network beyond this machine.

#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/XRequests.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "Views/Shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

namespace {

QString textOf(const QRect& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Waits until what the application did to the window as it opened has reached the window system: on X, a
// round trip on the application's connection, after which the server has received its requests.
bool report(MainWindow& window)
{
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // What the opening queued for the window has run once the events posted until now are handled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The offscreen platform answers to the X interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        XRequests::roundTrip(connection);
    const QString line
        = QStringLiteral("shown %1 available %2 frame %3")
              .arg(window.winId())
              .arg(textOf(window.screen()->availableGeometry()), textOf(window.frameGeometry()));
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return true;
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

    MainWindow* first = velmora.launch();
    if (!report(*first))
        return 1;

    // The commands, a line each.
    int status = 0;
    const auto carryOut = [&](const QByteArray& command) {
        if (command == "quit") {
            QCoreApplication::exit(status);
            return;
        }
        if (command != "new window") {
            std::fprintf(stderr, "unknown command: %s\n", command.constData());
            return;
        }
        auto* newWindow = first->findChild<QAction*>(QStringLiteral("newWindowAction"));
        const qsizetype before = velmora.mainWindows().size();
        if (newWindow)
            newWindow->trigger();
        if (velmora.mainWindows().size() == before || !report(*velmora.mainWindows().constLast()))
            status = 1;
    };
    QByteArray input;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &application, [&] {
        char bytes[256];
        const ssize_t read = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (read <= 0) {
            commands.setEnabled(false);
            QCoreApplication::exit(status);
            return;
        }
        input.append(bytes, read);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QByteArray command = input.left(end);
            input.remove(0, end + 1);
            carryOut(command);
        }
    });
    return QApplication::exec();
}
