#include "SyncPlanner.h"

#include "Services/Sync/ContentSample.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncPathIndex.h"
#include "Services/Sync/SyncReservation.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Kind = SyncPlannedAction::Kind;

std::optional<SyncFileEntry> entryOf(const SyncPathIndex& index, const QString& canonicalPath)
{
    const SyncFileEntry* entry = index.entry(canonicalPath);
    return entry ? std::optional<SyncFileEntry>(*entry) : std::nullopt;
}

// The newer copy wins; equal dates upload.
Kind newerCopy(const SyncFileEntry& local, const SyncFileEntry& device)
{
    return local.modifiedDate >= device.modifiedDate ? Kind::upload : Kind::download;
}

Kind decideWithoutMove(const std::optional<SyncFileEntry>& local, const std::optional<SyncFileEntry>& device,
    const std::optional<SyncFileEntry>& base, SyncMode mode)
{
    switch (mode) {
    case SyncMode::toiPhone:
        return local ? Kind::upload : Kind::none;
    case SyncMode::toMac:
        return device ? Kind::download : Kind::none;
    case SyncMode::biDirectional:
        break;
    }
    if (!device)
        return Kind::upload;
    if (!local)
        return Kind::download;
    const bool localChanged = SyncPlanner::hasChanged(*local, base);
    const bool deviceChanged = SyncPlanner::deviceCopyHasChanged(*device, base);
    if (localChanged != deviceChanged)
        return localChanged ? Kind::upload : Kind::download;
    return newerCopy(*local, *device);
}

Kind decideWithMove(const std::optional<SyncFileEntry>& local, const std::optional<SyncFileEntry>& device,
    bool matching, SyncMode mode)
{
    switch (mode) {
    case SyncMode::toiPhone:
        if (!local)
            return Kind::none;
        return matching ? Kind::moveDeleteSourceOnly : Kind::upload;
    case SyncMode::toMac:
        if (!device)
            return Kind::none;
        return matching ? Kind::moveDeleteRemoteSourceOnly : Kind::download;
    case SyncMode::biDirectional:
        break;
    }
    if (matching)
        return Kind::alreadyInSync;
    if (!device)
        return Kind::upload;
    if (!local)
        return Kind::download;
    return newerCopy(*local, *device);
}

struct Comparison {
    bool matching = false;
    bool everyByteCompared = false;
};

// Whether two copies of equal size count as the same content. A sample sees only the first bytes: it
// decides alone only while neither copy changed since the run that left both alike; otherwise a copy
// longer than the sample is compared in full, so an edit past the sample is never taken for no edit.
// Without a sample (the device cannot give one), copies that neither changed since then are alike.
Comparison compare(
    const SyncPlannedAction& action, const std::optional<SyncFileEntry>& base, SyncContentCheck& check)
{
    if (!action.localEntry || !action.deviceEntry || action.localEntry->size != action.deviceEntry->size)
        return {};
    const qint64 size = action.localEntry->size;
    const bool unchangedSinceBase = !SyncPlanner::hasChanged(*action.localEntry, base)
        && !SyncPlanner::deviceCopyHasChanged(*action.deviceEntry, base);
    if (!check.takesSamples())
        return { unchangedSinceBase, false };
    if (!check.matches(action.localRelativePath, action.remotePath, size, size))
        return {};
    if (unchangedSinceBase || size <= ContentSample::sampleSize)
        return { true, false };
    const bool same = check.holdsSameBytes(action.localRelativePath, action.remotePath, size);
    return { same, same };
}

// Both copies of a base entry have its size; each has its own date.
bool changedSince(const SyncFileEntry& copy, qint64 size, const QDateTime& date)
{
    if (copy.size != size)
        return true;
    return std::abs(date.msecsTo(copy.modifiedDate)) > SyncPlanner::dateTolerance.count();
}

} // namespace

