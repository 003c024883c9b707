#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QString>

#include <optional>

// A computer file opened for an upload: the copy reads this open file, not its name. It is opened
// without following a link at its place and only as a regular file, so a name that was replaced by a
// link to a file outside the pair (as dotfile managers do) never leads an upload there, and whatever
// the name leads to once the file is open does not change what is sent.
class SyncUploadSource {
public:
    // Opens path for reading. Nothing when path holds no regular file any more (gone, a link, a folder,
    // a FIFO); throws VelmoraError::fileIOError "Cannot open local file for reading: <path> (<reason>)"
    // when a file is there and cannot be read.
    static std::optional<SyncUploadSource> open(const QString& path);
    // As open(), and nothing there throws VelmoraError::fileIOError "Not a file to upload: <path>" too.
    static SyncUploadSource require(const QString& path);

    SyncUploadSource(SyncUploadSource&& other) noexcept;
    SyncUploadSource& operator=(SyncUploadSource&& other) noexcept;
    SyncUploadSource(const SyncUploadSource&) = delete;
    SyncUploadSource& operator=(const SyncUploadSource&) = delete;
    ~SyncUploadSource();

    // The name the file was opened by, for texts and for what lies beside it.
    const QString& path() const { return m_path; }
    // Open for reading; a reader starts at offset 0 itself (pread, or a seek).
    int descriptor() const { return m_descriptor; }
    // The size and modification date the file had when it was opened, as a scan gives them.
    const SyncFileEntry& entry() const { return m_entry; }

private:
    SyncUploadSource(QString path, int descriptor, SyncFileEntry entry);

    QString m_path;
    int m_descriptor = -1;
    SyncFileEntry m_entry;
};
