#include "RemoteTreeScanner.h"

#include "Services/Sync/SyncPath.h"

SyncFileMap RemoteTreeScanner::scan(const QString& root, const ListFolder& listFolder)
{
    SyncFileMap files;
    scanFolder(root, QString(), listFolder, files);
    return files;
}

QDateTime RemoteTreeScanner::undatedFileDate()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

void RemoteTreeScanner::scanFolder(
    const QString& folderPath, const QString& prefix, const ListFolder& listFolder, SyncFileMap& files)
{
    const QList<FileItem> items = listFolder(folderPath);
    for (const FileItem& item : items) {
        if (!SyncPath::takesPart(item.name))
            continue;
        const QString relativePath = SyncPath::relativeChild(prefix, item.name);
        if (item.isDirectory) {
            scanFolder(item.path, relativePath, listFolder, files);
            continue;
        }
        files.insert(relativePath,
            SyncFileEntry { item.size, item.modifiedDate ? item.modifiedDate->toUTC() : undatedFileDate() });
    }
}
