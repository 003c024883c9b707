#pragma once

#include "Services/Sync/SyncPlannedAction.h"

#include <QList>

// The decisions of one run, one per relative path present on either side, in the order the transfers
// carry them out, and what the copies among them will transfer.
struct SyncPlan {
    QList<SyncPlannedAction> actions;
    qint64 totalFiles = 0; // uploads and downloads
    qint64 totalBytes = 0; // their sizes

    bool operator==(const SyncPlan&) const = default;
};
