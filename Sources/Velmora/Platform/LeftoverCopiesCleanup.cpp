#include "LeftoverCopiesCleanup.h"

#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <exception>

namespace {

// How long a starting run waits for another one's removal of the copies before it leaves them.
constexpr int removalWaitMilliseconds = 10'000;

} // namespace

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
    // The claim comes first: a run that starts while this one looks at the claims then sees it.
    const QString claimName = claimPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + claimSuffix;
    m_claim = std::make_unique<QLockFile>(m_root + QLatin1Char('/') + claimName);
    if (!m_claim->tryLock(0)) {
        m_claim.reset();
        return {};
    }
    // A lock left by a run that ended while it removed copies is taken over: its process is gone.
    QLockFile removal(m_root + QLatin1Char('/') + lockFileName);
    if (!removal.tryLock(removalWaitMilliseconds) || anotherRunIsAlive())
        return {};
    return removeFolders();
}

bool LeftoverCopiesCleanup::anotherRunIsAlive() const
{
    const QString ownName = QFileInfo(m_claim->fileName()).fileName();
    const QStringList claims = QDir(m_root).entryList(
        { claimPrefix + QLatin1Char('*') + claimSuffix }, QDir::Files | QDir::Hidden | QDir::System);
    bool alive = false;
    for (const QString& name : claims) {
        if (name == ownName)
            continue;
        // Taking a claim succeeds only when the run that held it is gone; its file then goes with it.
        QLockFile claim(m_root + QLatin1Char('/') + name);
        if (claim.tryLock(0))
            claim.unlock();
        else
            alive = true;
    }
    return alive;
}

QStringList LeftoverCopiesCleanup::removeFolders() const
{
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
