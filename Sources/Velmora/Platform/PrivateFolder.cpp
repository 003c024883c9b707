#include "PrivateFolder.h"

#include "Bridge/VelmoraError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

QString perUserTemporaryRoot()
{
    return QDir::tempPath() + QStringLiteral("/velmora-") + QString::number(::getuid());
}

void ensure(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    const auto failure = [&](const QString& why) {
        return VelmoraError::fileIOError(
            QStringLiteral("Cannot use the private folder %1: %2").arg(path, why));
    };
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    // lstat, so that a link planted in the folder's place is refused rather than followed.
    struct stat info { };
    if (::lstat(local.constData(), &info) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        throw failure(QStringLiteral("it is not a folder"));
    if (info.st_uid != ::getuid())
        throw failure(QStringLiteral("it belongs to another user"));
    if ((info.st_mode & 0777) != 0700 && ::chmod(local.constData(), 0700) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace PrivateFolder
