/*
 * Reads both names with lstat, so a link at either name yields nothing, and returns the replaced
 * file's bits only when the arriving file's differ.
 */
#include "ReplacedPermissions.h"

#include <sys/stat.h>

std::optional<mode_t> ReplacedPermissions::toTake(const QByteArray& arriving, const QByteArray& replaced)
{
    struct stat old { };
    struct stat arrived { };
    if (::lstat(replaced.constData(), &old) != 0 || !S_ISREG(old.st_mode)
        || ::lstat(arriving.constData(), &arrived) != 0 || !S_ISREG(arrived.st_mode))
        return std::nullopt;
    const mode_t permissions = old.st_mode & 0777;
    if ((arrived.st_mode & 07777) == permissions)
        return std::nullopt;
    return permissions;
}
