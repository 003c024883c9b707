#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

class SyncTemporaryRecord;

// Where a sync run downloads a file: a hidden folder of its own beside the destination, which holds
// the download and whatever the backend writes on the way, and whose file takes the destination's name
// only once the run has found the destination still as planning saw it. A save made on the computer
// while the download ran therefore stays; the folder goes unless its file was placed.
//
// With a record, the folder's name is one the record gave, so that what a run that was killed leaves
// behind is removed by the pair's next run.
class SyncDownloadTarget {
public:
    // The file system's steps for placing a download, each returning as the system call does (-1 with
    // errno set on failure). A file system that lacks one refuses it (EINVAL for the rename on NFS and
    // many FUSE file systems, EPERM or EOPNOTSUPP for hard links on FAT and many shares). A step left
    // empty is the system's own.
    struct NoReplaceSteps {
        std::function<int(const char* from, const char* to)> rename; // renameat2 with RENAME_NOREPLACE
        std::function<int(const char* from, const char* to)> link;
        // open(2) of a new file only while nothing has the name (O_CREAT | O_EXCL): a descriptor.
        std::function<int(const char* path)> createNew;
        // rename(2), which replaces what has the name.
        std::function<int(const char* from, const char* to)> replace;
        // chmod(2), which gives the download the permission bits of the file it replaces.
        std::function<int(const char* path, mode_t mode)> changeMode;
    };
    static NoReplaceSteps systemSteps();

    // Makes the hidden folder (and the destination's folder, when missing, as
    // SyncLocalPath::ensureParentFolder() does); throws VelmoraError::fileIOError "Cannot create a
    // download folder in <folder>" when the hidden folder cannot be made.
    // record, when given, names the folder and notes a name reserved by placing.
    explicit SyncDownloadTarget(
        QString destination, NoReplaceSteps steps = systemSteps(), SyncTemporaryRecord* record = nullptr);
    ~SyncDownloadTarget();
    SyncDownloadTarget(const SyncDownloadTarget&) = delete;
    SyncDownloadTarget& operator=(const SyncDownloadTarget&) = delete;

    // Where the backend downloads to; nothing is there at first.
    const QString& temporaryPath() const { return m_temporaryPath; }
    // Renames the download over the destination. Without replacing, only while nothing has that name:
    // false when something took it meanwhile (the download is then dropped). Replacing, the download
    // first takes the permission bits of the file it replaces (ReplacedPermissions), so that it is never
    // readable by more users than that file was; a file under a new name keeps those the umask gave.
    // Throws VelmoraError::fileIOError when the bits cannot be given (the destination then stays as it
    // was) or the rename fails otherwise.
    bool place(bool replacing);

private:
    // Without a rename that keeps what has the name: a hard link to the download, which a taken name
    // refuses; without hard links, the name reserved with an empty file (SyncReservation) and the download
    // renamed over it.
    bool placeByLinkOrReservation(const QByteArray& from, const QByteArray& to);
    bool placeOverReservation(const QByteArray& from, const QByteArray& to);

    QString m_destination;
    QString m_folder;
    QString m_temporaryPath;
    NoReplaceSteps m_steps;
    SyncTemporaryRecord* m_record;
    bool m_placed = false;
};
