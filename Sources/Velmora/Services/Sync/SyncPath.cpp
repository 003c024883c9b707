/*
 * Builds and splits slash-separated relative and device paths by string work alone, without
 * touching any file system.
 */
#include "SyncPath.h"

#include "Models/Sync/SyncManifest.h"

bool SyncPath::takesPart(const QString& name)
{
    // An empty name does not begin with "." and so takes part.
    return !name.startsWith(QLatin1Char('.'));
}

QString SyncPath::relativeChild(const QString& prefix, const QString& name)
{
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

QString SyncPath::join(const QString& base, const QString& name)
{
    // An empty base gives "/name", since "" does not end with "/".
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

QString SyncPath::parent(const QString& path)
{
    qsizetype end = path.size();
    // Trailing slashes are skipped, but a lone "/" is kept (end stays at 1).
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (slash < 0)
        return QString();
    qsizetype parentEnd = slash;
    while (parentEnd > 0 && path[parentEnd - 1] == QLatin1Char('/'))
        --parentEnd;
    // Repeated slashes before the last component fold away: "/A//b" finds the slash at 3, steps
    // back to 2 and gives "/A"; "/c.txt" steps back to 0 and gives "/".
    return parentEnd == 0 ? QStringLiteral("/") : path.left(parentEnd);
}

QString SyncPath::lastComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    // A bare name has no slash (-1), so the whole name is returned; "/A/B/" gives "B".
    return path.mid(slash + 1, end - slash - 1);
}

QString SyncPath::manifestLocation(const QString& remoteRoot)
{
    return join(remoteRoot, SyncManifest::fileName);
}
