#include "LeftoverCopiesCleanup.h"

#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <exception>

LeftoverCopiesCleanup::LeftoverCopiesCleanup(QString privateRoot, QStringList folderNames, Options options)
    : m_root(std::move(privateRoot))
    , m_folderNames(std::move(folderNames))
    , m_options(std::move(options))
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
    if (!removal.tryLock(int(m_options.removalWait.count())) || anotherRunIsAlive())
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
    QDir root(m_root);
    for (const QString& name : m_folderNames) {
        // A run that started while this one removes copies waits only so long for the removal, then makes
        // copies of its own in these folders: from then on they are its folders, and stay.
        if (anotherRunIsAlive())
            break;
        // What is moved aside can be removed at leisure: a folder of that name made afterwards by another
        // run is a new one, which the removal never reaches.
        const QString path = root.filePath(name);
        const QFileInfo current(path);
        const QString aside = root.filePath(
            QLatin1Char('.') + name + removingInfix + QUuid::createUuid().toString(QUuid::WithoutBraces));
        const bool movedAside = (current.isDir() || current.isSymLink()) && root.rename(path, aside);
        if (movedAside && m_options.removing)
            m_options.removing(name);
        if (movedAside && removeEntry(aside))
            removed.append(name);
        // Left aside by a removal that did not end, when its run ended on the way.
        const QStringList earlier
            = root.entryList({ QLatin1Char('.') + name + removingInfix + QLatin1Char('*') },
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& left : earlier)
            removeEntry(root.filePath(left));
    }
    return removed;
}

bool LeftoverCopiesCleanup::removeEntry(const QString& path)
{
    const QFileInfo entry(path);
    // Only a link itself goes, never what it points at.
    if (entry.isSymLink() || !entry.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}
