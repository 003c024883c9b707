#include "SyncDownloadTarget.h"

#include "Bridge/VelmoraError.h"
#include "Platform/HiddenTemporaryName.h"
#include "Services/Sync/SyncPath.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

SyncDownloadTarget::SyncDownloadTarget(QString destination)
    : m_destination(std::move(destination))
    , m_temporaryPath(SyncPath::join(SyncPath::parent(m_destination), HiddenTemporaryName::make()))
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
    const auto cannotPlace = [this](int error) {
        return VelmoraError::fileIOError(
            QStringLiteral("Cannot move the download into place: %1 (%2)")
                .arg(m_destination, QString::fromLocal8Bit(std::strerror(error))));
    };
    if (!replacing) {
        // In one step, so that a file made after the caller's check is never replaced.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            m_placed = true;
            return true;
        }
        if (errno == EEXIST)
            return false;
        // Other than for a file system without that kind of rename, where the caller's check has to do.
        if (errno != EINVAL && errno != ENOSYS)
            throw cannotPlace(errno);
    }
    if (::rename(from.constData(), to.constData()) != 0)
        throw cannotPlace(errno);
    m_placed = true;
    return true;
}
