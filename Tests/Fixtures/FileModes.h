#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// The process's umask while the object lives.
class ProcessUmask {
public:
    explicit ProcessUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ProcessUmask() { ::umask(m_previous); }
    ProcessUmask(const ProcessUmask&) = delete;
    ProcessUmask& operator=(const ProcessUmask&) = delete;

private:
    mode_t m_previous;
};

// The mode bits of the entry at path (a link itself, not what it leads to) in octal ("640"); empty when
// there is nothing there.
inline QString octalModeOf(const QString& path)
{
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return QString::number(status.st_mode & 07777, 8);
}
