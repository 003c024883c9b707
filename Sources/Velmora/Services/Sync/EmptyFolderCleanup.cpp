#include "EmptyFolderCleanup.h"

#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/SyncPath.h"

void EmptyFolderCleanup::run(const QString& path, const QString& rootPath, const ListFolder& listFolder,
    const RemoveEmptyFolder& removeEmptyFolder)
{
    const QString root = rootPath.endsWith(QLatin1Char('/')) ? rootPath.chopped(1) : rootPath;
    QString current = path;
    while (mayRemove(current, root)) {
        try {
            if (!listFolder(current).isEmpty())
                return;
        } catch (const std::exception& error) {
            qCInfo(DiagnosticsLogger::shared().transfer, "Sync clean-up stops at %s: %s",
                qUtf8Printable(current), error.what());
            return;
        }
        // A folder that stays goes on counting as a folder; its parent holds it and stops the walk.
        if (!removeEmptyFolder(current))
            qCInfo(DiagnosticsLogger::shared().transfer, "Sync clean-up could not remove %s",
                qUtf8Printable(current));
        current = SyncPath::parent(current);
    }
}

bool EmptyFolderCleanup::mayRemove(const QString& folder, const QString& root)
{
    if (folder == root || folder.isEmpty() || folder == QLatin1String("/"))
        return false;
    if (root.isEmpty())
        return true;
    // Inside the root by whole components: "/Docs" must not hold "/DocsOld".
    return folder.startsWith(root + QLatin1Char('/'));
}
