#pragma once

#include "Services/Sync/SyncFileFolderClashes.h"

namespace SyncFileFolderClashesTesting {

inline const SyncFileEntry anEntry { 1, QDateTime::fromSecsSinceEpoch(0, Qt::UTC) };

// The plan of a first run: every path on one side only, copied to the other; a path in both lists is
// on both sides.
inline SyncPlan planOf(const QStringList& local, const QStringList& device)
{
    SyncPlan plan;
    for (const QString& path : local) {
        SyncPlannedAction action;
        action.relPath = action.localRelativePath = path;
        action.localEntry = anEntry;
        if (device.contains(path))
            action.deviceEntry = anEntry;
        action.kind
            = action.deviceEntry ? SyncPlannedAction::Kind::alreadyInSync : SyncPlannedAction::Kind::upload;
        action.size = action.deviceEntry ? 0 : 1;
        plan.actions.append(action);
    }
    for (const QString& path : device) {
        if (local.contains(path))
            continue;
        SyncPlannedAction action;
        action.relPath = action.localRelativePath = path;
        action.deviceEntry = anEntry;
        action.kind = SyncPlannedAction::Kind::download;
        action.size = 1;
        plan.actions.append(action);
    }
    for (const SyncPlannedAction& action : plan.actions) {
        plan.totalFiles += action.isCopy() ? 1 : 0;
        plan.totalBytes += action.size;
    }
    return plan;
}

} // namespace SyncFileFolderClashesTesting
