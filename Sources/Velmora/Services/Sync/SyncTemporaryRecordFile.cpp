/*
 * Keeps one sync run's record of hidden temporary names, renamed-aside entries and download
 * reservations in a locked file, with a copy of its contents in memory. create writes the whole
 * record under a hidden ".new" name and renames it into place, so other runs only see complete
 * files, while takeIdle opens a record whose lock it can take and parses it through read and take.
 * append and rewrite write through the descriptor first and change the in-memory lists only when
 * that write succeeds. filesIn lists finished records, and removeUnfinished deletes hidden
 * unfinished ones that no run holds.
 */
#include "SyncTemporaryRecordFile.h"

#include "Platform/DescriptorIO.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString unfinishedSuffix = QStringLiteral(".new");

// For stem "sync" this gives ".sync-*.new", the shape of the unfinished name that create makes.
QString unfinishedPattern(const QString& stem)
{
    return QLatin1Char('.') + stem + QStringLiteral("-*") + unfinishedSuffix;
}

void warn(const char* what, const QString& path)
{
    // Reads errno, so each caller calls it straight after the failing call, before anything else
    // can change errno.
    qCWarning(DiagnosticsLogger::shared().transfer, "Could not %s the record of sync temporaries %s: %s",
        what, qUtf8Printable(path), std::strerror(errno));
}

} // namespace

SyncTemporaryRecordFile::SyncTemporaryRecordFile(int descriptor, QString path)
    : m_descriptor(descriptor)
    , m_path(std::move(path))
{
}

SyncTemporaryRecordFile::~SyncTemporaryRecordFile()
{
    ::close(m_descriptor);
}

std::unique_ptr<SyncTemporaryRecordFile> SyncTemporaryRecordFile::create(
    const QString& folder, const QString& stem, const QString& root, const QStringList& names)
{
    // The random part keeps names of concurrent runs apart: stem "sync" and run "abc" give
    // ".sync-abc.new", later renamed "sync-abc.names".
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString unfinished
        = QDir(folder).filePath(QLatin1Char('.') + stem + QLatin1Char('-') + run + unfinishedSuffix);
    const QString path = QDir(folder).filePath(stem + QLatin1Char('-') + run + QLatin1String(suffix));
    const int descriptor = DescriptorIO::openLocked(unfinished, O_RDWR | O_CREAT | O_EXCL);
    if (descriptor < 0) {
        warn("make", unfinished);
        return nullptr;
    }
    // m_path stays the unfinished name until the rename succeeds, so remove() on failure unlinks
    // the hidden file.
    std::unique_ptr<SyncTemporaryRecordFile> file(new SyncTemporaryRecordFile(descriptor, unfinished));
    // The lock stays with the file under its new name.
    if (!file->rewrite(root, names)
        || ::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(path).constData()) != 0) {
        warn("write", unfinished);
        file->remove();
        return nullptr;
    }
    file->m_path = path;
    return file;
}

std::unique_ptr<SyncTemporaryRecordFile> SyncTemporaryRecordFile::takeIdle(const QString& path)
{
    const int descriptor = DescriptorIO::openLocked(path, O_RDWR);
    if (descriptor < 0)
        return nullptr; // a run holds it, or it has just gone
    std::unique_ptr<SyncTemporaryRecordFile> file(new SyncTemporaryRecordFile(descriptor, path));
    // Returning here destroys the object, whose destructor closes the descriptor and so releases
    // the lock.
    if (!file->read()) {
        warn("read", path);
        return nullptr;
    }
    return file;
}

QStringList SyncTemporaryRecordFile::filesIn(const QString& folder, const QString& stem)
{
    QStringList paths;
    const QDir directory(folder);
    for (const QString& name :
        directory.entryList({ stem + QStringLiteral("-*") + QLatin1String(suffix) }, QDir::Files, QDir::Name))
        paths.append(directory.filePath(name));
    return paths;
}

void SyncTemporaryRecordFile::removeUnfinished(const QString& folder, const QString& stem)
{
    const QDir directory(folder);
    // QDir::Hidden is needed because unfinished names begin with a dot.
    for (const QString& name : directory.entryList({ unfinishedPattern(stem) }, QDir::Files | QDir::Hidden)) {
        const QString path = directory.filePath(name);
        // A negative descriptor is treated as a live run holding the file, which is then left
        // alone.
        const int descriptor = DescriptorIO::openLocked(path, O_RDWR);
        if (descriptor < 0)
            continue;
        // Its run never handed out a name: it holds nothing to look for.
        ::unlink(QFile::encodeName(path).constData());
        ::close(descriptor);
    }
}

bool SyncTemporaryRecordFile::append(const QStringList& names)
{
    // Writing at the end offset adds every name in one write, each followed by a newline.
    const off_t end = ::lseek(m_descriptor, 0, SEEK_END);
    if (end < 0 || !DescriptorIO::writeAt(m_descriptor, end, names.join(QLatin1Char('\n')).toUtf8() + '\n')) {
        warn("add to", m_path);
        return false;
    }
    // Memory is updated only after the write succeeded, so names() never holds a name the file
    // lacks.
    for (const QString& line : names)
        take(line);
    return true;
}

