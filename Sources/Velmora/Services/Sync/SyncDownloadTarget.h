#pragma once

#include <QString>

#include <functional>

// Where a sync run downloads a file: a hidden temporary file beside the destination, which takes the
// destination's name only once the run has found the destination still as planning saw it. A save
// made on the computer while the download ran therefore stays; the temporary file goes unless placed.
class SyncDownloadTarget {
public:
    // The file system's steps that take a name only while it is free, in one step each: each returns 0,
    // or -1 with errno set. A file system that lacks one refuses it (EINVAL for the rename on NFS and
    // many FUSE file systems, EPERM or EOPNOTSUPP for hard links on FAT and many shares).
    struct NoReplaceSteps {
        std::function<int(const char* from, const char* to)> rename; // renameat2 with RENAME_NOREPLACE
        std::function<int(const char* from, const char* to)> link;
    };
    static NoReplaceSteps systemSteps();

    explicit SyncDownloadTarget(QString destination, NoReplaceSteps steps = systemSteps());
    ~SyncDownloadTarget();
    SyncDownloadTarget(const SyncDownloadTarget&) = delete;
    SyncDownloadTarget& operator=(const SyncDownloadTarget&) = delete;

    // Where the backend downloads to; nothing is there at first.
    const QString& temporaryPath() const { return m_temporaryPath; }
    // Renames the download over the destination. Without replacing, only while nothing has that name:
    // false when something took it meanwhile (the download is then dropped). Throws
    // VelmoraError::fileIOError when the rename fails otherwise.
    bool place(bool replacing);

private:
    // Without a rename that keeps what has the name: a hard link to the download, which a taken name
    // refuses; without hard links, the destination made anew, only while free, and the bytes copied in.
    bool placeByLinkOrCopy(const QByteArray& from, const QByteArray& to);
    bool copyIntoNewFile(const QByteArray& from, const QByteArray& to);

    QString m_destination;
    QString m_temporaryPath;
    NoReplaceSteps m_steps;
    bool m_placed = false;
};
