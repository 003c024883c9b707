#pragma once

#include "Models/Sync/SyncPair.h"

#include <QList>
#include <QString>

#include <optional>

// Which running pair a browser pane shows in its sync banner: the first in stored order that is
// syncing, belongs to the pane's device and to its app; a pane without an app (a device's own storage)
// takes the pairs of the device's storage, stored with "device.storage" or with no bundle identifier.
namespace ActiveSyncPair {

std::optional<SyncPair> find(
    const QList<SyncPair>& pairs, const QString& deviceUDID, const std::optional<QString>& appBundleID);

} // namespace ActiveSyncPair
