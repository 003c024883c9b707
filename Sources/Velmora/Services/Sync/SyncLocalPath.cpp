/*
 * Turns outside relative paths into local paths under a pair's folder, and checks that the pair's
 * folder is there and that a file's parent folder exists.
 */
#include "SyncLocalPath.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalPathGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

QString SyncLocalPath::resolve(const QString& root, const QString& relativePath)
{
    // Every component is checked before any lookup, so a bad path touches the file system not at
    // all.
    const QStringList components = relativePath.split(QLatin1Char('/'));
    for (const QString& component : components) {
        if (!LocalPathGuard::isSafeName(component))
            throw VelmoraError::fileIOError(QStringLiteral("Not a usable sync path: %1").arg(relativePath));
    }
    QString path = QDir::cleanPath(root);
    for (qsizetype index = 0; index < components.size(); ++index) {
        // Handles a root that cleanPath() leaves ending in a slash, such as "/", which must not
        // become "//a".
        path = path.endsWith(QLatin1Char('/')) ? path + components[index]
                                               : path + QLatin1Char('/') + components[index];
        if (index + 1 == components.size())
            break;
        struct stat status { };
        // lstat() does not follow a link, so a symbolic link on the way shows as a non-folder and
        // is refused. With root "/r" and "a/b", only "/r/a" is looked at.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue; // missing: made as a real folder when a copy needs it
        if (!S_ISDIR(status.st_mode))
            throw VelmoraError::fileIOError(
                QStringLiteral("The sync path %1 goes through %2, which is not a folder")
                    .arg(relativePath, path));
    }
    return path;
}

void SyncLocalPath::requirePairFolder(const QString& root)
{
    const QFileInfo folder(root);
    if (!folder.exists())
        throw VelmoraError::fileIOError(
            QStringLiteral("The sync folder %1 on this computer is missing").arg(root));
    if (!folder.isDir())
        throw VelmoraError::fileIOError(
            QStringLiteral("The sync folder %1 on this computer is not a folder").arg(root));
}

void SyncLocalPath::ensureParentFolder(const QString& localPath)
{
    const QString folder = QFileInfo(localPath).absolutePath();
    if (QFileInfo::exists(folder))
        return;
    if (!QDir().mkpath(folder))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create the folder %1").arg(folder));
}
