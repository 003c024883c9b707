// SyncManager: the computer's side of a sync run.

#include "SyncManager.h"

#include "Bridge/VelmoraError.h"
#include "Platform/Background.h"
#include "Services/Sync/EmptyFolderCleanup.h"
#include "Services/Sync/LocalFolderScanner.h"
#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Services/Sync/SyncManifestMerge.h"

#include <QDir>
#include <QFileInfo>

SyncFileMap SyncManager::scanLocalDirectory(const QString& localFolder)
{
    return LocalFolderScanner::scan(localFolder);
}

QFuture<SyncManifest> SyncManager::loadManifest(
    const QString& localFolder, std::shared_ptr<SyncDeviceBackend> backend, const QString& remoteRoot)
{
    // The computer's copy is read here, on the calling thread, before the task starts; only the
    // device's copy is loaded in the background.
    std::optional<SyncManifest> localCopy = LocalManifestFile(localFolder).read();
    // The backend is moved into the task, so it stays alive until the device read has finished.
    return runInBackground(
        [localCopy = std::move(localCopy), backend = std::move(backend), remoteRoot] {
            // The device read blocks, so it runs on the background thread; either copy may be
            // absent, and merge handles a missing one.
            return SyncManifestMerge::merge(localCopy, backend->loadRemoteManifest(remoteRoot));
        },
        TaskPriority::userInitiated);
}

std::optional<SyncFileEntry> SyncManager::getLocalFileEntry(const QString& localPath)
{
    return LocalFolderScanner::entryAt(localPath);
}

void SyncManager::cleanupEmptyLocalDirectories(const QString& folder, const QString& rootPath)
{
    // Both paths go through cleanPath so that they are written alike: "/a/b/" and "/a/./b" both
    // become "/a/b".
    EmptyFolderCleanup::run(
        QDir::cleanPath(folder), QDir::cleanPath(rootPath),
        [](const QString& path) {
            const QFileInfo info(path);
            // A link is refused even when it points at a folder, so its target is never listed as
            // if it lay inside this tree.
            if (info.isSymLink() || !info.isDir())
                throw VelmoraError::fileIOError(QStringLiteral("Not a folder: %1").arg(path));
            const QDir directory(path);
            if (!directory.isReadable())
                throw VelmoraError::fileIOError(QStringLiteral("Cannot read the folder %1").arg(path));
            QList<FileItem> entries;
            // Hidden and system entries are listed too, so a folder that holds only hidden files
            // never counts as empty; "." and ".." are left out.
            for (const QString& name :
                directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                entries.append(FileItem { name, directory.filePath(name) });
            return entries;
        },
        // rmdir removes only an empty folder, whatever arrived since the listing.
        [](const QString& path) { return QDir().rmdir(path); });
}
