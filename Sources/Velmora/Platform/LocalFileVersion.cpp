/*
 * Reads size and modification time through fstat or lstat, so that a copy can compare the version
 * it started from with the one it finished on.
 */
#include "LocalFileVersion.h"

#include <QFile>

#include <sys/stat.h>

namespace {

LocalFileVersion versionOf(const struct stat& status)
{
    // The nanoseconds come from st_mtim, so two writes within the same second can still be told
    // apart.
    return { std::int64_t(status.st_size), std::int64_t(status.st_mtim.tv_sec),
        std::int64_t(status.st_mtim.tv_nsec) };
}

} // namespace

std::optional<LocalFileVersion> LocalFileVersion::ofDescriptor(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return versionOf(status);
}

std::optional<LocalFileVersion> LocalFileVersion::ofPath(const QString& path)
{
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return versionOf(status);
}

QString LocalFileVersion::changedWhileSentDetail(const QString& path)
{
    return QStringLiteral("The file changed while it was being sent: %1").arg(path);
}
