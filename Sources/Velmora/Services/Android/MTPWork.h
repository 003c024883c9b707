#pragma once

#include <QtGlobal>

#include <optional>

// One piece of work of many calls on one phone (a sync run, a folder upload), as far as the phone's
// folders that its calls reach by their paths go. Before a call relies on a folder found earlier, the
// phone confirms that the path still names it (DeviceFileService::resolveMTPHandle()); within one work a
// folder that the phone confirmed in any session since the work began is not asked about again, so that
// each folder of a path costs one command for the whole work instead of one for each of its calls. A
// call by itself (the default) relies on what the phone showed in its own session only.
struct MTPWork {
    // The MTP sessions opened on the phone before the work began (MTPHandleCache::sessionsOpened());
    // none: the call's own session only.
    std::optional<quint64> sessionsBefore;

    bool operator==(const MTPWork&) const = default;
};
