#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

// The local scan of a sync pair: one entry per regular file below the pair's folder on this computer,
// keyed by relative path (names joined by "/", no leading "/"), with its size and modification date.
//
// Names beginning with "." take no part (the manifest, hidden files, hidden folders with everything
// below them, and the hidden temporary files of copies in progress). Symbolic links are never followed:
// a link, to a file or a folder, is left out, so nothing outside the pair's folder is ever read or
// written through one. FIFOs, sockets and device nodes are left out too. Names that are not valid UTF-8
// cannot be named again on either side and are left out with a logged warning.
//
// Every folder is opened relative to the one that holds it and refused when it is a link, so a folder
// replaced by a link during the scan is not followed either. One status read per entry.
//
// Synchronous and free of shared state: callable from any thread.
class LocalFolderScanner {
public:
    // Throws VelmoraError::fileIOError "Cannot read the folder <path>: <reason>" when the pair's folder
    // or any folder below it cannot be opened or read, or an entry's status cannot be read: a partial
    // map would make the files left out look deleted. folders, when given, receives the relative path of
    // every folder entered, also of those that hold no file the scan gives (empty, or holding only hidden
    // names).
    // temporaries, when given, receives the path of every entry below folder named as a hidden temporary
    // (HiddenTemporaryName), file or folder, which the scan leaves out like any hidden name.
    static SyncFileMap scan(
        const QString& folder, QStringList* folders = nullptr, QStringList* temporaries = nullptr);

    // The size and modification date of one regular file, read afresh; nothing when it is missing, is
    // not a regular file (a link is not followed) or cannot be read.
    static std::optional<SyncFileEntry> entryAt(const QString& path);
    // The same for a file open at descriptor; nothing when it is not a regular file or cannot be read.
    static std::optional<SyncFileEntry> entryOfOpenFile(int descriptor);
};
