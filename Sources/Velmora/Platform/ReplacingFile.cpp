#include "ReplacingFile.h"

#include "HiddenTemporaryName.h"

#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int nameAttempts = 100;

} // namespace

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
    if (m_pending)
        return false;
    const QFileInfo existing(m_destination);
    const bool replacingFile = existing.isFile() && !existing.isSymLink();
    // Readable by nobody else until the replaced file's permissions are copied.
    const QFileDevice::Permissions creation = replacingFile
        ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Callers write whole chunks: a buffer of Qt's own would only copy them once more.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    const QString folder = existing.absolutePath() + QLatin1Char('/');
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        m_file.setFileName(folder + HiddenTemporaryName::make());
        if (m_file.open(mode, creation)) {
            m_pending = true;
            if (replacingFile)
                m_file.setPermissions(existing.permissions());
            return true;
        }
        m_errorString = m_file.errorString();
        // Anything but a name that is taken will not go away with another name.
        if (!QFileInfo(m_file.fileName()).isSymLink() && !QFileInfo::exists(m_file.fileName()))
            break;
    }
    m_file.setFileName(QString());
    return false;
}

bool ReplacingFile::write(const char* data, qint64 length)
{
    return m_pending && m_file.write(data, length) == length;
}

bool ReplacingFile::commit()
{
    if (!m_pending)
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError
        || std::rename(
               QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_destination).constData())
            != 0) {
        discard();
        return false;
    }
    m_pending = false;
    return true;
}

void ReplacingFile::discard()
{
    if (!m_pending)
        return;
    m_file.close();
    QFile::remove(m_file.fileName());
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