bool SyncPlanner::hasChanged(const SyncFileEntry& copy, const std::optional<SyncFileEntry>& base)
{
    return !base || changedSince(copy, base->size, base->modifiedDate);
}

bool SyncPlanner::deviceCopyHasChanged(const SyncFileEntry& copy, const std::optional<SyncFileEntry>& base)
{
    return !base || changedSince(copy, base->size, base->deviceDate());
}

SyncPlannedAction::Kind SyncPlanner::decide(const std::optional<SyncFileEntry>& local,
    const std::optional<SyncFileEntry>& device, const std::optional<SyncFileEntry>& base, bool matching,
    SyncMode mode, bool moveFilesEnabled)
{
    // The empty file of a download cut short, which its record no longer names (SyncReservation): the
    // device's file, which both sides held when the last run ended, takes its place whatever the mode.
    // Neither sent nor missing from the computer, it is never taken for the user's deletion.
    if (local && device && base && SyncReservation::looksLike(*local) && hasChanged(*local, base)
        && !deviceCopyHasChanged(*device, base))
        return Kind::download;
    if (moveFilesEnabled)
        return decideWithMove(local, device, matching, mode);
    if (matching)
        return Kind::alreadyInSync;
    return decideWithoutMove(local, device, base, mode);
}

SyncPlan SyncPlanner::plan(const SyncPlanInput& input, SyncContentCheck& check)
{
    const SyncPathIndex localIndex(input.localScan);
    const SyncPathIndex deviceIndex(input.deviceScan);
    const SyncPathIndex baseIndex(input.baseEntries);

    QStringList paths = localIndex.canonicalPaths();
    for (const QString& path : deviceIndex.canonicalPaths()) {
        if (!localIndex.contains(path))
            paths.append(path);
    }
    std::sort(paths.begin(), paths.end());

    SyncPlan plan;
    plan.actions.reserve(paths.size());
    for (const QString& path : paths) {
        SyncPlannedAction action;
        action.localEntry = entryOf(localIndex, path);
        action.deviceEntry = entryOf(deviceIndex, path);
        const QString localSpelling = localIndex.spelling(path);
        const QString deviceSpelling = deviceIndex.spelling(path);
        action.localRelativePath = action.localEntry ? localSpelling : deviceSpelling;
        action.remotePath
            = SyncPath::join(input.remoteRoot, action.deviceEntry ? deviceSpelling : localSpelling);

        const std::optional<SyncFileEntry> base = entryOf(baseIndex, path);
        const Comparison comparison = compare(action, base, check);
        action.kind = decide(action.localEntry, action.deviceEntry, base, comparison.matching, input.syncMode,
            input.moveFilesEnabled);

        // A move removes its source: a sample that agrees is not enough for that.
        if (action.kind == Kind::moveDeleteSourceOnly && !comparison.everyByteCompared
            && !check.holdsSameBytes(action.localRelativePath, action.remotePath, action.localEntry->size))
            action.kind = Kind::upload;
        else if (action.kind == Kind::moveDeleteRemoteSourceOnly && !comparison.everyByteCompared
            && !check.holdsSameBytes(action.localRelativePath, action.remotePath, action.deviceEntry->size))
            action.kind = Kind::download;

        switch (action.kind) {
        case Kind::upload:
        case Kind::moveDeleteSourceOnly:
            action.relPath = localSpelling;
            action.size = action.localEntry->size;
            break;
        case Kind::download:
        case Kind::moveDeleteRemoteSourceOnly:
            action.relPath = deviceSpelling;
            action.size = action.deviceEntry->size;
            break;
        case Kind::alreadyInSync:
        case Kind::none:
            action.relPath = action.localEntry ? localSpelling : deviceSpelling;
            break;
        }
        if (action.isCopy()) {
            ++plan.totalFiles;
            plan.totalBytes += action.size;
        }
        plan.actions.append(std::move(action));
    }
    return plan;
}
