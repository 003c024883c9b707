#include "DeletionCandidateFinder.h"

#include "Services/Sync/SyncPathIndex.h"

#include <algorithm>

QList<DeletionCandidate> DeletionCandidateFinder::find(const SyncFileMap& baseEntries,
    const SyncFileMap& localScan, const SyncFileMap& deviceScan, SyncMode mode, bool deleteSyncEnabled,
    DevicePlatform platform)
{
    if (!deleteSyncEnabled || mode != SyncMode::biDirectional || baseEntries.isEmpty())
        return {};
    if (localScan.isEmpty() || deviceScan.isEmpty())
        return {};

    const SyncPathIndex localIndex(localScan);
    const SyncPathIndex deviceIndex(deviceScan);
    QStringList tracked;
    tracked.reserve(baseEntries.size());
    for (auto entry = baseEntries.keyBegin(); entry != baseEntries.keyEnd(); ++entry)
        tracked.append(SyncPathIndex::canonical(*entry));
    std::sort(tracked.begin(), tracked.end());
    tracked.erase(std::unique(tracked.begin(), tracked.end()), tracked.end());

    const auto deviceSide = platform == DevicePlatform::android
        ? DeletionCandidate::DeletionLocation::remoteAndroid
        : DeletionCandidate::DeletionLocation::remoteiPhone;
    QList<DeletionCandidate> candidates;
    for (const QString& path : tracked) {
        const bool onComputer = localIndex.contains(path);
        const bool onDevice = deviceIndex.contains(path);
        if (onComputer == onDevice)
            continue;
        if (onDevice)
            candidates.append({ QUuid::createUuid(), deviceIndex.spelling(path), deviceSide });
        else
            candidates.append({ QUuid::createUuid(), localIndex.spelling(path),
                DeletionCandidate::DeletionLocation::localMac });
    }
    return candidates;
}
