/*
 * Makes the private folder through LocalTemporaryRecord::makeTemporary with a mkdir that fails on
 * a taken name, and has the download written to "item" inside it. The item leaves by rename: whole
 * with moveItemTo(), or entry by entry with mergeInto(), which goes down into folders present on
 * both sides. Each file renamed onto an existing file first takes that file's permission bits. The
 * destructor removes whatever is left and clears the record only when that removal succeeded.
 */
#include "PartialDownload.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalTemporaryRecord.h"
#include "Platform/ReplacedPermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr const char* itemName = "item";

// A file that takes the place of a file takes over its permission bits while it still lies in the
// private folder; false, with errno set, when they cannot be given.
bool keepReplacedPermissions(const QByteArray& source, const QByteArray& destination)
{
    const std::optional<mode_t> permissions = ReplacedPermissions::toTake(source, destination);
    // When nothing is there to take bits from, chmod is skipped and the call succeeds.
    return !permissions || ::chmod(source.constData(), *permissions) == 0;
}

void renameOver(const QString& source, const QString& destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (!keepReplacedPermissions(from, to) || std::rename(from.constData(), to.constData()) != 0) {
        // errno is saved first, since building the message may change it.
        const int error = errno;
        throw VelmoraError::fileIOError(QStringLiteral("Cannot move the download into place: %1 (%2)")
                                            .arg(destination, QString::fromLocal8Bit(std::strerror(error))));
    }
}

bool isRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

void merge(const QString& sourceFolder, const QString& destinationFolder)
{
    const QFileInfoList entries
        = QDir(sourceFolder)
              .entryInfoList(
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = destinationFolder + QLatin1Char('/') + entry.fileName();
        const QFileInfo targetInfo(target);
        // exists() follows links, so a link to nothing would count as free without the isSymLink()
        // check.
        const bool targetExists = targetInfo.exists() || targetInfo.isSymLink();
        if (isRealFolder(entry)) {
            // A link to a folder is not a real folder, so merging never descends through a link
            // into another place.
            if (isRealFolder(targetInfo))
                merge(entry.filePath(), target);
            else if (!targetExists)
                renameOver(entry.filePath(), target);
            else
                throw VelmoraError::fileIOError(
                    QStringLiteral("Cannot replace %1 with a folder").arg(target));
            continue;
        }
        // A file never takes the place of a real folder; a link to one, though, is replaced at the
        // rename below.
        if (isRealFolder(targetInfo))
            throw VelmoraError::fileIOError(
                QStringLiteral("Cannot replace the folder %1 with a file").arg(target));
        renameOver(entry.filePath(), target);
    }
}

} // namespace

PartialDownload::PartialDownload(const QString& folder)
    : m_folder(LocalTemporaryRecord::makeTemporary(
        folder, [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0; }))
{
    if (m_folder.isEmpty())
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create a download folder in %1").arg(folder));
}

PartialDownload::~PartialDownload()
{
    // One that stays (a tool still writing into it) is still taken for there, for the end of the
    // application to remove.
    if (QDir(m_folder).removeRecursively())
        LocalTemporaryRecord::temporaryGone(m_folder);
}

QString PartialDownload::itemPath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(itemName);
}

void PartialDownload::makeItemFolder() const
{
    // mkdir fails when anything is already at the item path.
    if (!QDir().mkdir(itemPath()))
        throw VelmoraError::fileIOError(
            QStringLiteral("Cannot create a download folder in %1").arg(m_folder));
}

bool PartialDownload::hasFile() const
{
    const QFileInfo info(itemPath());
    // isFile() follows links, so the isSymLink() check keeps a link to a file from counting.
    return info.isFile() && !info.isSymLink();
}

void PartialDownload::moveItemTo(const QString& destination) const
{
    renameOver(itemPath(), destination);
}

void PartialDownload::mergeInto(const QString& destinationFolder) const
{
    merge(itemPath(), destinationFolder);
}
