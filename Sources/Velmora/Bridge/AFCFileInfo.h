#pragma once

#include <QDateTime>

#include <optional>

// The attributes of one container path as AFC's GetFileInfo answers them: a NULL-terminated list of
// key and value strings ("st_ifmt", "S_IFDIR", "st_size", "1024", "st_mtime", <nanoseconds>, ...).
struct AFCFileInfo {
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<QDateTime> modifiedDate; // UTC
    bool isSymbolicLink = false; // "S_IFLNK"

    // Reads the pairs up to the first missing key or value; a later duplicate key wins. Only "S_IFDIR"
    // makes a folder (links count as files, marked as links); a size that is not a signed decimal number
    // gives 0, a modification time that is not an unsigned decimal number of nanoseconds sets no date. A null
    // list gives the defaults: a file of size 0 without a date.
    static AFCFileInfo fromList(const char* const* list);

    bool operator==(const AFCFileInfo&) const = default;
};
