#include "Breadcrumbs.h"

namespace {

PathComponent crumb(const QString& name, const QString& path)
{
    return { QUuid::createUuid(), name, path };
}

// Appends one crumb per non-empty component of `rest`, each opening `base` followed by the components
// up to it.
void appendFolders(QList<PathComponent>& trail, QString base, const QString& rest)
{
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        base += QLatin1Char('/') + part;
        trail.append(crumb(part, base));
    }
}

} // namespace

namespace Breadcrumbs {

QList<PathComponent> forContainer(const QString& path, const QString& rootPath, const QString& appName)
{
    QList<PathComponent> trail {
        crumb(appName.isEmpty() ? QString::fromLatin1(defaultAppName) : appName, rootPath),
    };
    const QString shownPath = path.isEmpty() ? QStringLiteral("/") : path;
    if (shownPath == rootPath || shownPath == QLatin1String("/"))
        return trail;

    const bool rootIsTop = rootPath.isEmpty() || rootPath == QLatin1String("/");
    QString rest = shownPath;
    if (!rootIsTop && rest.startsWith(rootPath))
        rest.remove(0, rootPath.size());
    appendFolders(trail, rootPath == QLatin1String("/") ? QString() : rootPath, rest);
    return trail;
}

QList<PathComponent> forAndroid(const QString& path)
{
    const QString root = QString::fromLatin1(androidStorageRoot);
    QList<PathComponent> trail { crumb(QString::fromLatin1(androidStorageName), root) };
    // Only /sdcard itself and what lies below it: a plain prefix would take "/sdcardX/a" for a folder
    // "X" inside /sdcard, and its crumbs would open folders other than the ones they name.
    const bool insideStorage = path == root || path.startsWith(root + QLatin1Char('/'));
    if (insideStorage)
        appendFolders(trail, root, path.mid(root.size()));
    else
        appendFolders(trail, QString(), path);
    return trail;
}

} // namespace Breadcrumbs
