// A browser window that entries are dragged out of onto another program, in a process of its own on a
// real X display, for the tests of drags to other programs: the receiver is a program of its own, and
// the pointer is moved by the X server's test extension, as a mouse moves it.
//
//   drag-out-source --peer ios|adb|mtp --content <folder> [--select <name>,...] [--hold <name>]
//   drag-out-source --application --content <folder> --settings <file> [--select ...] [--hold ...]
//
// --peer: one browser pane over that played phone, whose folder holds a copy of the content folder.
// --application: the application itself over the simulated iPhone, its window showing the app Notes at
// /Documents with a copy of the content folder; it ends as the application does when it quits.
// --select: the entries selected before the drag; --hold: the phone holds the download of that file once
// it has begun, until standard input says "release".
//
// What it prints is SourceReport's. Standard input takes "release", "close-pane" (the browser pane goes)
// and "quit" (or its end), which ends the process with status 0; it ends with status 1 when it could not
// show the folder.

#include "ApplicationScene.h"
#include "BuildVersion.h"
#include "PaneScene.h"
#include "SourceReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::optional<SyncRunTesting::Peer> peerNamed(const QString& name)
{
    if (name == QLatin1String("ios"))
        return SyncRunTesting::Peer::iOS;
    if (name == QLatin1String("adb"))
        return SyncRunTesting::Peer::adb;
    if (name == QLatin1String("mtp"))
        return SyncRunTesting::Peer::mtp;
    return std::nullopt;
}

[[noreturn]] void end(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// Runs each line of standard input.
void takeCommands(SourceScene& scene)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, qApp, [&scene, input] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (read <= 0)
            end(0);
        input->setEnabled(true);
        for (const QByteArray& command : QByteArray(buffer, read).split('\n')) {
            if (command == "release")
                scene.release();
            else if (command == "close-pane")
                scene.closeBrowser();
            else if (command == "quit")
                end(0);
            else if (!command.isEmpty())
                SourceReport::line("error unknown command " + QString::fromUtf8(command));
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildVersion::text));
    QCommandLineParser options;
    options.addOptions({ { "peer", "The played phone.", "peer" }, { "application", "The whole application." },
        { "content", "The folder the phone holds a copy of.", "folder" },
        { "settings", "The application's settings file.", "file" },
        { "select", "The entries selected first.", "names" },
        { "hold", "The file whose download the phone holds.", "name" } });
    options.process(application);

    std::unique_ptr<SourceScene> scene;
    const QString content = options.value("content");
    if (options.isSet("application")) {
        auto whole = std::make_unique<ApplicationScene>(content, options.value("settings"));
        if (!whole->open()) {
            SourceReport::line(QStringLiteral("error the application did not show the folder"));
            end(1);
        }
        scene = std::move(whole);
    } else {
        const std::optional<SyncRunTesting::Peer> peer = peerNamed(options.value("peer"));
        if (!peer) {
            SourceReport::line(QStringLiteral("error no such peer"));
            end(2);
        }
        auto pane = std::make_unique<PaneScene>(*peer, content);
        // Where the test's receiver is not.
        pane->window().setGeometry(0, 0, 900, 700);
        pane->window().show();
        scene = std::move(pane);
    }
    FileBrowserView& browser = scene->browser();
    if (!QTest::qWaitForWindowExposed(&scene->window(), int(EventWait::backstop.count())) || !waitUntil([&] {
            return browser.currentContentName() == QLatin1String("fileTableView")
                && !browser.viewModel().isLoading() && browser.listModel().rowCount() > 0;
        })) {
        SourceReport::line(QStringLiteral("error the folder was not listed"));
        end(1);
    }
    if (options.isSet("select")) {
        QSet<QString> selected;
        for (const QString& name : options.value("select").split(QLatin1Char(','))) {
            for (const FileItem& item : browser.viewModel().items()) {
                if (item.name == name)
                    selected.insert(item.id());
            }
        }
        browser.viewModel().setSelectedItems(selected);
    }
    if (options.isSet("hold"))
        scene->holdDownloadOf(options.value("hold"));

    SourceReport report(*scene);
    takeCommands(*scene);
    report.tellReady();
    // As the application's main() ends: at once, whatever still runs.
    end(QApplication::exec());
}
