/*
 * Walks a pair's folder with POSIX calls. The root is opened by its path; each subfolder is opened
 * with openat relative to its parent's descriptor, refusing links; each entry's status is read
 * with fstatat. The recursive Walk fills the caller's map with regular files and can also collect
 * the folders it entered and the hidden temporary names it met. Any open, read or status failure
 * throws, so a partial map is never returned. entryAt and entryOfOpenFile read the status of a
 * single file the same way.
 */
#include "LocalFolderScanner.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Services/Sync/SyncPath.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirectoryCloser {
    // closedir also closes the descriptor that fdopendir took over.
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryPtr = std::unique_ptr<DIR, DirectoryCloser>;

[[noreturn]] void failRead(const QString& path, int error)
{
    throw VelmoraError::fileIOError(QStringLiteral("Cannot read the folder %1: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

QDateTime modificationDate(const struct stat& status)
{
    // The time is truncated to milliseconds: tv_sec 5 with tv_nsec 123456789 gives 5123 ms.
    const qint64 milliseconds = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Opens a folder for reading without following a link at its place.
DirectoryPtr openFolder(int parentDescriptor, const char* name, const QString& shownPath)
{
    // With O_NOFOLLOW the open fails when the name is now a link, and that failure throws like any
    // other unreadable folder. O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::openat(parentDescriptor, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        failRead(shownPath, errno);
    DIR* directory = ::fdopendir(descriptor);
    if (!directory) {
        // errno is saved before close can change it.
        const int error = errno;
        ::close(descriptor);
        failRead(shownPath, error);
    }
    // From here on the DIR owns the descriptor, and closing it closes both.
    return DirectoryPtr(directory);
}

class Walk {
public:
    Walk(SyncFileMap& files, QStringList* folders, QStringList* temporaries)
        : m_files(files)
        , m_folders(folders)
        , m_temporaries(temporaries)
    {
    }

    void scanFolder(DIR* directory, const QString& folderPath, const QString& prefix)
    {
        const int descriptor = ::dirfd(directory);
        for (;;) {
            // readdir returns null both at the end and on an error; only an errno reset to zero
            // beforehand tells the two apart.
            errno = 0;
            const dirent* entry = ::readdir(directory);
            if (!entry) {
                if (errno != 0)
                    failRead(folderPath, errno);
                return;
            }
            const char* rawName = entry->d_name;
            // SyncPath::takesPart() on the raw name, before it costs a decoding: hidden names, "." and
            // ".." all begin with a dot.
            if (rawName[0] == '.') {
                // strncmp on the raw bytes is a cheap prefix test, so a QString is built only for
                // names that might be temporaries.
                if (m_temporaries && std::strncmp(rawName, HiddenTemporaryName::prefix, prefixLength) == 0
                    && HiddenTemporaryName::isOne(QString::fromLatin1(rawName)))
                    m_temporaries->append(SyncPath::join(folderPath, QString::fromLatin1(rawName)));
                // Every dot name is skipped, "." and ".." included; recursing into those would
                // never end.
                continue;
            }
            const QByteArrayView encoded(rawName);
            // File names are UTF-8 here; one that is not would not name the same file again.
            if (!encoded.isValidUtf8()) {
                qCWarning(DiagnosticsLogger::shared().transfer,
                    "Sync leaves out a name that is not valid UTF-8 in %s", qUtf8Printable(folderPath));
                continue;
            }
            const QString name = QString::fromUtf8(encoded);
            struct stat status { };
            // AT_SYMLINK_NOFOLLOW describes a link itself, so a link matches neither branch below
            // and is left out.
            if (::fstatat(descriptor, rawName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue; // removed since it was listed
                failRead(folderPath, errno);
            }
            // At the root the prefix is empty, so top-level names carry no leading "/".
            const QString relativePath = SyncPath::relativeChild(prefix, name);
            if (S_ISDIR(status.st_mode)) {
                const QString childPath = SyncPath::join(folderPath, name);
                // The child is opened before its folder is recorded, so a folder that cannot be
                // opened is never listed.
                const DirectoryPtr child = openFolder(descriptor, rawName, childPath);
                if (m_folders)
                    m_folders->append(relativePath);
                // The recursion is as deep as the folders are nested; each child's DIR closes when
                // its handle leaves scope, after its subtree is done.
                scanFolder(child.get(), childPath, relativePath);
            } else if (S_ISREG(status.st_mode)) {
                // FIFOs, sockets and device nodes match neither test and are left out.
                m_files.insert(
                    relativePath, SyncFileEntry { qint64(status.st_size), modificationDate(status) });
            }
        }
    }

private:
    // Computed once for all walks, not once per entry.
    static inline const size_t prefixLength = std::strlen(HiddenTemporaryName::prefix);

    SyncFileMap& m_files;
    QStringList* m_folders;
    QStringList* m_temporaries;
};

} // namespace

SyncFileMap LocalFolderScanner::scan(const QString& folder, QStringList* folders, QStringList* temporaries)
{
    SyncFileMap files;
    QString root = folder;
    // Trailing slashes are trimmed but a lone "/" is kept: "/a/b//" becomes "/a/b".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The pair's folder itself is opened as named: the user chose it, link or not.
    const int descriptor = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        failRead(root, errno);
    DIR* directory = ::fdopendir(descriptor);
    if (!directory) {
        const int error = errno;
        ::close(descriptor);
        failRead(root, error);
    }
    const DirectoryPtr owned(directory);
    // An empty prefix makes every key relative to the root.
    Walk(files, folders, temporaries).scanFolder(owned.get(), root, QString());
    return files;
}

std::optional<SyncFileEntry> LocalFolderScanner::entryAt(const QString& path)
{
    struct stat status { };
    // lstat reports a link as itself, so a link yields nothing instead of its target's status.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return SyncFileEntry { qint64(status.st_size), modificationDate(status) };
}

std::optional<SyncFileEntry> LocalFolderScanner::entryOfOpenFile(int descriptor)
{
    struct stat status { };
    // fstat reads the file that is actually open, even if its name has since been renamed or
    // replaced.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return SyncFileEntry { qint64(status.st_size), modificationDate(status) };
}
