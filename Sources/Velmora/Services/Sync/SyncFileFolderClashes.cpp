#include "SyncFileFolderClashes.h"

#include "Services/Sync/SyncPathIndex.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace {

// The first of the path's folders (in canonical form) for which isFile() holds.
template <typename IsFile> QString firstFileAbove(const QString& canonicalPath, IsFile isFile)
{
    for (qsizetype slash = canonicalPath.indexOf(QLatin1Char('/')); slash > 0;
         slash = canonicalPath.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = canonicalPath.left(slash);
        if (isFile(folder))
            return folder;
    }
    return QString();
}

} // namespace

QList<SyncFileFolderClashes::Clash> SyncFileFolderClashes::find(
    const SyncFileMap& localScan, const SyncFileMap& deviceScan)
{
    const SyncPathIndex local(localScan);
    const SyncPathIndex device(deviceScan);
    QMap<QString, Clash> found;
    const auto look
        = [&found](const SyncPathIndex& withFolders, const SyncPathIndex& withFiles, bool fileOnComputer) {
              for (const QString& path : withFolders.canonicalPaths()) {
                  const QString file = firstFileAbove(
                      path, [&](const QString& folder) { return withFiles.contains(folder); });
                  if (!file.isEmpty())
                      found.insert(file, Clash { withFiles.spelling(file), fileOnComputer });
              }
          };
    look(local, device, false);
    look(device, local, true);
    return found.values();
}

SyncFileMap SyncFileFolderClashes::without(const SyncFileMap& scan, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return scan;
    QSet<QString> paths;
    for (const Clash& clash : clashes)
        paths.insert(SyncPathIndex::canonical(clash.path));
    SyncFileMap kept;
    for (auto file = scan.cbegin(); file != scan.cend(); ++file) {
        const QString path = SyncPathIndex::canonical(file.key());
        if (!paths.contains(path)
            && firstFileAbove(path, [&](const QString& folder) { return paths.contains(folder); }).isEmpty())
            kept.insert(file.key(), file.value());
    }
    return kept;
}

QString SyncFileFolderClashes::describe(const QList<Clash>& clashes, DevicePlatform platform)
{
    if (clashes.isEmpty())
        return QString();
    const QString device
        = platform == DevicePlatform::android ? QStringLiteral("Android") : QStringLiteral("iPhone");
    QStringList parts;
    for (const Clash& clash : clashes) {
        parts.append(clash.fileOnComputer
                ? QStringLiteral("%1 is a file on Computer and a folder on %2").arg(clash.path, device)
                : QStringLiteral("%1 is a folder on Computer and a file on %2").arg(clash.path, device));
    }
    return parts.join(QStringLiteral("; ")) + QStringLiteral(": not synced");
}
