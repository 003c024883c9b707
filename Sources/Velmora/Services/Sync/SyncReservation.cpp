/*
 * Dates the reservation file at the marked second and recognises scan entries of that size and
 * date.
 */
#include "SyncReservation.h"

#include <QTimeZone>

#include <sys/stat.h>

namespace {

constexpr qint64 markedSeconds = 315'619'200; // 1980-01-02T00:00:00Z

} // namespace

QDateTime SyncReservation::date()
{
    return QDateTime::fromSecsSinceEpoch(markedSeconds, QTimeZone::utc());
}

bool SyncReservation::mark(int descriptor)
{
    // Sets the access and modification times alike.
    const struct timespec times[2] = { { markedSeconds, 0 }, { markedSeconds, 0 } };
    return ::futimens(descriptor, times) == 0;
}

bool SyncReservation::looksLike(const SyncFileEntry& entry)
{
    // Any milliseconds within that second mean another date.
    return entry.size == 0 && entry.modifiedDate.toSecsSinceEpoch() == markedSeconds
        && entry.modifiedDate.time().msec() == 0;
}
