#pragma once

#include "Platform/HiddenTemporaryName.h"

#include <QString>

// Where a download is written until it is whole: a private folder (mode 0700, a fresh hidden name, a
// HiddenTemporaryName) made inside a given local folder, so that it lies on the destination's file system
// and the finished file or folder goes into place by renaming. The destination is not touched before
// that, so a failed or cancelled download leaves no partial file and keeps what was there; whatever was
// not moved out is removed with the private folder when the object goes. The folder is recorded in the
// application's LocalTemporaryRecord while it is there, so that neither the end of the application nor a
// crash leaves it behind.
class PartialDownload {
public:
    static constexpr const char* folderPrefix = HiddenTemporaryName::prefix;

    // Throws VelmoraError::fileIOError "Cannot create a download folder in <folder>".
    explicit PartialDownload(const QString& folder);
    ~PartialDownload();
    PartialDownload(const PartialDownload&) = delete;
    PartialDownload& operator=(const PartialDownload&) = delete;

    // Where the file (or, after makeItemFolder(), the folder) is downloaded to; nothing is there at first.
    QString itemPath() const;
    // Throws VelmoraError::fileIOError when the folder cannot be made.
    void makeItemFolder() const;
    // True when the item is a regular file (not a link).
    bool hasFile() const;

    // Renames the downloaded item over destination: a file or link there is replaced, never written
    // through (a folder can only take the place of nothing or of an empty folder). A file that replaces a
    // file takes over its permission bits; under a new name it keeps those the umask gave. Throws
    // VelmoraError::fileIOError "Cannot move the download into place: <destination>
    // (<reason>)".
    void moveItemTo(const QString& destination) const;
    // Moves everything in the downloaded folder into destinationFolder: a file replaces a file or link of
    // its name (and its permission bits, as moveItemTo() does), a folder goes in whole where its name is
    // free and is merged into a folder of its name. A link at the destination is never followed. Throws
    // VelmoraError::fileIOError when an entry meets one of the other kind ("Cannot replace the folder <path>
    // with a file", "Cannot replace <path> with a folder") or cannot be moved; what was moved before stays.
    void mergeInto(const QString& destinationFolder) const;

private:
    QString m_folder;
};
