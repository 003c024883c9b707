/*
 * Picks and filters the base entries a run works from and writes back. forPair() gives the host's
 * recorded files only when the device, device folder and local folder all match. recordable()
 * drops entries whose toJson() gives nothing. carryOver() adds the old entries of left-out paths
 * to the new map.
 */
#include "SyncBaseEntries.h"

#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/SyncPathIndex.h"

#include <QSet>

SyncFileMap SyncBaseEntries::forPair(const SyncManifest& merged, const QString& hostID, const SyncPair& pair)
{
    const auto entry = merged.hosts.constFind(hostID);
    if (entry == merged.hosts.cend())
        return {};
    if (entry->deviceUDID != pair.deviceUDID || entry->remoteFolderPath != pair.remoteFolderPath
        || entry->localFolderPath != pair.localFolderPath)
        return {};
    return entry->files;
}

SyncFileMap SyncBaseEntries::recordable(const SyncFileMap& entries)
{
    SyncFileMap kept;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        if (entry.value().toJson())
            kept.insert(entry.key(), entry.value());
        else
            qCWarning(DiagnosticsLogger::shared().transfer,
                "The date of %s cannot be recorded; it is left out", qUtf8Printable(entry.key()));
    }
    return kept;
}

void SyncBaseEntries::carryOver(SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries,
    const std::function<bool(const QString& relativePath)>& isLeftOut)
{
    // The canonical set is built lazily at the first left-out path, so a run that leaves nothing
    // out never canonicalises the new entries.
    std::optional<QSet<QString>> recorded; // canonical forms, made once needed
    for (auto entry = baseEntries.cbegin(); entry != baseEntries.cend(); ++entry) {
        if (!isLeftOut(entry.key()))
            continue;
        if (!recorded) {
            recorded.emplace();
            for (auto made = newBaseEntries.cbegin(); made != newBaseEntries.cend(); ++made)
                recorded->insert(SyncPathIndex::canonical(made.key()));
        }
        // A path the new entries already hold under any spelling with the same canonical form
        // keeps its new entry.
        if (recorded->contains(SyncPathIndex::canonical(entry.key())))
            continue;
        newBaseEntries.insert(entry.key(), entry.value());
    }
}
