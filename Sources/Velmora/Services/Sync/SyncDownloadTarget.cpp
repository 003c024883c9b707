#include "SyncDownloadTarget.h"

#include "Bridge/VelmoraError.h"
#include "Platform/HiddenTemporaryName.h"
#include "Services/Sync/SyncPath.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

VelmoraError cannotPlace(const QString& destination, int error)
{
    return VelmoraError::fileIOError(QStringLiteral("Cannot move the download into place: %1 (%2)")
                                         .arg(destination, QString::fromLocal8Bit(std::strerror(error))));
}

// The answers of a file system that makes no hard links at all.
bool refusesHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EMLINK;
}

class Descriptor {
public:
    explicit Descriptor(int value)
        : m_value(value)
    {
    }
    ~Descriptor()
    {
        if (m_value >= 0)
            ::close(m_value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_value; }

private:
    int m_value;
};

// Copies from one open file into another; false with errno set when a read or write fails.
bool copyBytes(int from, int to)
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(from, chunk, sizeof chunk);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        for (ssize_t written = 0; written < read;) {
            const ssize_t done = ::write(to, chunk + written, size_t(read - written));
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0)
                return false;
            written += done;
        }
    }
}

} // namespace

SyncDownloadTarget::NoReplaceSteps SyncDownloadTarget::systemSteps()
{
    return NoReplaceSteps {
        [](const char* from, const char* to) {
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        },
        [](const char* from, const char* to) { return ::link(from, to); },
    };
}

SyncDownloadTarget::SyncDownloadTarget(QString destination, NoReplaceSteps steps)
    : m_destination(std::move(destination))
    , m_temporaryPath(SyncPath::join(SyncPath::parent(m_destination), HiddenTemporaryName::make()))
    , m_steps(std::move(steps))
{
}

SyncDownloadTarget::~SyncDownloadTarget()
{
    if (!m_placed)
        QFile::remove(m_temporaryPath);
}

bool SyncDownloadTarget::place(bool replacing)
{
    const QByteArray from = QFile::encodeName(m_temporaryPath);
    const QByteArray to = QFile::encodeName(m_destination);
    if (!replacing) {
        // In one step, so that a file made after the caller's check is never replaced.
        if (m_steps.rename(from.constData(), to.constData()) == 0) {
            m_placed = true;
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            throw cannotPlace(m_destination, errno);
        // Never a look followed by a rename: a file saved in between would be replaced.
        return placeByLinkOrCopy(from, to);
    }
    if (::rename(from.constData(), to.constData()) != 0)
        throw cannotPlace(m_destination, errno);
    m_placed = true;
    return true;
}

bool SyncDownloadTarget::placeByLinkOrCopy(const QByteArray& from, const QByteArray& to)
{
    if (m_steps.link(from.constData(), to.constData()) == 0) {
        // The destination holds the download; the temporary name goes with the destructor.
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!refusesHardLinks(errno))
        throw cannotPlace(m_destination, errno);
    return copyIntoNewFile(from, to);
}

bool SyncDownloadTarget::copyIntoNewFile(const QByteArray& from, const QByteArray& to)
{
    const Descriptor source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        throw cannotPlace(m_destination, errno);
    // O_EXCL: made only while nothing has the name, in one step.
    const Descriptor target(
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (target.get() < 0) {
        if (errno == EEXIST)
            return false;
        throw cannotPlace(m_destination, errno);
    }
    if (copyBytes(source.get(), target.get()) && ::fsync(target.get()) == 0)
        return true;
    const int error = errno;
    // What was made here is removed, unless the name holds another file by now.
    struct stat made { };
    struct stat named { };
    if (::fstat(target.get(), &made) == 0 && ::lstat(to.constData(), &named) == 0
        && made.st_dev == named.st_dev && made.st_ino == named.st_ino)
        ::unlink(to.constData());
    throw cannotPlace(m_destination, error);
}
