/*
 * Walks the canonical paths of the base entries in sorted order and looks each one up in both
 * scans' indexes. A path found on exactly one side becomes a candidate for deletion there, unless
 * that copy changed since the base entry was recorded.
 */
#include "DeletionCandidateFinder.h"

#include "Services/Sync/SyncPathIndex.h"
#include "Services/Sync/SyncPlanner.h"

#include <algorithm>

QList<DeletionCandidate> DeletionCandidateFinder::find(const SyncFileMap& baseEntries,
    const SyncFileMap& localScan, const SyncFileMap& deviceScan, SyncMode mode, bool deleteSyncEnabled,
    DevicePlatform platform)
{
    // Empty base entries or an empty scan give no candidates, before any index is built.
    if (!deleteSyncEnabled || mode != SyncMode::biDirectional || baseEntries.isEmpty())
        return {};
    if (localScan.isEmpty() || deviceScan.isEmpty())
        return {};

    const SyncPathIndex localIndex(localScan);
    const SyncPathIndex deviceIndex(deviceScan);
    const SyncPathIndex baseIndex(baseEntries);
    QStringList tracked = baseIndex.canonicalPaths();
    // The sort makes the candidates come in a fixed order, whatever order the base map iterates
    // in.
    std::sort(tracked.begin(), tracked.end());

    // Any platform other than Android counts as the iPhone side.
    const auto deviceSide = platform == DevicePlatform::android
        ? DeletionCandidate::DeletionLocation::remoteAndroid
        : DeletionCandidate::DeletionLocation::remoteiPhone;
    QList<DeletionCandidate> candidates;
    for (const QString& path : tracked) {
        const bool onComputer = localIndex.contains(path);
        const bool onDevice = deviceIndex.contains(path);
        // A path found on both sides has nothing to offer, and so does a path missing from both:
        // it was deleted on both sides.
        if (onComputer == onDevice)
            continue;
        // The copy left was edited since the last run: the edit wins over the deletion, and planning
        // copies it back to the side that lost it.
        const std::optional<SyncFileEntry> base = *baseIndex.entry(path);
        if (onDevice) {
            if (!SyncPlanner::deviceCopyHasChanged(*deviceIndex.entry(path), base))
                candidates.append({ QUuid::createUuid(), deviceIndex.spelling(path), deviceSide });
        } else if (!SyncPlanner::hasChanged(*localIndex.entry(path), base)) {
            candidates.append({ QUuid::createUuid(), localIndex.spelling(path),
                DeletionCandidate::DeletionLocation::localMac });
        }
    }
    return candidates;
}
