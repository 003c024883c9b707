/*
 * Sets only the modification time with utimensat, leaving the access time through UTIME_OMIT.
 */
#include "ModificationTime.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

bool ModificationTime::set(const QString& path, const QDateTime& time)
{
    if (!time.isValid())
        return false;
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    timespec times[2];
    // The access time is left as it is.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(milliseconds / 1000);
    times[1].tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000;
    // Division truncates toward zero, so -1500 ms gives -1 s and -500000000 ns, moved here to -2 s
    // and 500000000 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1'000'000'000;
    }
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
