#pragma once

#include "Models/Files/FileItem.h"
#include "Models/Sync/SyncFileEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The device scan that both backends share: a depth-first walk that lists each folder once, strictly
// one listing after another, and enters folders in listing order.
class RemoteTreeScanner {
public:
    // The entries of one device folder, with paths usable for the next listing. Throws when the folder
    // cannot be read; symbolic links are left out (they are never followed).
    using ListFolder = std::function<QList<FileItem>(const QString& folderPath)>;

    // One entry per file below root, keyed by relative path; names that take no part in a sync are
    // skipped, and hidden folders are not entered. What listFolder throws ends the scan.
    // leftovers, when given, receives the device paths of the hidden temporary files of copies cut
    // short (HiddenTemporaryName) met in the folders walked; folders, the relative path of every folder
    // entered, also of those that hold no file the scan gives (empty, or holding only hidden names).
    static SyncFileMap scan(const QString& root, const ListFolder& listFolder,
        QStringList* leftovers = nullptr, QStringList* folders = nullptr);

    // The date of a file whose listing gives none: 1 January 1970 00:00:00 UTC.
    static QDateTime undatedFileDate();

private:
    static void scanFolder(const QString& folderPath, const QString& prefix, const ListFolder& listFolder,
        SyncFileMap& files, QStringList* leftovers, QStringList* folders);
};