bool SyncTemporaryRecordFile::append(const Reservation& reservation)
{
    const off_t end = ::lseek(m_descriptor, 0, SEEK_END);
    if (end < 0 || !DescriptorIO::writeAt(m_descriptor, end, line(reservation))) {
        warn("add to", m_path);
        return false;
    }
    // keep replaces an earlier reservation with the same path, so reservations() holds the last
    // line of each path.
    keep(reservation);
    return true;
}

bool SyncTemporaryRecordFile::rewrite(
    const QString& root, const QStringList& names, const QList<Reservation>& reservations)
{
    // On false, the file may already be truncated, while the members keep their earlier values.
    if (::ftruncate(m_descriptor, 0) != 0
        || !DescriptorIO::writeAt(m_descriptor, 0, contents(root, names, reservations))) {
        warn("write", m_path);
        return false;
    }
    m_root = root;
    m_names.clear();
    m_asides.clear();
    for (const QString& line : names)
        take(line);
    // Assigned as given, without keep, so duplicate paths in the argument are not merged.
    m_reservations = reservations;
    return true;
}

void SyncTemporaryRecordFile::keep(const Reservation& reservation)
{
    for (Reservation& kept : m_reservations) {
        if (kept.path == reservation.path) {
            kept = reservation;
            return;
        }
    }
    m_reservations.append(reservation);
}

void SyncTemporaryRecordFile::remove()
{
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        warn("remove", m_path);
}

bool SyncTemporaryRecordFile::read()
{
    const std::optional<QByteArray> bytes = DescriptorIO::readAll(m_descriptor);
    if (!bytes)
        return false;
    const QList<QByteArray> lines = bytes->split('\n');
    // A first line that does not parse as an array yields an empty root.
    m_root = QJsonDocument::fromJson(lines.value(0)).array().at(0).toString();
    // A line cut short by a power cut is no name, nor a reservation.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // A cut-short object parses to an empty one, whose empty "reserved" path makes it skipped.
        if (lines[index].startsWith('{')) {
            const QJsonObject object = QJsonDocument::fromJson(lines[index]).object();
            const QString path = object.value(QStringLiteral("reserved")).toString();
            if (path.isEmpty())
                continue;
            Reservation reservation { path, std::nullopt };
            bool hasDevice = false;
            bool hasInode = false;
            const quint64 device = object.value(QStringLiteral("device")).toString().toULongLong(&hasDevice);
            const quint64 inode = object.value(QStringLiteral("inode")).toString().toULongLong(&hasInode);
            // Both numbers must parse; otherwise the reservation keeps no file, as when the run
            // ended before it could tell.
            if (hasDevice && hasInode)
                reservation.file = Reservation::File { device, inode };
            keep(reservation);
            continue;
        }
        // The empty piece after the final newline also reaches take.
        take(QString::fromUtf8(lines[index]));
    }
    return true;
}

void SyncTemporaryRecordFile::take(const QString& line)
{
    if (HiddenTemporaryName::isOne(line)) {
        m_names.append(line);
        return;
    }
    // A line that is neither a hidden name nor a JSON array is dropped.
    if (!line.startsWith(QLatin1Char('[')))
        return;
    const QJsonArray entry = QJsonDocument::fromJson(line.toUtf8()).array();
    const QString name = entry.at(0).toString();
    const QString target = entry.at(1).toString();
    // ["X", "a.txt"] passes when X is a hidden name; ["X", "dir/a.txt"] or a third element drops
    // the line, so a target is always a name within the same folder.
    if (entry.size() != 2 || !HiddenTemporaryName::isOne(name) || target.isEmpty()
        || target.contains(QLatin1Char('/')))
        return;
    m_names.append(name);
    m_asides.insert(name, target);
}

QString SyncTemporaryRecordFile::asideEntry(const QString& name, const QString& target)
{
    // JSON keeps a name with a line break on one line.
    return QString::fromUtf8(QJsonDocument(QJsonArray { name, target }).toJson(QJsonDocument::Compact));
}

QByteArray SyncTemporaryRecordFile::line(const Reservation& reservation)
{
    QJsonObject object { { QStringLiteral("reserved"), reservation.path } };
    // As text: a JSON number would not keep every 64-bit value.
    if (reservation.file) {
        object.insert(QStringLiteral("device"), QString::number(reservation.file->device));
        object.insert(QStringLiteral("inode"), QString::number(reservation.file->inode));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray SyncTemporaryRecordFile::contents(
    const QString& root, const QStringList& names, const QList<Reservation>& reservations)
{
    // read depends on this order: the root on the first line, names and reservations after it.
    QByteArray bytes = QJsonDocument(QJsonArray { root }).toJson(QJsonDocument::Compact) + '\n';
    for (const QString& name : names)
        bytes += name.toUtf8() + '\n';
    for (const Reservation& reservation : reservations)
        bytes += line(reservation);
    return bytes;
}
