/*
 * Opens a computer file for an upload and owns its descriptor. open() gives nothing for a missing
 * name, a link, a FIFO or another non-file, and reads the size and date from the open descriptor,
 * so the entry describes exactly what will be read. require() turns that nothing into an error.
 * The move operations hand the descriptor over and leave -1 behind, so only one object ever closes
 * it: in its destructor, or when something is assigned over it.
 */
#include "SyncUploadSource.h"

#include "Bridge/VelmoraError.h"
#include "Services/Sync/LocalFolderScanner.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

std::optional<SyncUploadSource> SyncUploadSource::open(const QString& path)
{
    // O_NOFOLLOW: a link at the name is refused (ELOOP), never followed. O_NONBLOCK: a FIFO put in the
    // file's place does not hold the run; it is no regular file and is let go below.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // These three mean no regular file is reachable at the name: it is gone, it is a link
        // refused by O_NOFOLLOW, or a parent is no folder. Any other errno, such as a refused
        // permission, is a file that is there but cannot be read, so it throws.
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
            return std::nullopt;
        throw VelmoraError::fileIOError(QStringLiteral("Cannot open local file for reading: %1 (%2)")
                                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The entry comes from the descriptor, not the name, so swapping the name after the open
    // cannot change the recorded size or date. When it gives nothing, the descriptor is closed
    // here, since no object owns it yet.
    const std::optional<SyncFileEntry> entry = LocalFolderScanner::entryOfOpenFile(descriptor);
    if (!entry) {
        ::close(descriptor);
        return std::nullopt;
    }
    return SyncUploadSource(path, descriptor, *entry);
}

SyncUploadSource SyncUploadSource::require(const QString& path)
{
    std::optional<SyncUploadSource> source = open(path);
    if (!source)
        throw VelmoraError::fileIOError(QStringLiteral("Not a file to upload: %1").arg(path));
    return std::move(*source);
}

SyncUploadSource::SyncUploadSource(QString path, int descriptor, SyncFileEntry entry)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
    , m_entry(std::move(entry))
{
}

SyncUploadSource::SyncUploadSource(SyncUploadSource&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_entry(std::move(other.m_entry))
{
}

SyncUploadSource& SyncUploadSource::operator=(SyncUploadSource&& other) noexcept
{
    // Self-assignment is skipped, since closing first would close the very descriptor being kept.
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

SyncUploadSource::~SyncUploadSource()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
