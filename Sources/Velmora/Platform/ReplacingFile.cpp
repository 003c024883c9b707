/*
 * Writes a destination's replacement under a temporary name in the same folder, made through
 * LocalTemporaryRecord::makeTemporary. open() must come before write() and commit(), and m_pending
 * says whether a temporary exists. commit() renames it over the destination and drops it from the
 * record. discard(), which the destructor also runs, removes it.
 */
#include "ReplacingFile.h"

#include "LocalTemporaryRecord.h"

#include <QFileInfo>

#include <cstdio>

ReplacingFile::ReplacingFile(const QString& destination)
    : m_destination(destination)
{
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::open()
{
    m_errorString.clear();
    // A second open() while a temporary is pending fails, so an unfinished write is never dropped
    // unseen.
    if (m_pending)
        return false;
    const QFileInfo existing(m_destination);
    // A link, even one to a file, counts as nothing to replace: the temporary gets the broad
    // creation mode, and the link itself is renamed over.
    const bool replacingFile = existing.isFile() && !existing.isSymLink();
    // Readable by nobody else until the replaced file's permissions are copied.
    const QFileDevice::Permissions creation = replacingFile
        ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Callers write whole chunks: a buffer of Qt's own would only copy them once more.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    const QString made
        = LocalTemporaryRecord::makeTemporary(existing.absolutePath(), [&](const QString& path) {
              m_file.setFileName(path);
              if (m_file.open(mode, creation))
                  return true;
              m_errorString = m_file.errorString();
              return false;
          });
    // An empty result with no open error recorded means makeTemporary gave up without a failed
    // open; that case is reported as the application ending.
    if (made.isEmpty()) {
        m_file.setFileName(QString());
        if (m_errorString.isEmpty())
            m_errorString = QStringLiteral("The application is ending");
        return false;
    }
    // Clears any message an earlier failed open left, so errorString() is empty after a success.
    m_errorString.clear();
    m_pending = true;
    // Copied before any data is written, while the file still has its hidden name: a 0755 script's
    // replacement is 0755 too.
    if (replacingFile)
        m_file.setPermissions(existing.permissions());
    return true;
}

bool ReplacingFile::write(const char* data, qint64 length)
{
    // Gives false both before open() and on a short write; the temporary then stays pending until
    // commit() or discard().
    return m_pending && m_file.write(data, length) == length;
}

bool ReplacingFile::commit()
{
    if (!m_pending)
        return false;
    // Closing here lets any error from the final write show in error() before the rename, so a
    // faulty file never takes the destination's place.
    m_file.close();
    if (m_file.error() != QFileDevice::NoError
        || std::rename(
               QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_destination).constData())
            != 0) {
        discard();
        return false;
    }
    m_pending = false;
    // After the rename the temporary name no longer exists, so it leaves the record.
    // temporaryPath() is empty from now on.
    LocalTemporaryRecord::temporaryGone(m_file.fileName());
    return true;
}

void ReplacingFile::discard()
{
    if (!m_pending)
        return;
    m_file.close();
    const QString temporary = m_file.fileName();
    QFile::remove(temporary);
    // One that could not be removed stays taken for there, for the end of the application to remove.
    if (!QFileInfo::exists(temporary))
        LocalTemporaryRecord::temporaryGone(temporary);
    m_pending = false;
}

QString ReplacingFile::errorString() const
{
    return m_errorString;
}

QString ReplacingFile::temporaryPath() const
{
    return m_pending ? m_file.fileName() : QString();
}
