/*
 * Computes parent paths by string work on '/'-separated paths, and the folder that going up opens,
 * which stays within the root except on Android.
 */
#include "ParentFolder.h"

namespace {

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

namespace ParentFolder {

QString removingLastComponent(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    // Trimming again drops doubled slashes: "a//b" gives "a".
    return withoutTrailingSlashes(trimmed.left(slash));
}

std::optional<QString> upTarget(const QString& currentPath, const QString& rootPath, bool isAndroid)
{
    if (currentPath == rootPath || currentPath == QLatin1String("/"))
        return std::nullopt;
    const QString parent = removingLastComponent(currentPath);
    if (parent.isEmpty() || parent == QLatin1String("/"))
        return rootPath;
    // The prefix test is textual. With root "/r/app", current "/r/app/x/y" gives "/r/app/x";
    // current "/other/y" gives "/other", which fails the test and opens "/r/app".
    if (isAndroid || parent.startsWith(rootPath))
        return parent;
    return rootPath;
}

} // namespace ParentFolder
