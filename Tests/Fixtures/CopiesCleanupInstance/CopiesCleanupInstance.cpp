// One run of the application as far as its leftover copies go, in a process of its own: it cleans up at
// its start, makes a drag copy of its own, then waits and ends the way the application does, with
// std::_Exit and no destructor run.
//
//   copies-cleanup-instance <private folder> <copy name>
//
// Prints "removed: <folders removed, comma-separated>" and then "ready" once its copy
// VelmoraDrags/<copy name>/copy.txt is written; ends when its standard input gives a line or closes.

#include "Platform/LeftoverCopiesCleanup.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: copies-cleanup-instance <private folder> <copy name>\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString copyName = QString::fromLocal8Bit(argv[2]);
    LeftoverCopiesCleanup cleanup(root, { "VelmoraDrags", "VelmoraCache", "VelmoraAndroidStaging" });
    const QStringList removed = cleanup.run();
    std::cout << "removed: " << removed.join(QLatin1Char(',')).toStdString() << std::endl;

    const QString copyFolder = root + "/VelmoraDrags/" + copyName;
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
