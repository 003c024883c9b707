/*
 * Finds the first syncing pair of a device whose bundle identifier matches the pane's app. For a
 * pane without an app, it takes the device-storage identifier or an empty one.
 */
#include "ActiveSyncPair.h"

namespace ActiveSyncPair {

std::optional<SyncPair> find(
    const QList<SyncPair>& pairs, const QString& deviceUDID, const std::optional<QString>& appBundleID)
{
    for (const SyncPair& pair : pairs) {
        if (!pair.status.isSyncing() || pair.deviceUDID != deviceUDID)
            continue;
        const bool sameApp = appBundleID
            ? pair.appBundleID == *appBundleID
            : pair.appBundleID == SyncPair::deviceStorageBundleID || pair.appBundleID.isEmpty();
        if (sameApp)
            return pair;
    }
    return std::nullopt;
}

} // namespace ActiveSyncPair
