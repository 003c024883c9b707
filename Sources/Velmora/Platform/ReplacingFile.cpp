#include "ReplacingFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr int nameAttempts = 100;

QString randomSuffix()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int index = 0; index < 6; ++index)
        suffix.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]));
    return suffix;
}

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
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        m_file.setFileName(m_destination + QLatin1Char('.') + randomSuffix());
        if (m_file.open(mode, creation)) {
            m_pending = true;
            if (replacingFile)
                m_file.setPermissions(existing.permissions());
            return true;
        }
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

QString ReplacingFile::temporaryPath() const
{
    return m_pending ? m_file.fileName() : QString();
}
