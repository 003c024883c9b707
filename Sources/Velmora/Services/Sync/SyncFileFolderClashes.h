#pragma once

#include "Models/Devices/DevicePlatform.h"
#include "Services/Sync/SyncPlan.h"

#include <QList>
#include <QString>

// Relative paths that name a file on one side of a pair and a folder on the other (Docs a file on the
// computer, Docs/a.txt on the device). A copy either way would have to put a file in place of a folder
// or the reverse, which no side allows: the run leaves such a path, and everything below it, as it is
// and names it in the pair's status, and syncs the rest. Paths are compared in their canonical form.
//
// Both paths of a clash are on one side only, so only the plan's actions for such paths are looked at:
// a run in which nothing is new on either side pays nothing for it.
class SyncFileFolderClashes {
public:
    struct Clash {
        QString path; // as the side that holds the file spells it
        bool fileOnComputer = false;

        bool operator==(const Clash&) const = default;
    };

    // In code point order of their canonical forms.
    static QList<Clash> find(const SyncPlan& plan);
    // Takes the actions of the clashing paths and of whatever lies below them out of the plan and its
    // totals.
    static void leaveOut(SyncPlan& plan, const QList<Clash>& clashes);
    // For the pair's status ("Docs is a file on Computer and a folder on iPhone: not synced"); empty
    // when there is none.
    static QString describe(const QList<Clash>& clashes, DevicePlatform platform);
};
