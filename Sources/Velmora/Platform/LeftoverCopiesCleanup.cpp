#include "LeftoverCopiesCleanup.h"

#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

LeftoverCopiesCleanup::LeftoverCopiesCleanup(QString privateRoot, QStringList folderNames)
    : m_root(std::move(privateRoot))
    , m_folderNames(std::move(folderNames))
{
}

LeftoverCopiesCleanup::~LeftoverCopiesCleanup() = default;

QStringList LeftoverCopiesCleanup::run()
{
    try {
        // A folder someone else planted is neither used nor emptied.
        PrivateFolder::ensure(m_root);
    } catch (const std::exception&) {
        return {};
    }
    m_lock = std::make_unique<QLockFile>(m_root + QLatin1Char('/') + lockFileName);
    // A lock left by a run that ended without removing it (a crash) is taken over: its process is gone.
    if (!m_lock->tryLock(0))
        return {};

    QStringList removed;
    for (const QString& name : m_folderNames) {
        const QString path = m_root + QLatin1Char('/') + name;
        const QFileInfo folder(path);
        if (folder.isSymLink()) {
            // Only the link itself goes, never what it points at.
            if (QFile::remove(path))
                removed.append(name);
            continue;
        }
        if (folder.isDir() && QDir(path).removeRecursively())
            removed.append(name);
    }
    return removed;
}
