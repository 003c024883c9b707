#include "SyncDownloadTarget.h"

#include "Bridge/VelmoraError.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/ReplacedPermissions.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncReservation.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

VelmoraError cannotPlace(const QString& destination, const QString& reason)
{
    return VelmoraError::fileIOError(
        QStringLiteral("Cannot move the download into place: %1 (%2)").arg(destination, reason));
}

VelmoraError cannotPlace(const QString& destination, int error)
{
    return cannotPlace(destination, QString::fromLocal8Bit(std::strerror(error)));
}

// The answers of a file system that makes no hard links at all.
bool refusesHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EMLINK;
}

bool isSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

SyncDownloadTarget::NoReplaceSteps SyncDownloadTarget::systemSteps()
{
    return NoReplaceSteps {
        [](const char* from, const char* to) {
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* path) {
            return ::open(path, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](const char* path, mode_t mode) { return ::chmod(path, mode); },
    };
}

SyncDownloadTarget::SyncDownloadTarget(QString destination, NoReplaceSteps steps, SyncTemporaryRecord* record)
    : m_destination(std::move(destination))
    , m_steps(std::move(steps))
    , m_record(record)
{
    const NoReplaceSteps system = systemSteps();
    if (!m_steps.rename)
        m_steps.rename = system.rename;
    if (!m_steps.link)
        m_steps.link = system.link;
    if (!m_steps.createNew)
        m_steps.createNew = system.createNew;
    if (!m_steps.replace)
        m_steps.replace = system.replace;
    if (!m_steps.changeMode)
        m_steps.changeMode = system.changeMode;

    SyncLocalPath::ensureParentFolder(m_destination);
    const QString parent = SyncPath::parent(m_destination);
    const QString name = m_record ? m_record->newName() : HiddenTemporaryName::make();
    m_folder = SyncPath::join(parent, name);
    // Private: the download is the user's only once placed.
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        if (m_record)
            m_record->forget(m_folder);
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create a download folder in %1").arg(parent));
    }
    m_temporaryPath = SyncPath::join(m_folder, QStringLiteral("download"));
}

SyncDownloadTarget::~SyncDownloadTarget()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!m_placed)
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    // Empty unless a backend's own temporary was left in it.
    if (::rmdir(folder.constData()) != 0 && errno != ENOENT)
        QDir(m_folder).removeRecursively();
    if (m_record && !QFile::exists(m_folder))
        m_record->forget(m_folder);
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
        return placeByLinkOrReservation(from, to);
    }
    if (const std::optional<mode_t> permissions = ReplacedPermissions::toTake(from, to);
        permissions && m_steps.changeMode(from.constData(), *permissions) != 0)
        throw cannotPlace(m_destination, errno);
    if (m_steps.replace(from.constData(), to.constData()) != 0)
        throw cannotPlace(m_destination, errno);
    m_placed = true;
    return true;
}

bool SyncDownloadTarget::placeByLinkOrReservation(const QByteArray& from, const QByteArray& to)
{
    if (m_steps.link(from.constData(), to.constData()) == 0) {
        // The destination holds the download; the temporary name goes with the destructor.
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!refusesHardLinks(errno))
        throw cannotPlace(m_destination, errno);
    return placeOverReservation(from, to);
}

bool SyncDownloadTarget::placeOverReservation(const QByteArray& from, const QByteArray& to)
{
    // The name never holds a part of the file: it is taken, only while free and in one step, by an
    // empty file, which the whole download then replaces. Recorded before it is made, so that the next
    // run tells it from a file of the user's should this one be killed before it replaced it.
    if (m_record && !m_record->reserve(m_destination))
        throw cannotPlace(m_destination, QStringLiteral("the name cannot be recorded before it is taken"));
    const int made = m_steps.createNew(to.constData());
    if (made < 0) {
        const int error = errno;
        if (m_record)
            m_record->release(m_destination);
        if (error == EEXIST)
            return false;
        throw cannotPlace(m_destination, error);
    }
    // Known for what it is also should its record be lost or no longer match.
    SyncReservation::mark(made);
    struct stat reservation { };
    const bool known = ::fstat(made, &reservation) == 0;
    const int statusError = errno;
    ::close(made);
    if (!known)
        throw cannotPlace(m_destination, statusError); // stays recorded for the next run
    if (m_record)
        m_record->reserved(m_destination, quint64(reservation.st_dev), quint64(reservation.st_ino));

    // Replaced only while it is still the empty file made above, looked at last thing before the
    // rename: a file saved into the name, or in its place, meanwhile is the user's and stays.
    struct stat named { };
    if (::lstat(to.constData(), &named) != 0 || !S_ISREG(named.st_mode) || !isSameFile(named, reservation)
        || named.st_size != 0) {
        if (m_record)
            m_record->release(m_destination);
        return false;
    }
    if (m_steps.replace(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // Made here, and still empty: not the user's.
        if (::lstat(to.constData(), &named) == 0 && isSameFile(named, reservation) && named.st_size == 0
            && ::unlink(to.constData()) == 0 && m_record)
            m_record->release(m_destination);
        throw cannotPlace(m_destination, error);
    }
    m_placed = true;
    if (m_record)
        m_record->release(m_destination);
    return true;
}
