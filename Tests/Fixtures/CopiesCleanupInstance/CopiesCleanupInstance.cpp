// One run of the application as far as its leftover copies go, in a process of its own: it cleans up at
// its start, makes a drag copy of its own, then waits and ends the way the application does, with
// std::_Exit and no destructor run.
//
//   copies-cleanup-instance <private folder> <copy name>
//
// Prints "removed: <folders removed, comma-separated>" and then "ready" once its copy
// VelmoraDrags/<copy name>/copy.txt is written; ends when its standard input gives a line or closes.
//
// For a run that starts while another one is still removing copies, the environment may set:
//   COPIES_CLEANUP_HOLD=<folder name>  when the removal of that folder is under way, print
//                                      "removing <folder name>" and go on only once standard input
//                                      gives a line;
//   COPIES_CLEANUP_WAIT_MS=<n>         wait at most n milliseconds for another run's removal;
//   COPIES_CLEANUP_COPY_FOLDER=<name>  write the copy into <name> rather than VelmoraDrags.

#include "Platform/LeftoverCopiesCleanup.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

LeftoverCopiesCleanup::Options optionsFromEnvironment()
{
    LeftoverCopiesCleanup::Options options = LeftoverCopiesCleanup::standardOptions();
    bool given = false;
    const int wait = qEnvironmentVariableIntValue("COPIES_CLEANUP_WAIT_MS", &given);
    if (given)
        options.removalWait = std::chrono::milliseconds(wait);
    const QString held = qEnvironmentVariable("COPIES_CLEANUP_HOLD");
    if (!held.isEmpty()) {
        options.removing = [held](const QString& folderName) {
            if (folderName != held)
                return;
            std::cout << "removing " << folderName.toStdString() << std::endl;
            std::string line;
            std::getline(std::cin, line);
        };
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: copies-cleanup-instance <private folder> <copy name>\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString copyName = QString::fromLocal8Bit(argv[2]);
    LeftoverCopiesCleanup cleanup(
        root, { "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" }, optionsFromEnvironment());
    const QStringList removed = cleanup.run();
    std::cout << "removed: " << removed.join(QLatin1Char(',')).toStdString() << std::endl;

    const QString copyFolderName = qEnvironmentVariable("COPIES_CLEANUP_COPY_FOLDER", "VelmoraDrags");
    const QString copyFolder = root + '/' + copyFolderName + '/' + copyName;
    QFile copy(copyFolder + "/copy.txt");
    if (!QDir().mkpath(copyFolder) || !copy.open(QIODevice::WriteOnly) || copy.write("copy") != 4) {
        std::cerr << "cannot write the copy\n";
        std::_Exit(1);
    }
    copy.close();
    std::cout << "ready" << std::endl;

    std::string line;
    std::getline(std::cin, line);
    std::fflush(nullptr);
    std::_Exit(0);
}
