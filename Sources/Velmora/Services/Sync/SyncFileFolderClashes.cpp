/*
 * Finds the relative paths that are a file on one side of a pair and a folder on the other, then
 * keeps the run away from them. find() gives the clashes; leaveOut(plan), keepBaseEntries() and
 * describe() take that list, so they follow it. The path checks go through canonical forms and
 * firstFileAbove(). leaveOut() for deletion candidates builds no clash list: it checks each
 * candidate against both scans.
 */
#include "SyncFileFolderClashes.h"

#include "Services/Sync/SyncBaseEntries.h"
#include "Services/Sync/SyncPathIndex.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace {

// The first of the path's folders (in canonical form) for which isFile() holds.
template <typename IsFile> QString firstFileAbove(const QString& canonicalPath, IsFile isFile)
{
    // Only the prefixes that end before a slash are tried, shortest first, and the path itself
    // never is. For "a/b/c.txt" that is "a", then "a/b". The loop ends when indexOf() gives -1.
    for (qsizetype slash = canonicalPath.indexOf(QLatin1Char('/')); slash > 0;
         slash = canonicalPath.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = canonicalPath.left(slash);
        if (isFile(folder))
            return folder;
    }
    return QString();
}

QSet<QString> canonicalSet(const QStringList& paths)
{
    QSet<QString> set;
    set.reserve(paths.size());
    for (const QString& path : paths)
        set.insert(SyncPathIndex::canonical(path));
    return set;
}

} // namespace

QList<SyncFileFolderClashes::Clash> SyncFileFolderClashes::find(
    const SyncPlan& plan, const QStringList& localFolders, const QStringList& deviceFolders)
{
    // The paths on one side only, by canonical form, with that side's spelling.
    QHash<QString, QString> onlyLocal;
    QHash<QString, QString> onlyDevice;
    for (const SyncPlannedAction& action : plan.actions) {
        // An action with an entry on both sides holds the same kind on each, so only one-sided
        // paths can clash.
        if (action.localEntry && !action.deviceEntry)
            onlyLocal.insert(SyncPathIndex::canonical(action.localRelativePath), action.localRelativePath);
        else if (action.deviceEntry && !action.localEntry)
            onlyDevice.insert(SyncPathIndex::canonical(action.relPath), action.relPath);
    }
    // Keyed by the file's canonical form, so that several paths below one file give a single
    // clash. values() then comes in code point order, as the header promises.
    QMap<QString, Clash> found;
    const auto look = [&found](const QHash<QString, QString>& withFolders,
                          const QHash<QString, QString>& withFiles, bool fileOnComputer) {
        for (auto path = withFolders.cbegin(); path != withFolders.cend(); ++path) {
            // With local "Docs/a.txt" and device "Docs", this finds "Docs". The clash is stored
            // with the device's spelling and fileOnComputer false, since the file is on the
            // device.
            const QString file = firstFileAbove(
                path.key(), [&](const QString& folder) { return withFiles.contains(folder); });
            if (!file.isEmpty())
                found.insert(file, Clash { withFiles.value(file), fileOnComputer });
        }
    };
    // A clash needs a one-sided path on each side, so look() would find nothing when either side
    // has none.
    if (!onlyLocal.isEmpty() && !onlyDevice.isEmpty()) {
        look(onlyLocal, onlyDevice, false);
        look(onlyDevice, onlyLocal, true);
    }
    // Folders that no file names: a file on one side only against a folder of its name on the other.
    const auto lookAtFolders = [&found](const QHash<QString, QString>& withFiles, const QStringList& folders,
                                   bool fileOnComputer) {
        // Skips building the canonical set of a side's folders when there is no file to match them
        // against.
        if (withFiles.isEmpty())
            return;
        for (const QString& folder : canonicalSet(folders)) {
            if (const auto file = withFiles.constFind(folder); file != withFiles.cend())
                found.insert(folder, Clash { file.value(), fileOnComputer });
        }
    };
    // A computer-only file against a folder the device scan entered, including an empty one that
    // no planned path lies in.
    lookAtFolders(onlyLocal, deviceFolders, true);
    lookAtFolders(onlyDevice, localFolders, false);
    return found.values();
}

void SyncFileFolderClashes::leaveOut(SyncPlan& plan, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return;
    QSet<QString> paths;
    for (const Clash& clash : clashes)
        paths.insert(SyncPathIndex::canonical(clash.path));
    plan.actions.removeIf([&](const SyncPlannedAction& action) {
        const QString path = SyncPathIndex::canonical(action.relPath);
        // With a clash at "Docs", both "Docs" and "Docs/x/y.txt" match, and the second matches
        // through its prefix "Docs".
        const bool clashing = paths.contains(path)
            || !firstFileAbove(path, [&](const QString& folder) { return paths.contains(folder); }).isEmpty();
        // Only copies were counted in the plan's totals, so only copies are taken out of them.
        if (clashing && action.isCopy()) {
            --plan.totalFiles;
            plan.totalBytes -= action.size;
        }
        return clashing;
    });
}

void SyncFileFolderClashes::leaveOut(
    QList<DeletionCandidate>& candidates, const ScannedSide& computer, const ScannedSide& device)
{
    if (candidates.isEmpty())
        return;
    const SyncPathIndex computerFiles(computer.files);
    const SyncPathIndex deviceFiles(device.files);
    const QSet<QString> computerFolders = canonicalSet(computer.folders);
    const QSet<QString> deviceFolders = canonicalSet(device.folders);
    candidates.removeIf([&](const DeletionCandidate& candidate) {
        // The candidate is a file on the side where it would be deleted and gone from the other side: a
        // clash there is a folder of its name on the other side, or a folder above it that the other
        // side holds as a file.
        const bool onComputer = candidate.targetLocation == DeletionCandidate::DeletionLocation::localMac;
        const SyncPathIndex& otherFiles = onComputer ? deviceFiles : computerFiles;
        const auto isOtherSidesFile = [&](const QString& folder) { return otherFiles.contains(folder); };
        const QString path = SyncPathIndex::canonical(candidate.relativePath);
        return (onComputer ? deviceFolders : computerFolders).contains(path)
            || !firstFileAbove(path, isOtherSidesFile).isEmpty();
    });
}

void SyncFileFolderClashes::keepBaseEntries(
    SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return;
    QSet<QString> paths;
    for (const Clash& clash : clashes)
        paths.insert(SyncPathIndex::canonical(clash.path));
    // Uses the same at-or-below test as leaveOut(plan), so that the base entries are kept for
    // exactly the paths whose actions were dropped.
    SyncBaseEntries::carryOver(newBaseEntries, baseEntries, [&](const QString& relativePath) {
        const QString path = SyncPathIndex::canonical(relativePath);
        return paths.contains(path)
            || !firstFileAbove(path, [&](const QString& folder) { return paths.contains(folder); }).isEmpty();
    });
}

QString SyncFileFolderClashes::describe(const QList<Clash>& clashes, DevicePlatform platform)
{
    if (clashes.isEmpty())
        return QString();
    // Any platform other than Android is named "iPhone".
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
