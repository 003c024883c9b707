#pragma once

#include "Models/Devices/DevicePlatform.h"
#include "Models/Sync/SyncFileEntry.h"
#include "Services/Sync/DeletionCandidate.h"
#include "Services/Sync/SyncPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

// Relative paths that name a file on one side of a pair and a folder on the other (Docs a file on the
// computer, Docs/a.txt on the device). A copy either way would have to put a file in place of a folder
// or the reverse, which no side allows: the run leaves such a path, and everything below it, as it is
// and names it in the pair's status, and syncs the rest; their base entries stay as they were. Paths are
// compared in their canonical form.
//
// Both paths of a clash are on one side only, so only the plan's actions for such paths are looked at:
// a run in which nothing is new on either side pays nothing for it. A folder that holds no file the
// scans give (empty, or holding only hidden names) is known only from the folders the scans entered.
class SyncFileFolderClashes {
public:
    struct Clash {
        QString path; // as the side that holds the file spells it
        bool fileOnComputer = false;

        bool operator==(const Clash&) const = default;
    };

    // One side of the pair as its scan saw it: the files, and the relative paths of the folders entered.
    struct ScannedSide {
        const SyncFileMap& files;
        const QStringList& folders;
    };

    // In code point order of their canonical forms. localFolders, deviceFolders: the folders each scan
    // entered.
    static QList<Clash> find(
        const SyncPlan& plan, const QStringList& localFolders = {}, const QStringList& deviceFolders = {});
    // Takes the actions of the clashing paths and of whatever lies below them out of the plan and its
    // totals.
    static void leaveOut(SyncPlan& plan, const QList<Clash>& clashes);
    // Takes out of the candidates the paths that lie at or below a clash of the two sides: the run
    // leaves those out, so no answer about them could be carried out.
    static void leaveOut(
        QList<DeletionCandidate>& candidates, const ScannedSide& computer, const ScannedSide& device);
    // Keeps the base entries at or below a clash as they were (SyncBaseEntries::carryOver()).
    static void keepBaseEntries(
        SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries, const QList<Clash>& clashes);
    // For the pair's status ("Docs is a file on Computer and a folder on iPhone: not synced"); empty
    // when there is none.
    static QString describe(const QList<Clash>& clashes, DevicePlatform platform);
};
