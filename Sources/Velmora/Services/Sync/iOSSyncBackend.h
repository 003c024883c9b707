#pragma once

#include "Models/Files/FileItem.h"
#include "Services/Sync/RemoteLinkGuard.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Bridge/AFCFileInfo.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class AFCClient;

// The device side of a sync pair in an iOS app container, through the run's AFC client. Every device
// path is a path inside the container, "/" being the container's root.
//
// Holds the only lasting reference to the client: when the run drops the backend, the client goes and
// its connection closes. Keeps no other state than the links its listings met (RemoteLinkGuard): they
// are left out of the scan and no copy, deletion or clean-up goes through one. Every AFC step runs on
// the client's own queue.
class iOSSyncBackend : public SyncDeviceBackend {
public:
    // privateRoot: the per-user private folder for the manifest's passage; empty for the usual one.
    explicit iOSSyncBackend(std::shared_ptr<AFCClient> afc, QString privateRoot = {});

    // A container that refuses to list its root shows its documents folder instead.
    QString listedRoot(const QString& remoteRoot) override;
    SyncFileMap scanDirectory(const QString& remoteRoot) override;
    QStringList scannedFolders() const override { return m_folders; }
    bool removeLeftoverTemporaries() override;
    bool areFilesMatching(
        const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize) override;
    void downloadFile(const QString& remotePath, const QString& localPath, qint64 fileSize,
        const ByteProgress& progress) override;
    void uploadFile(
        const QString& localPath, const QString& remotePath, const ByteProgress& progress) override;
    void uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
        const std::optional<SyncFileEntry>& expected, const ByteProgress& progress) override;
    std::optional<SyncFileEntry> fileEntry(const QString& remotePath) override;
    bool setModifiedDate(const QString& remotePath, const QDateTime& date) override;
    void deleteRemoteFile(const QString& remotePath) override;
    void cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath) override;
    std::optional<SyncManifest> loadRemoteManifest(const QString& remoteRoot) override;
    void saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot) override;

private:
    // Asks for the folder that is to hold remotePath.
    void prepareUpload(const QString& remotePath);
    // The entry a scan would give the item; a folder or link gives one no file has.
    static std::optional<SyncFileEntry> entryOf(const std::optional<AFCFileInfo>& info);
    // The entries of a folder without its links, which are noted.
    QList<FileItem> listFolder(const QString& path);
    // The client's upload from the open source, its temporary file noted in the record until the upload
    // has ended well; beforeReplacing as AFCClient::uploadFile takes it.
    void upload(const SyncUploadSource& source, const QString& remotePath, const ByteProgress& progress,
        const std::function<void(const std::optional<AFCFileInfo>&)>& beforeReplacing = {});

    const std::shared_ptr<AFCClient> m_afc;
    const QString m_privateRoot;
    RemoteLinkGuard m_links;
    QStringList m_leftovers; // met by the last scan
    QStringList m_folders; // entered by the last scan
    QString m_scannedRoot;
};
