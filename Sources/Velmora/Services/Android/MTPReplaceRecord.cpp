/*
 * Persists each pending replace as a compact JSON file in a private folder, named by a digest of
 * the phone's identifier plus a UUID. The record holds an exclusive non-blocking flock on the file
 * through its open descriptor. create() writes the file under a hidden name and renames it into
 * view, keeping the lock. takeIdle() opens the phone's visible files, skips those another
 * descriptor has locked, and decodes the rest. The lock lasts until the record is destroyed;
 * remove() only unlinks the file, and missedLongEnough() rewrites it in place through the same
 * descriptor.
 */
#include "MTPReplaceRecord.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DescriptorIO.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLocked(const QString& path, int flags)
{
    // Mode 0600 applies only when O_CREAT makes the file. O_CLOEXEC keeps the descriptor, and with
    // it the lock, out of programs started by exec.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    int status;
    // LOCK_NB makes a file already locked through another descriptor fail at once instead of
    // waiting; only an interrupted call is retried.
    do
        status = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

QByteArray encoded(const MTPReplaceRecord::Replace& replace)
{
    // The storage ID goes in as qint64, which a JSON number holds exactly for every quint32.
    QJsonObject object {
        { QStringLiteral("device"), replace.deviceID },
        { QStringLiteral("storage"), qint64(replace.storageID) },
        { QStringLiteral("folder"), replace.folder },
        { QStringLiteral("name"), replace.name },
        { QStringLiteral("temporary"), replace.temporaryName },
        { QStringLiteral("aside"), replace.asideName },
    };
    if (replace.missedSince)
        object.insert(QStringLiteral("missedSince"), replace.missedSince->toSecsSinceEpoch());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<MTPReplaceRecord::Replace> decoded(const QByteArray& bytes)
{
    // Bytes that are not a JSON object give an empty object, so every string comes out empty and
    // the check below rejects the record.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    MTPReplaceRecord::Replace replace;
    replace.deviceID = object.value(QStringLiteral("device")).toString();
    replace.storageID = quint32(object.value(QStringLiteral("storage")).toInteger());
    replace.folder = object.value(QStringLiteral("folder")).toString();
    replace.name = object.value(QStringLiteral("name")).toString();
    replace.temporaryName = object.value(QStringLiteral("temporary")).toString();
    replace.asideName = object.value(QStringLiteral("aside")).toString();
    if (const QJsonValue missed = object.value(QStringLiteral("missedSince")); missed.isDouble())
        replace.missedSince = QDateTime::fromSecsSinceEpoch(missed.toInteger(), Qt::UTC);
    // The storage ID is not checked; a missing one reads as 0.
    if (replace.deviceID.isEmpty() || replace.folder.isEmpty() || replace.name.isEmpty()
        || replace.temporaryName.isEmpty() || replace.asideName.isEmpty())
        return std::nullopt;
    return replace;
}

} // namespace

MTPReplaceRecord::MTPReplaceRecord(int descriptor, QString path, Replace replace)
    : m_descriptor(descriptor)
    , m_path(std::move(path))
    , m_replace(std::move(replace))
{
}

MTPReplaceRecord::~MTPReplaceRecord()
{
    ::close(m_descriptor);
}

QString MTPReplaceRecord::stemOf(const QString& deviceID)
{
    // A udid may hold any character; the file's name holds a digest of it.
    return QString::fromLatin1(
        QCryptographicHash::hash(deviceID.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

std::unique_ptr<MTPReplaceRecord> MTPReplaceRecord::create(const QString& folder, const Replace& replace)
{
    PrivateFolder::ensure(folder);
    const auto cannotWrite = [&folder] {
        return VelmoraError::fileIOError(QStringLiteral("Cannot write a record in the folder %1: %2")
                                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    };
    // The stem is 16 hex characters of the SHA-1 digest, a dash and a fresh UUID. Each record of
    // one phone so gets a name of its own, and O_EXCL below fails rather than reuse an existing
    // file.
    const QString stem
        = stemOf(replace.deviceID) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Written under a name no reader looks at, so that none ever reads it half made; the lock goes with
    // it to its own name.
    const QString unfinished = QDir(folder).filePath(QLatin1Char('.') + stem);
    const QString path = QDir(folder).filePath(stem + QLatin1String(suffix));
    const int descriptor = openLocked(unfinished, O_RDWR | O_CREAT | O_EXCL);
    if (descriptor < 0)
        throw cannotWrite();
    if (!DescriptorIO::writeAt(descriptor, 0, encoded(replace))
        || ::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(path).constData()) != 0) {
        // The error is built first so that its message takes errno from the failed write or
        // rename, before unlink and close can change it.
        const VelmoraError error = cannotWrite();
        ::unlink(QFile::encodeName(unfinished).constData());
        ::close(descriptor);
        throw error;
    }
    // The record owns the descriptor from here on; its destructor closes it, which releases the
    // lock.
    return std::unique_ptr<MTPReplaceRecord>(new MTPReplaceRecord(descriptor, path, replace));
}

std::vector<std::unique_ptr<MTPReplaceRecord>> MTPReplaceRecord::takeIdle(
    const QString& folder, const QString& deviceID)
{
    std::vector<std::unique_ptr<MTPReplaceRecord>> records;
    const QDir directory(folder);
    // The unfinished files start with a dot and lack the suffix, so this pattern passes them over.
    const QStringList names = directory.entryList(
        { stemOf(deviceID) + QStringLiteral("-*") + QLatin1String(suffix) }, QDir::Files);
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        const int descriptor = openLocked(path, O_RDWR);
        if (descriptor < 0)
            continue; // a replace is running, or the record has just gone
        const std::optional<QByteArray> bytes = DescriptorIO::readAll(descriptor);
        const std::optional<Replace> replace = bytes ? decoded(*bytes) : std::nullopt;
        // Different identifiers can share the 16 digest characters in the name, so the identifier
        // stored inside the file decides.
        if (!replace || replace->deviceID != deviceID) {
            ::close(descriptor);
            continue;
        }
        // Each returned record keeps its file locked, so another takeIdle() skips it until the
        // record is destroyed.
        records.push_back(
            std::unique_ptr<MTPReplaceRecord>(new MTPReplaceRecord(descriptor, path, *replace)));
    }
    return records;
}

void MTPReplaceRecord::remove()
{
    // A file already gone counts as removed. The lock is released only when the destructor closes
    // the descriptor.
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        qCWarning(DiagnosticsLogger::shared().mtp, "Could not remove the record %s: %s",
            qUtf8Printable(m_path), std::strerror(errno));
}

bool MTPReplaceRecord::missedLongEnough(const QDateTime& now)
{
    // expiry is 672 hours, 2,419,200 seconds. A first miss 2,419,199 seconds ago still gives
    // false; one 2,419,200 seconds ago gives true.
    if (m_replace.missedSince)
        return m_replace.missedSince->secsTo(now) >= std::chrono::seconds(expiry).count();
    m_replace.missedSince = now;
    // Rewritten in place, in one write, under the lock this record holds (like its first writing, not
    // flushed to the disk). A failure only puts the expiry off.
    const QByteArray bytes = encoded(m_replace);
    // ftruncate cuts the file to the new length so no bytes of earlier content stay after the
    // JSON. The in-memory missedSince stays set even when the write fails.
    if (!DescriptorIO::writeAt(m_descriptor, 0, bytes) || ::ftruncate(m_descriptor, bytes.size()) != 0)
        qCWarning(DiagnosticsLogger::shared().mtp, "Could not note the missed replace of %s: %s",
            qUtf8Printable(m_replace.name), std::strerror(errno));
    return false;
}
