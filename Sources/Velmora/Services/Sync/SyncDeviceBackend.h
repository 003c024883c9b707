#pragma once

#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncManifest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class SyncTemporaryRecord;
class SyncUploadSource;

// The device side of one sync run: everything a run does on the device goes through one backend, made
// when the run has found the pair's device and dropped when the run ends. The run does not know which
// platform it holds.
//
// Every operation blocks its caller and must not run on the GUI thread; the run awaits one call before
// it makes the next, and no operation leaves work running behind it. Device paths use "/" between
// names. Relative paths (the keys of a scan) are the names below the scanned root joined by "/", with
// no leading or trailing "/", built the same way as the local scan's keys.
//
// Names that begin with "." take no part in a sync on the device side: the manifest ".velmora.sync",
// hidden files and everything below hidden folders, and the hidden temporary files that copies are
// written to before they are renamed over their target. So a copy cut short never passes for a file.
class SyncDeviceBackend {
public:
    // (bytes of this file done so far, bytes of this file in total)
    using ByteProgress = std::function<void(qint64, qint64)>;

    virtual ~SyncDeviceBackend() = default;

    // The folder that a listing of remoteRoot really shows: remoteRoot, unless the device lists another
    // folder in its place. Every other call of a run names paths below the folder this gives.
    virtual QString listedRoot(const QString& remoteRoot) { return remoteRoot; }
    // One entry per file below remoteRoot (folders have none): listed size and modification date, or
    // 1 January 1970 UTC when the listing gives no date. Throws the error of the first folder that
    // cannot be read, anywhere in the tree; a partial map is never returned. Symbolic links are not
    // followed.
    virtual SyncFileMap scanDirectory(const QString& remoteRoot) = 0;
    // Every folder that the last scanDirectory() entered, by relative path: also those that hold no file
    // it gives (empty, or holding only hidden names), which a file of the same name on the computer
    // could otherwise not be told from a free name. Hidden folders and links are not among them.
    virtual QStringList scannedFolders() const { return {}; }
    // Deletes the hidden temporary files of copies cut short (a phone detached midway, the application
    // ended) that the last scan met below its root and the temporary record holds; nothing else is
    // touched, and nothing without a record. A recorded file that a placing renamed aside gets its name
    // back where that name holds nothing. Never throws: failures are logged. True when a file got its
    // name back, so that the scan no longer shows the folder as it is.
    virtual bool removeLeftoverTemporaries() = 0;
    // Where the run's uploads note their hidden temporaries before they start (SyncTemporaryRecord).
    virtual void useTemporaryRecord(std::shared_ptr<SyncTemporaryRecord> record)
    {
        m_temporaries = std::move(record);
    }
    // The run's stop, requested when its pair is removed: a call then waiting for the device (its turn on
    // an Android phone) ends the wait at once with OperationCancelled and sends the device nothing, as
    // does every later call; what a call began on the device it still finishes or takes back. A device
    // whose calls never wait for others ignores it.
    virtual void useRunStop(std::stop_token stop) { Q_UNUSED(stop); }
    // True when the two files count as the same content: equal sizes, and both empty or the first 4096
    // bytes of each equal. Never throws: whatever cannot be read gives false.
    virtual bool areFilesMatching(
        const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize)
        = 0;
    // False when the device cannot give the sample that areFilesMatching() compares (it then finds
    // every pair of copies differing).
    virtual bool takesContentSamples() { return true; }
    // Why a computer file of this relative path cannot be copied to the device over the backend's
    // connection ("adb cannot list a name that holds a line break"); empty when it can.
    virtual QString refusedName(const QString& relativePath)
    {
        Q_UNUSED(relativePath);
        return {};
    }
    // Copies the device file to localPath (created or replaced; its folder made when missing). The
    // bytes arrive under a hidden temporary name beside localPath that replaces it only once whole.
    virtual void downloadFile(
        const QString& remotePath, const QString& localPath, qint64 fileSize, const ByteProgress& progress)
        = 0;
    // Copies the local file to remotePath (created or replaced). The bytes arrive under a hidden
    // temporary name in remotePath's folder that replaces it only once whole. A link at localPath is
    // never followed: only a regular file is copied (VelmoraError::fileIOError otherwise).
    virtual void uploadFile(const QString& localPath, const QString& remotePath, const ByteProgress& progress)
        = 0;
    // As uploadFile(), from the open source (the file itself, not what its name leads to now), but the
    // copy takes remotePath's name only while the destination is still `expected` (its size and date as
    // a scan lists them; nothing there when absent), looked at just before that last step. Otherwise
    // the copy's temporary file is removed and SyncDestinationChanged is thrown: what the device's own
    // user saved there meanwhile stays. A look that gets no answer, or an error for one, decides
    // nothing: the temporary file is removed and the look's error thrown.
    virtual void uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
        const std::optional<SyncFileEntry>& expected, const ByteProgress& progress);
    // The file at remotePath as a scan would list it (size, and date or 1 January 1970 UTC); nothing when
    // the device shows no file of that name (a folder or a link included; a folder on the way missing).
    // Throws when the device does not answer the look, or answers it with an error: that is never
    // taken for "nothing there".
    virtual std::optional<SyncFileEntry> fileEntry(const QString& remotePath) = 0;
    // Gives the device file the modification date, where the device lets anyone set it; false when it
    // does not (the file keeps whatever date the device gave it). Never throws.
    virtual bool setModifiedDate(const QString& remotePath, const QDateTime& date) = 0;
    // Throws when the file cannot be deleted, also when it cannot be found.
    virtual void deleteRemoteFile(const QString& remotePath) = 0;
    // Removes path and then each folder above it that is left empty, up to but never including
    // rootPath; stops at the first folder that is not empty or cannot be read. Only empty folders are
    // ever removed. Never throws.
    virtual void cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath) = 0;
    // The device copy of the manifest in remoteRoot; nothing when it is missing or cannot be read.
    virtual std::optional<SyncManifest> loadRemoteManifest(const QString& remoteRoot) = 0;
    // Replaces the device copy of the manifest in remoteRoot. Throws when the device does not take it
    // (the copy there stays as it was); a manifest that cannot be prepared on this computer is logged.
    virtual void saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot) = 0;

protected:
    std::shared_ptr<SyncTemporaryRecord> m_temporaries; // none: nothing is noted or removed
};
