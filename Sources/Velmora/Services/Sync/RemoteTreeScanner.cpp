/*
 * Builds a map from relative path to size and UTC date by recursing through device folders with
 * the given listing function. scan() starts with an empty prefix, and scanFolder() extends the
 * prefix by each folder's name. Leftovers and entered folders are collected into the optional
 * lists along the way.
 */
#include "RemoteTreeScanner.h"

#include "Platform/HiddenTemporaryName.h"
#include "Services/Sync/SyncPath.h"

SyncFileMap RemoteTreeScanner::scan(
    const QString& root, const ListFolder& listFolder, QStringList* leftovers, QStringList* folders)
{
    SyncFileMap files;
    scanFolder(root, QString(), listFolder, files, leftovers, folders);
    return files;
}

QDateTime RemoteTreeScanner::undatedFileDate()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

void RemoteTreeScanner::scanFolder(const QString& folderPath, const QString& prefix,
    const ListFolder& listFolder, SyncFileMap& files, QStringList* leftovers, QStringList* folders)
{
    const QList<FileItem> items = listFolder(folderPath);
    for (const FileItem& item : items) {
        if (!SyncPath::takesPart(item.name)) {
            // Only skipped non-directory names that are hidden temporaries count as leftovers;
            // other skipped names, folders included, are dropped.
            if (leftovers && !item.isDirectory && HiddenTemporaryName::isOne(item.name))
                leftovers->append(item.path);
            continue;
        }
        const QString relativePath = SyncPath::relativeChild(prefix, item.name);
        if (item.isDirectory) {
            if (folders)
                folders->append(relativePath);
            // The child's device path comes from the listing itself, not from root plus relative
            // path, so the next listing gets what the device gave.
            scanFolder(item.path, relativePath, listFolder, files, leftovers, folders);
            continue;
        }
        files.insert(relativePath,
            SyncFileEntry { item.size, item.modifiedDate ? item.modifiedDate->toUTC() : undatedFileDate() });
    }
}
