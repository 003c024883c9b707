#pragma once

#include "Models/Files/FileItem.h"

#include <QList>
#include <QString>

#include <functional>

// The walk by which a backend removes the device folders that a run has emptied: from a given folder
// up towards the pair's root, removing each folder whose listing is empty, stopping at the first one
// that holds anything (hidden items and manifests count) or cannot be listed. The root itself, "/" and
// anything outside the root are never touched.
class EmptyFolderCleanup {
public:
    // Throws when the folder cannot be read.
    using ListFolder = std::function<QList<FileItem>(const QString& folderPath)>;
    // Removes a folder that was just listed empty; true when it is gone.
    using RemoveEmptyFolder = std::function<bool(const QString& folderPath)>;

    // Never throws.
    static void run(const QString& path, const QString& rootPath, const ListFolder& listFolder,
        const RemoveEmptyFolder& removeEmptyFolder);

    // True while the walk may look at folder below root (root given without its trailing "/"): not the
    // root, not "" or "/", and inside the root. A root of "" (the device's "/") holds every path.
    static bool mayRemove(const QString& folder, const QString& root);
};
