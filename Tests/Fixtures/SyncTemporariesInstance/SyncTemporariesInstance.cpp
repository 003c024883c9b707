// One sync run of the application as far as its record of temporaries goes, in a process of its own:
// after its first scan (which met nothing) it draws names for its uploads, then waits and ends the way
// a killed application does, with std::_Exit and no destructor run.
//
//   sync-temporaries-instance <private folder> <state folder> <settings file> <pair key> <device folder>
//       <count>
//
// Prints each name it was given on a line of its own, then "ready"; ends when its standard input gives a
// line or closes.

#include "Services/Sync/SyncTemporaryRecord.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr << "usage: sync-temporaries-instance <private folder> <state folder> <settings file> "
                     "<pair key> <device folder> <count>\n";
        return 2;
    }
    auto* record = new SyncTemporaryRecord(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
        QString::fromLocal8Bit(argv[3]), QSettings::IniFormat, QString::fromLocal8Bit(argv[4]));
    record->removeLeftBehind(QString::fromLocal8Bit(argv[5]), {}, [](const QString&) {});
    const int count = std::atoi(argv[6]);
    for (int index = 0; index < count; ++index)
        std::cout << record->newName().toStdString() << '\n';
    std::cout << "ready" << std::endl;

    std::string line;
    std::getline(std::cin, line);
    std::fflush(nullptr);
    std::_Exit(0);
}
