/*
 * Makes and vets per-user private folders. Two functions only compute root paths; ensure() creates
 * one folder with mode 0700, or checks an existing one by lstat, owner and mode, and throws a
 * fileIOError built by cannotUse on any failure. ensureWithParents() first creates any missing
 * folders above, unchecked. ensureBelow() calls ensure() on each folder from a root down to a
 * path, so every step is vetted from the top.
 */
#include "PrivateFolder.h"

#include "Bridge/VelmoraError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

namespace {

VelmoraError cannotUse(const QString& path, const QString& why)
{
    return VelmoraError::fileIOError(QStringLiteral("Cannot use the private folder %1: %2").arg(path, why));
}

} // namespace

QString perUserTemporaryRoot()
{
    // For example, a temporary path of "/tmp" and uid 1000 give "/tmp/velmora-1000", so users
    // sharing one temporary directory never share a root.
    return QDir::tempPath() + QStringLiteral("/velmora-") + QString::number(::getuid());
}

QString perUserStateRoot()
{
    // A relative path in the variable is to be ignored, as if it were not set.
    const QString chosen = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base
        = QDir::isAbsolutePath(chosen) ? chosen : QDir::homePath() + QStringLiteral("/.local/state");
    // cleanPath drops a trailing slash or doubled separators in the base, so "/home/a/state/"
    // gives "/home/a/state/velmora".
    return QDir::cleanPath(base) + QStringLiteral("/velmora");
}

void ensure(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    // EEXIST is no error here: whatever already has the name is vetted by the checks below, like a
    // new folder.
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        throw cannotUse(path, QString::fromLocal8Bit(std::strerror(errno)));
    // lstat, so that a link planted in the folder's place is refused rather than followed.
    struct stat info { };
    if (::lstat(local.constData(), &info) != 0)
        throw cannotUse(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        throw cannotUse(path, QStringLiteral("it is not a folder"));
    // A folder that another user made at this name passes mkdir through EEXIST, so ownership is
    // checked here.
    if (info.st_uid != ::getuid())
        throw cannotUse(path, QStringLiteral("it belongs to another user"));
    // A folder at 0755 is tightened to 0700; one already at 0700 skips the chmod.
    if ((info.st_mode & 0777) != 0700 && ::chmod(local.constData(), 0700) != 0)
        throw cannotUse(path, QString::fromLocal8Bit(std::strerror(errno)));
}

void ensureWithParents(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    QStringList missing;
    // Walks up until an existing folder is found. For "/a/b/c" where only "/a" exists, missing
    // becomes ["/a/b"].
    for (QString above = QDir::cleanPath(cleaned + QStringLiteral("/.."));
         !above.isEmpty() && !QFileInfo::exists(above);
         above = QDir::cleanPath(above + QStringLiteral("/.."))) {
        missing.prepend(above);
        // cleanPath("/..") stays "/", so without this stop the loop would never end.
        if (above == QLatin1String("/"))
            break;
    }
    for (const QString& folder : missing) {
        // Made top-down, so each parent exists before its child; unlike the last folder, these are
        // not vetted.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throw cannotUse(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ensure(cleaned);
}

void ensureBelow(const QString& root, const QString& path)
{
    const QString top = QDir::cleanPath(root);
    ensure(top);
    // For root "/r" and path "/r/ab/cd" this gives "ab/cd", so ensure() runs on "/r", "/r/ab" and
    // "/r/ab/cd".
    const QString below = QDir(top).relativeFilePath(QDir::cleanPath(path));
    if (below.isEmpty() || below == QLatin1String("."))
        return;
    // For example, "/var/x" against root "/r" gives "../var/x": only that folder is ensured, and
    // its parent must exist.
    if (below == QLatin1String("..") || below.startsWith(QLatin1String("../"))) {
        ensure(path); // not below root
        return;
    }
    QString folder = top;
    for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + name;
        ensure(folder);
    }
}

} // namespace PrivateFolder
