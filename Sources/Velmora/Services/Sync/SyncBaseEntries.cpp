#include "SyncBaseEntries.h"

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
