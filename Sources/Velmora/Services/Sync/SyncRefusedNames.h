#pragma once

#include "Services/Sync/SyncPlan.h"

#include <QString>

class SyncDeviceBackend;

// Computer files that the device cannot take over the run's connection (SyncDeviceBackend::refusedName():
// a name that holds a line break, which the adb tool's listing cannot read back): their uploads leave the
// plan and its totals, the rest of the pair syncs, and the pair's status names them. Only uploads are
// asked about, so a run that sends nothing asks nothing.
class SyncRefusedNames {
public:
    // Takes the refused uploads out of the plan; gives their description ("line␊break.txt cannot be
    // synced over this connection: adb cannot list a name that holds a line break"), empty when there
    // is none.
    static QString leaveOut(SyncPlan& plan, SyncDeviceBackend& backend);
    // A relative path as the status shows it: a control character stands as its picture (a line feed
    // as ␊), so that the path stays on one line.
    static QString shown(const QString& relativePath);
};
