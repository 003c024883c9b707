/*
 * Keeps one run's record as a file in the records folder, locked through the descriptor it holds
 * open. create() writes the first lines under a hidden ".<run>.new" name and only then renames it
 * to "<run>.names", so a reader that lists records by that suffix never sees one half written.
 * takeIdle() takes a record only when no run holds its lock, and parses it line by line. filesIn()
 * clears the unfinished records of killed runs and lists the rest. add() appends and rewrite()
 * replaces, each with one write of contents(), and each updates the folders and names kept in
 * memory only after the write succeeded.
 */
#include "LocalTemporaryRecordFile.h"

#include "Platform/DescriptorIO.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A record being made: readers pass it over until it holds its first lines and takes its name.
const QString unfinishedSuffix = QStringLiteral(".new");

void warn(const char* what, const QString& path)
{
    qCWarning(DiagnosticsLogger::shared().transfer, "Could not %s the record of local temporaries %s: %s",
        what, qUtf8Printable(path), std::strerror(errno));
}

} // namespace

LocalTemporaryRecordFile::LocalTemporaryRecordFile(int descriptor, QString path)
    : m_descriptor(descriptor)
    , m_path(std::move(path))
{
}

LocalTemporaryRecordFile::~LocalTemporaryRecordFile()
{
    ::close(m_descriptor);
}

std::unique_ptr<LocalTemporaryRecordFile> LocalTemporaryRecordFile::create(
    const QString& folder, const QStringList& folders, const QStringList& names)
{
    // A random UUID gives each run its own file name, and O_EXCL below makes a clash fail rather
    // than take over another run's file.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString unfinished = QDir(folder).filePath(QLatin1Char('.') + run + unfinishedSuffix);
    const int descriptor = DescriptorIO::openLocked(unfinished, O_RDWR | O_CREAT | O_EXCL);
    if (descriptor < 0) {
        warn("make", unfinished);
        return nullptr;
    }
    std::unique_ptr<LocalTemporaryRecordFile> file(new LocalTemporaryRecordFile(descriptor, unfinished));
    const QString path = QDir(folder).filePath(run + QLatin1String(suffix));
    // The lock stays with the file under its new name.
    if (!file->rewrite(folders, names)
        || ::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(path).constData()) != 0) {
        warn("write", unfinished);
        // The unfinished file is unlinked while still locked; the lock goes when file is destroyed
        // on return.
        file->remove();
        return nullptr;
    }
    // The path changes only once the rename has succeeded, so remove() later unlinks the name the
    // file really has.
    file->m_path = path;
    return file;
}

std::unique_ptr<LocalTemporaryRecordFile> LocalTemporaryRecordFile::takeIdle(const QString& path)
{
    const int descriptor = DescriptorIO::openLocked(path, O_RDWR);
    if (descriptor < 0)
        return nullptr; // its run still holds it, or it has just gone
    std::unique_ptr<LocalTemporaryRecordFile> file(new LocalTemporaryRecordFile(descriptor, path));
    const std::optional<QByteArray> bytes = DescriptorIO::readAll(descriptor);
    // Returning here destroys file, which closes the descriptor and releases the lock, so the
    // record stays for a later start.
    if (!bytes) {
        warn("read", path);
        return nullptr;
    }
    // Every piece goes through take(), including the empty one after the last line break and a
    // line cut short; take() keeps only what parses as a folder or a name.
    for (const QByteArray& line : bytes->split('\n'))
        file->take(line);
    return file;
}

QStringList LocalTemporaryRecordFile::filesIn(const QString& folder)
{
    const QDir directory(folder);
    for (const QString& name :
        directory.entryList({ QStringLiteral(".*") + unfinishedSuffix }, QDir::Files | QDir::Hidden)) {
        const QString path = directory.filePath(name);
        // Getting the lock means no run holds this unfinished file any more: the run that made it
        // ended before renaming it.
        const int descriptor = DescriptorIO::openLocked(path, O_RDWR);
        if (descriptor < 0)
            continue;
        // Its run was killed before it made a temporary: the record names nothing of it.
        ::unlink(QFile::encodeName(path).constData());
        ::close(descriptor);
    }
    QStringList paths;
    // Without QDir::Hidden the dot-prefixed unfinished files are not listed here, only the
    // finished records, sorted by name.
    for (const QString& name :
        directory.entryList({ QLatin1Char('*') + QLatin1String(suffix) }, QDir::Files, QDir::Name))
        paths.append(directory.filePath(name));
    return paths;
}

bool LocalTemporaryRecordFile::add(const QStringList& folders, const QStringList& names)
{
    const off_t end = ::lseek(m_descriptor, 0, SEEK_END);
    if (end < 0 || !DescriptorIO::writeAt(m_descriptor, end, contents(folders, names))) {
        warn("add to", m_path);
        return false;
    }
    // The lists in memory grow only after the write succeeded, so they never name more than the
    // file holds.
    m_folders.append(folders);
    m_names.append(names);
    return true;
}

bool LocalTemporaryRecordFile::rewrite(const QStringList& folders, const QStringList& names)
{
    if (::ftruncate(m_descriptor, 0) != 0
        || !DescriptorIO::writeAt(m_descriptor, 0, contents(folders, names))) {
        warn("write", m_path);
        return false;
    }
    m_folders = folders;
    m_names = names;
    return true;
}

void LocalTemporaryRecordFile::remove()
{
    // ENOENT is not warned about: the file is already gone, which is what was asked.
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        warn("remove", m_path);
}

// A folder such as /home/u/Downloads becomes the line ["/home/u/Downloads"], and a name goes as
// its UTF-8 bytes; the leading '[' is what take() uses to tell the two apart.
QByteArray LocalTemporaryRecordFile::contents(const QStringList& folders, const QStringList& names)
{
    QByteArray bytes;
    // JSON keeps a path with a line break on one line.
    for (const QString& folder : folders)
        bytes += QJsonDocument(QJsonArray { folder }).toJson(QJsonDocument::Compact) + '\n';
    for (const QString& name : names)
        bytes += name.toUtf8() + '\n';
    return bytes;
}

void LocalTemporaryRecordFile::take(const QByteArray& line)
{
    if (line.startsWith('[')) {
        // A line cut short does not parse, and array() then gives an empty array, so the size
        // check drops it, as it drops a relative path.
        const QJsonArray entry = QJsonDocument::fromJson(line).array();
        const QString folder = entry.at(0).toString();
        if (entry.size() == 1 && QDir::isAbsolutePath(folder))
            m_folders.append(folder);
        return;
    }
    const QString name = QString::fromUtf8(line);
    // Only a name HiddenTemporaryName::isOne accepts is kept, so a line of another shape never
    // becomes a name that entries are removed under.
    if (HiddenTemporaryName::isOne(name))
        m_names.append(name);
}
