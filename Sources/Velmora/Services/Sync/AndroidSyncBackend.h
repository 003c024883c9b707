#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Services/Sync/AndroidReplacingUpload.h"
#include "Services/Sync/RemoteLinkGuard.h"
#include "Services/Sync/SyncDeviceBackend.h"

#include <QList>
#include <QStringList>

class DeviceFileService;

// The device side of a sync pair on an Android phone, through the Android file service, which uses the
// adb tool in Turbo Mode and MTP otherwise. Device paths are the phone's own (/sdcard/Music/a.mp3).
//
// Holds a copy of the phone's record as the run found it; its protocol mode decides the route of every
// request. Keeps nothing open between calls. Made for one run: over MTP the phone confirms each folder the
// run reaches by its path once, for all of the run's requests (MTPWork).
//
// Where the file service is lenient, the backend is strict, because a sync acts on what it did not see:
// - a folder that cannot be read fails the scan (a partial listing by the tool included) instead of
//   looking empty, and the clean-up removes only folders that were just read as empty, in Turbo Mode
//   with rmdir, which refuses any other;
// - the last-moment looks at a file (before an upload, a replace or a deletion) and the finding of a
//   file to download look at that one path (DeviceFileService::lookAtItem()), never at the whole folder
//   again: a run of many files in one folder reads the folder once, in its scan; a deletion of a file
//   that is not there is an error;
// - symbolic links that the tool lists are neither scanned nor gone through (RemoteLinkGuard);
// - uploads go through AndroidReplacingUpload, downloads through the service's private folder beside
//   the target, so no copy cut short ever stands under a file's name.
class AndroidSyncBackend : public SyncDeviceBackend {
public:
    // The folders below which the backend never asks for a folder to be made.
    static const QStringList storageRoots;

    // service must outlive the backend; privateRoot: the per-user private folder for temporary copies,
    // empty for the usual one.
    explicit AndroidSyncBackend(DeviceInfo device, DeviceFileService& service, QString privateRoot = {});

    void useRunStop(std::stop_token stop) override;
    SyncFileMap scanDirectory(const QString& remoteRoot) override;
    QStringList scannedFolders() const override { return m_folders; }
    bool removeLeftoverTemporaries() override;
    bool areFilesMatching(
        const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize) override;
    // Only the adb tool reads a file's first bytes; MTP gives no sample.
    bool takesContentSamples() override;
    // The tool's listing ends a name at a line feed: a file whose name holds one could never be read
    // back, and its folder never again read whole.
    QString refusedName(const QString& relativePath) override;
    void downloadFile(const QString& remotePath, const QString& localPath, qint64 fileSize,
        const ByteProgress& progress) override;
    void uploadFile(
        const QString& localPath, const QString& remotePath, const ByteProgress& progress) override;
    // Looks at the destination as the scan's listing shows it; with the tool, also through the phone's
    // stat of it, to the second, before the push and just before the copy takes its name.
    void uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
        const std::optional<SyncFileEntry>& expected, const ByteProgress& progress) override;
    std::optional<SyncFileEntry> fileEntry(const QString& remotePath) override;
    bool setModifiedDate(const QString& remotePath, const QDateTime& date) override;
    void deleteRemoteFile(const QString& remotePath) override;
    void cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath) override;
    std::optional<SyncManifest> loadRemoteManifest(const QString& remoteRoot) override;
    void saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot) override;

    // Asks the service for each level of folder below the storage roots; failures are left to the
    // upload that follows. With the tool ("mkdir -p") every level is asked for; over MTP only the
    // levels that are missing (a look at the folder, then at each level), since a phone makes a second
    // folder of a name that exists.
    void ensureRemoteDirectory(const QString& path);

private:
    void upload(const SyncUploadSource& source, const QString& remotePath, const ByteProgress& progress,
        AndroidReplacingUpload::Target target, const std::function<void()>& beforeReplacing);
    // The adb tool's path when requests go through it (Turbo Mode and a tool found).
    std::optional<QString> toolPath() const;
    // The entries of a folder, read in full, links left out; throws when the folder cannot be read.
    QList<FileItem> listFolder(const QString& path);
    // What holds the name at path now, looked at by itself (DeviceFileService::lookAtItem()): nothing
    // when no item does or a folder on the way is not there; throws when the look fails.
    std::optional<FileItem> itemAt(const QString& path);
    // The item of a file, with its MTP object handle when looked at over MTP.
    FileItem locateFile(const QString& remotePath);
    bool removeEmptyFolder(const QString& path);
    // True when parent holds a folder named name.
    bool holdsFolder(const QString& parent, const QString& name);

    const DeviceInfo m_device;
    DeviceFileService& m_service;
    const QString m_privateRoot;
    // The run's calls on the phone: each of its folders is confirmed once for the whole run.
    const MTPWork m_work;
    // Ends a wait for the phone's turn (the run's pair removed).
    std::stop_token m_stop;
    AndroidReplacingUpload m_upload;
    RemoteLinkGuard m_links;
    QStringList m_leftovers; // met by the last scan
    QStringList m_folders; // entered by the last scan
    QString m_scannedRoot;
};
