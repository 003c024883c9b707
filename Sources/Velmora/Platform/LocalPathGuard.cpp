/*
 * Decides which device-supplied names and paths may become local paths. isSafeName() checks a
 * single component, resolveInside() checks a relative path both by its components and by the
 * cleaned result, and requireChild() combines the two and throws on failure.
 */
#include "LocalPathGuard.h"

#include "Bridge/VelmoraError.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStringList>

bool LocalPathGuard::isSafeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool LocalPathGuard::acceptsListedName(const QString& name, const QLoggingCategory& category)
{
    if (isSafeName(name))
        return true;
    qCWarning(category, "Skipped an entry with an unusable name: %s", qUtf8Printable(name));
    return false;
}

std::optional<QString> LocalPathGuard::resolveInside(const QString& folder, const QString& relativePath)
{
    if (folder.isEmpty() || folder.contains(QChar(0)))
        return std::nullopt;
    if (relativePath.contains(QChar(0)))
        return std::nullopt;
    // Empty and "." components go nowhere; ".." is the only way up.
    const QStringList components = relativePath.split(QLatin1Char('/'));
    // Only an exact ".." component is refused; "..." or "a..b" pass as ordinary names.
    if (components.contains(QStringLiteral("..")))
        return std::nullopt;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // For folder "/data" and relativePath "/a//b", the join "/data//a//b" is cleaned to
    // "/data/a/b".
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    // Checked again on the cleaned text, so that no future change of the rules above can let a path out.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // For folder "/", an empty relativePath cleans to "/" itself, which only the length test
    // refuses.
    if (!joined.startsWith(prefix) || joined.size() <= prefix.size())
        return std::nullopt;
    return joined;
}

QString LocalPathGuard::requireChild(const QString& folder, const QString& name)
{
    if (isSafeName(name)) {
        if (std::optional<QString> path = resolveInside(folder, name))
            return *path;
    }
    throw VelmoraError::fileIOError(QStringLiteral("Unsafe name from the device: %1").arg(name));
}
