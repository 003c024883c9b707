#pragma once

#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncManifest.h"
#include "Models/Sync/SyncPair.h"

#include <QString>

#include <functional>

// This computer's base entries for a pair: the files its last successful run of the pair left, as its
// host entry in the merged manifest records them. The entry counts only when it was written for this
// pair: the same device, device folder and computer folder. An entry of another pair (two pairs sharing
// a folder on one side, or a folder that was paired elsewhere before) would make files look deleted or
// changed that this pair never saw, so the pair then runs as a first sync.
class SyncBaseEntries {
public:
    static SyncFileMap forPair(const SyncManifest& merged, const QString& hostID, const SyncPair& pair);
    // The entries that a manifest can hold: one whose date the manifest's form cannot write (outside
    // the years 1 to 9999) is left out, and its file runs as a first sync next time.
    static SyncFileMap recordable(const SyncFileMap& entries);
    // Carries the base entries of the paths a run left out (isLeftOut) into its new base entries, where
    // they hold no entry of the path in any spelling: the next run then sees those paths as the last run
    // that synced them left them, and moves only what changed since.
    static void carryOver(SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries,
        const std::function<bool(const QString& relativePath)>& isLeftOut);
};
