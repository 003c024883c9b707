#pragma once

#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncMode.h"
#include "Services/Sync/SyncContentCheck.h"
#include "Services/Sync/SyncPlan.h"

#include <QString>

#include <chrono>
#include <optional>

// What planning decides from: both scans as the run made them after its deletion step, this
// computer's base entries (the files as the last run left them) and the pair's settings.
struct SyncPlanInput {
    const SyncFileMap& localScan;
    const SyncFileMap& deviceScan;
    const SyncFileMap& baseEntries;
    QString remoteRoot; // the pair's device folder
    SyncMode syncMode = SyncMode::biDirectional;
    bool moveFilesEnabled = false;
};

// Planning of a sync run: one action for every relative path present on either side, decided from
// the two copies (L, R), the base entry (B), the mode and the move option. Paths are compared under
// canonical equivalence (SyncPathIndex) and walked in code point order of their canonical form.
//
// Changes no file and has no state: the only calls out are the content checks, made one at a time and
// only for copies of equal size. A sample that agrees decides alone only while neither copy changed
// since the base entry (or the file is no longer than the sample); otherwise every byte is compared.
class SyncPlanner {
public:
    // A copy whose date moved by no more than this since its base entry, at an unchanged size, counts
    // as unchanged: file systems and transfers round modification dates differently.
    static constexpr std::chrono::milliseconds dateTolerance { 2000 };

    static SyncPlan plan(const SyncPlanInput& input, SyncContentCheck& check);

    // The action for one path. matching: the copies count as the same content (asked only when both
    // exist with equal sizes). A move-only outcome still needs every byte confirmed (plan() does that).
    // The empty file that a download cut short left holding the name of a file both sides held at the
    // base entry, which the device still holds, is downloaded over.
    static SyncPlannedAction::Kind decide(const std::optional<SyncFileEntry>& local,
        const std::optional<SyncFileEntry>& device, const std::optional<SyncFileEntry>& base, bool matching,
        SyncMode mode, bool moveFilesEnabled);

    // The computer's copy changed since the last run: no base entry, another size, or a date more than
    // the tolerance away from the base entry's.
    static bool hasChanged(const SyncFileEntry& copy, const std::optional<SyncFileEntry>& base);
    // The same test for the device's copy, against the date the base entry holds for that copy.
    static bool deviceCopyHasChanged(const SyncFileEntry& copy, const std::optional<SyncFileEntry>& base);
};
