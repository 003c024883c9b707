#include "LocalTemporaryRecord.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/LocalTemporaryRecordFile.h"
#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for most runs in one write; a run of many temporaries takes a few more, each four times larger
// up to a size whose write stays small and whose names take little memory.
constexpr qsizetype firstBatch = 128;
constexpr qsizetype batchGrowth = 4;
constexpr qsizetype largestBatch = 8192;
// A taken name is tried again with another; this many names all taken means something else is wrong.
constexpr int nameAttempts = 100;

std::mutex installedLock;
std::shared_ptr<LocalTemporaryRecord> installed; // guarded by installedLock

std::shared_ptr<LocalTemporaryRecord> installedRecord()
{
    const std::lock_guard lock(installedLock);
    return installed;
}

bool isTaken(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString makeWithNames(const QString& folder, const std::function<bool(const QString&)>& create,
    const std::function<QString()>& nextName)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString path = folder + QLatin1Char('/') + nextName();
        if (create(path))
            return path;
        // Anything but a name that is taken will not go away with another name.
        if (!isTaken(path))
            break;
    }
    return {};
}

// Removes what is at path: a folder with all it holds (links inside are removed, never followed), anything
// else by itself. True when nothing is there any more.
bool removeEntry(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status { };
    if (::lstat(encoded.constData(), &status) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(encoded.constData()) == 0 || errno == ENOENT;
}

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

LocalTemporaryRecord::LocalTemporaryRecord(QString stateRoot)
    : m_stateRoot(std::move(stateRoot))
    , m_folder(QDir(m_stateRoot).filePath(folderName))
    , m_nextBatch(firstBatch)
{
}

LocalTemporaryRecord::~LocalTemporaryRecord() = default;

void LocalTemporaryRecord::install(std::shared_ptr<LocalTemporaryRecord> record)
{
    const std::lock_guard lock(installedLock);
    installed = std::move(record);
}

void LocalTemporaryRecord::uninstall(const LocalTemporaryRecord* record)
{
    const std::lock_guard lock(installedLock);
    if (installed.get() == record)
        installed.reset();
}

QString LocalTemporaryRecord::makeTemporary(
    const QString& folder, const std::function<bool(const QString&)>& create)
{
    if (const std::shared_ptr<LocalTemporaryRecord> record = installedRecord())
        return record->make(folder, create);
    return makeWithNames(absoluteFolder(folder), create, [] { return HiddenTemporaryName::make(); });
}

void LocalTemporaryRecord::temporaryGone(const QString& path)
{
    if (const std::shared_ptr<LocalTemporaryRecord> record = installedRecord())
        record->forget(path);
}

QString LocalTemporaryRecord::make(const QString& folder, const std::function<bool(const QString&)>& create)
{
    const QString where = absoluteFolder(folder);
    // Held while the temporary is made, so that end() finds every temporary made before it, and none is
    // made after it.
    const std::lock_guard lock(m_lock);
    if (m_ended)
        return {};
    // A hidden temporary folder takes what it holds with it, and whoever made it recorded it (a sync
    // run writes each download in one of its own): a record write for each of them would cost a write
    // per file.
    if (HiddenTemporaryName::isOne(QFileInfo(where).fileName()))
        return makeWithNames(where, create, [] { return HiddenTemporaryName::make(); });
    const QString made = makeWithNames(where, create, [this, &where] { return nextName(where); });
    if (!made.isEmpty())
        m_present.insert(made);
    return made;
}

void LocalTemporaryRecord::forget(const QString& path)
{
    const std::lock_guard lock(m_lock);
    m_present.remove(path);
}

void LocalTemporaryRecord::prepare(const QString& folder)
{
    // Once a write has failed, every temporary goes unrecorded: no more names are drawn for nothing.
    if (m_unwritable)
        return;
    const QStringList newFolder = m_folders.contains(folder) ? QStringList() : QStringList { folder };
    QStringList batch;
    if (m_ready.isEmpty()) {
        QSet<QString> drawn;
        while (drawn.size() < m_nextBatch)
            drawn.insert(HiddenTemporaryName::make());
        batch = QStringList(drawn.cbegin(), drawn.cend());
    }
    if ((newFolder.isEmpty() && batch.isEmpty()) || !record(newFolder, batch))
        return; // unrecorded: a hidden file left by a crash is then the only cost
    for (const QString& recorded : newFolder)
        m_folders.insert(recorded);
    if (!batch.isEmpty()) {
        m_ready = std::move(batch);
        m_nextBatch = std::min(m_nextBatch * batchGrowth, largestBatch);
    }
}

bool LocalTemporaryRecord::record(const QStringList& folders, const QStringList& names)
{
    if (m_file) {
        m_unwritable = !m_file->add(folders, names);
    } else {
        try {
            PrivateFolder::ensureWithParents(m_stateRoot);
            PrivateFolder::ensure(m_folder);
            m_file = LocalTemporaryRecordFile::create(m_folder, folders, names);
        } catch (const VelmoraError& error) {
            qCWarning(
                DiagnosticsLogger::shared().transfer, "Local temporaries go unrecorded: %s", error.what());
        }
        m_unwritable = !m_file;
    }
    if (m_unwritable)
        return false;
    ++m_writes;
    return true;
}

QString LocalTemporaryRecord::nextName(const QString& folder)
{
    prepare(folder);
    return m_ready.isEmpty() ? HiddenTemporaryName::make() : m_ready.takeLast();
}

void LocalTemporaryRecord::removeLeftBehind()
{
    if (!QFileInfo(m_folder).isDir())
        return;
    try {
        // Records in a folder that someone else planted are neither read nor acted on.
        PrivateFolder::ensure(m_folder);
    } catch (const VelmoraError& error) {
        qCWarning(
            DiagnosticsLogger::shared().transfer, "Records of local temporaries not read: %s", error.what());
        return;
    }
    for (const QString& path : LocalTemporaryRecordFile::filesIn(m_folder)) {
        const std::unique_ptr<LocalTemporaryRecordFile> file = LocalTemporaryRecordFile::takeIdle(path);
        if (!file)
            continue; // a run still going on holds it
        const QSet<QString> names(file->names().cbegin(), file->names().cend());
        QStringList unsettled;
        for (const QString& folder : file->folders()) {
            if (!removeNamedIn(folder, names))
                unsettled.append(folder);
        }
        if (unsettled.isEmpty())
            file->remove();
        else
            file->rewrite(unsettled, file->names());
    }
}

bool LocalTemporaryRecord::removeNamedIn(const QString& folder, const QSet<QString>& names)
{
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return errno == ENOENT || errno == ENOTDIR; // gone: nothing of the run is there
    QStringList found;
    bool read = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            read = errno == 0;
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (names.contains(name))
            found.append(name);
    }
    ::closedir(directory);
    bool settled = read;
    for (const QString& name : std::as_const(found)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!removeEntry(path)) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s", qUtf8Printable(path));
            settled = false;
            continue;
        }
        qCInfo(DiagnosticsLogger::shared().transfer, "Removed %s, left by a copy cut short",
            qUtf8Printable(path));
    }
    return settled;
}

void LocalTemporaryRecord::end()
{
    QStringList present;
    {
        const std::lock_guard lock(m_lock);
        if (m_ended)
            return;
        m_ended = true;
        m_ready.clear();
        present = QStringList(m_present.cbegin(), m_present.cend());
    }
    for (const QString& path : std::as_const(present)) {
        if (removeEntry(path))
            qCInfo(DiagnosticsLogger::shared().transfer,
                "Removed %s, a copy the end of the application cut short", qUtf8Printable(path));
        else
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s", qUtf8Printable(path));
    }
    const std::lock_guard lock(m_lock);
    if (!m_file)
        return;
    if (present.isEmpty()) {
        m_file->remove();
        return;
    }
    QSet<QString> folders;
    QStringList names;
    for (const QString& path : std::as_const(present)) {
        const QFileInfo temporary(path);
        folders.insert(temporary.path());
        names.append(temporary.fileName());
    }
    if (m_file->rewrite(QStringList(folders.cbegin(), folders.cend()), names))
        ++m_writes;
}

int LocalTemporaryRecord::writes() const
{
    const std::lock_guard lock(m_lock);
    return m_writes;
}
