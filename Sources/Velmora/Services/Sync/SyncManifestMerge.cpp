#include "SyncManifestMerge.h"

#include <algorithm>

SyncManifest SyncManifestMerge::merge(
    const std::optional<SyncManifest>& localCopy, const std::optional<SyncManifest>& deviceCopy)
{
    SyncManifest merged;
    if (deviceCopy)
        merged.hosts = deviceCopy->hosts;
    if (localCopy) {
        // Unconditional: this computer's copy is the one it wrote last, whatever the dates say.
        for (auto host = localCopy->hosts.cbegin(); host != localCopy->hosts.cend(); ++host)
            merged.hosts.insert(host.key(), host.value());
    }
    merged.version = std::max(deviceCopy ? deviceCopy->version : SyncManifest::initialVersion,
        localCopy ? localCopy->version : SyncManifest::initialVersion);
    return merged;
}
