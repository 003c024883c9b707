#pragma once

#include <QDateTime>
#include <QString>

// The modification date of a file of the pair's folder on this computer.
class LocalModificationDate {
public:
    // Gives the file the date, to the millisecond; false when the file system refuses. Never throws.
    static bool set(const QString& localPath, const QDateTime& date);
};
