#pragma once

#include "Models/Devices/DevicePlatform.h"
#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncMode.h"
#include "Services/Sync/DeletionCandidate.h"

#include <QList>

// Which files a run offers for deletion: those among this computer's base entries that are gone from
// exactly one side since the last run. Only a bi-directional pair with deletion sync on propagates
// deletions, and only presence counts (a file changed on one side is not a candidate). Paths are
// compared under canonical equivalence; a candidate carries the spelling of the side that still holds
// the file, which is where it would be deleted.
//
// A side that scans empty while files were tracked proposes nothing: a folder emptied all at once is
// far more often a storage that is not there (unmounted, replaced, not yet readable) than the user's
// wish to delete everything on the other side.
class DeletionCandidateFinder {
public:
    // Candidates in code point order of their canonical paths, each with a new random id.
    static QList<DeletionCandidate> find(const SyncFileMap& baseEntries, const SyncFileMap& localScan,
        const SyncFileMap& deviceScan, SyncMode mode, bool deleteSyncEnabled, DevicePlatform platform);
};
