/*
 * Keeps noted link paths with their trailing slashes removed. A path is checked by testing it and
 * each parent up toward the root against that set, throwing at the first match.
 */
#include "RemoteLinkGuard.h"

#include "Bridge/VelmoraError.h"
#include "Services/Sync/SyncPath.h"

namespace {

QString withoutTrailingSlashes(const QString& path)
{
    QString trimmed = path;
    // The size check keeps a lone "/" intact, so "/a//" becomes "/a" while "/" stays "/".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

} // namespace

void RemoteLinkGuard::note(const QString& linkPath)
{
    m_links.insert(withoutTrailingSlashes(linkPath));
}

void RemoteLinkGuard::requireNoLinkOn(const QString& path) const
{
    if (m_links.isEmpty())
        return;
    for (QString current = withoutTrailingSlashes(path); !current.isEmpty() && current != QLatin1String("/");
         current = SyncPath::parent(current)) {
        if (m_links.contains(current))
            throw VelmoraError::fileIOError(
                QStringLiteral("The path %1 on the device goes through the link %2").arg(path, current));
    }
}
