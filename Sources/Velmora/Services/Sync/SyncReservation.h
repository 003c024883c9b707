#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QDateTime>
#include <QString>

// The empty file with which a download holds a name of the pair's folder until the whole file takes its
// place, on a file system that neither renames without replacing nor makes hard links
// (SyncDownloadTarget). It is dated at a fixed moment long past, so that it is known for what it is
// without its record (SyncTemporaryRecord), which a power cut may lose and which no longer matches once
// the file system was mounted again (new inode numbers) or the pair's folder moved: a regular file of 0
// bytes with that date. As the oldest of copies it loses to the phone's file besides. A file the user
// writes into, or saves in its place, is the user's.
class SyncReservation {
public:
    // 2 January 1980 00:00:00 UTC: to the second, within what every file system keeps (FAT begins with
    // 1980, and keeps even seconds).
    static QDateTime date();
    // Gives the empty file just made for the name, through its descriptor, the date; false when the file
    // system does not take it (the file is then known only by its record).
    static bool mark(int descriptor);
    // A scan's entry of such a file.
    static bool looksLike(const SyncFileEntry& entry);
    // Removes the file at path when it is one, looked at just before; true when it was removed.
    static bool removeIfUntouched(const QString& path);
    // Removes the files of scan (a local scan of the pair's folder root) that are such files and still
    // are: names that downloads of runs cut short held. True when any was removed.
    static bool removeLeftIn(const QString& root, const SyncFileMap& scan);
};
