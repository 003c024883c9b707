/*
 * Wraps the POSIX open, flock, pwrite and pread calls so that each one retries after a signal and
 * carries on after a partial count. Reads and writes go by explicit offset, so they neither use
 * nor move the descriptor's file position.
 */
#include "DescriptorIO.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DescriptorIO {

int openLocked(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to a program that is
    // executed.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    int status;
    do
        status = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool writeAt(int descriptor, qint64 offset, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(
            descriptor, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        // A zero count counts as failure, so the loop cannot spin without making progress.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

std::optional<QByteArray> readAll(int descriptor)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        // A zero count is the end of the file.
        if (count == 0)
            return bytes;
        bytes.append(buffer, count);
        offset += count;
    }
}

} // namespace DescriptorIO
