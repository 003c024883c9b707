// SyncManager: the computer's side of a sync run.

#include "SyncManager.h"

#include "Platform/Background.h"
#include "Services/Sync/LocalFolderScanner.h"
#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Services/Sync/SyncManifestMerge.h"

SyncFileMap SyncManager::scanLocalDirectory(const QString& localFolder)
{
    return LocalFolderScanner::scan(localFolder);
}

QFuture<SyncManifest> SyncManager::loadManifest(
    const QString& localFolder, std::shared_ptr<SyncDeviceBackend> backend, const QString& remoteRoot)
{
    std::optional<SyncManifest> localCopy = LocalManifestFile(localFolder).read();
    return runInBackground(
        [localCopy = std::move(localCopy), backend = std::move(backend), remoteRoot] {
            return SyncManifestMerge::merge(localCopy, backend->loadRemoteManifest(remoteRoot));
        },
        TaskPriority::userInitiated);
}

std::optional<SyncFileEntry> SyncManager::getLocalFileEntry(const QString& localPath)
{
    return LocalFolderScanner::entryAt(localPath);
}
