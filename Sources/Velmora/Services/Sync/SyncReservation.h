#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QDateTime>

// The empty file with which a download holds a name of the pair's folder until the whole file takes its
// place, on a file system that neither renames without replacing nor makes hard links
// (SyncDownloadTarget). It is dated at a fixed moment long past, so that, as the oldest of copies, it
// loses to the phone's file, and so that planning knows it for what it is without its record
// (SyncTemporaryRecord), which a power cut may lose and which no longer matches once the file system was
// mounted again (new inode numbers) or the pair's folder moved: a regular file of 0 bytes with that
// date, where the pair's last run left the path with another version that the device still holds
// (SyncPlanner). A user's own empty file of that date is no such file anywhere else; a file the user
// writes into, or saves in its place, is the user's.
class SyncReservation {
public:
    // 2 January 1980 00:00:00 UTC: to the second, within what every file system keeps (FAT begins with
    // 1980, and keeps even seconds).
    static QDateTime date();
    // Gives the empty file just made for the name, through its descriptor, the date; false when the file
    // system does not take it (the file is then known only by its record).
    static bool mark(int descriptor);
    // A scan's entry has the size and date of such a file.
    static bool looksLike(const SyncFileEntry& entry);
};
