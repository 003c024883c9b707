#pragma once

#include "Models/Sync/SyncManifest.h"

#include <optional>

// How a run combines the computer's copy and the device's copy of a pair's manifest into the merged
// manifest: every host entry of either copy, the computer's copy winning for a host that both hold, and
// the higher version of the two (a missing copy counts as version 1).
class SyncManifestMerge {
public:
    static SyncManifest merge(
        const std::optional<SyncManifest>& localCopy, const std::optional<SyncManifest>& deviceCopy);
};
