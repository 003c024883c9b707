#include "SyncReservation.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/SyncLocalPath.h"

#include <QFile>
#include <QTimeZone>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 markedSeconds = 315'619'200; // 1980-01-02T00:00:00Z

} // namespace

QDateTime SyncReservation::date()
{
    return QDateTime::fromSecsSinceEpoch(markedSeconds, QTimeZone::utc());
}

bool SyncReservation::mark(int descriptor)
{
    const struct timespec times[2] = { { markedSeconds, 0 }, { markedSeconds, 0 } };
    return ::futimens(descriptor, times) == 0;
}

bool SyncReservation::looksLike(const SyncFileEntry& entry)
{
    return entry.size == 0 && entry.modifiedDate.toSecsSinceEpoch() == markedSeconds
        && entry.modifiedDate.time().msec() == 0;
}

bool SyncReservation::removeIfUntouched(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status { };
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0
        || status.st_mtim.tv_sec != markedSeconds || status.st_mtim.tv_nsec != 0)
        return false;
    if (::unlink(encoded.constData()) != 0) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s: %s", encoded.constData(),
            std::strerror(errno));
        return false;
    }
    return true;
}

bool SyncReservation::removeLeftIn(const QString& root, const SyncFileMap& scan)
{
    bool removed = false;
    for (auto entry = scan.cbegin(); entry != scan.cend(); ++entry) {
        if (!looksLike(entry.value()))
            continue;
        try {
            const QString path = SyncLocalPath::resolve(root, entry.key());
            if (!removeIfUntouched(path))
                continue;
            removed = true;
            qCInfo(DiagnosticsLogger::shared().transfer,
                "Removed the empty %s, made to hold the name for a download cut short", qUtf8Printable(path));
        } catch (const VelmoraError& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "%s", error.what());
        }
    }
    return removed;
}
