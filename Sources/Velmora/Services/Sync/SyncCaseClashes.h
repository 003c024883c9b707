#pragma once

#include "Models/Sync/SyncFileEntry.h"
#include "Services/Sync/DeletionCandidate.h"
#include "Services/Sync/SyncPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

// Relative paths that differ in letter case only (Photo.jpg and photo.jpg, or the folders Docs and docs),
// in a pair with an Android phone, whose shared storage holds one item under both; and paths that some
// phone storages hold as one and others as two (Straße.pdf and Strasse.pdf, É and é), where the run
// cannot tell which storage it faces. The computer may hold the two side by side, or each side one of
// them. A copy of either would replace or write into the other on the phone, and a deletion would meet
// whichever the phone holds. The run leaves such paths, and everything below them, as they are (no
// copy, no move, no deletion) and names them in the pair's status; every path there keeps its base
// entry, so that once the clash is resolved (the name spelled alike on both sides again) only what
// changed meanwhile is copied. Paths are compared in their canonical forms, as the phone's storage
// compares names (PhoneFolderNames); names that no storage folds together (kısa and kisa) are two paths.
class SyncCaseClashes {
public:
    struct Clash {
        // The spellings of the clashing path (files or folders) on each side, in code point order.
        QStringList onComputer;
        QStringList onDevice;

        bool operator==(const Clash&) const = default;
    };

    // One side of the pair as its scan saw it: the files, and the relative paths of the folders entered.
    struct ScannedSide {
        const SyncFileMap& files;
        const QStringList& folders;
    };

    // The clashes of the two sides, outermost only (a clash of two folders stands for everything below
    // them), in order of the name the phone stores them under.
    static QList<Clash> find(const ScannedSide& computer, const ScannedSide& device);
    // Takes the copies and moves at or below a clash out of the plan and its totals.
    static void leaveOut(SyncPlan& plan, const QList<Clash>& clashes);
    // Takes the candidates at or below a clash out.
    static void leaveOut(QList<DeletionCandidate>& candidates, const QList<Clash>& clashes);
    // Keeps the base entries at or below a clash as they were (SyncBaseEntries::carryOver()).
    static void keepBaseEntries(
        SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries, const QList<Clash>& clashes);
    // Gives a base entry whose path neither scan holds the spelling under which both scans hold it, when
    // that differs in letter case only and has no base entry of its own: the name was changed in case on
    // both sides (a clash resolved by renaming the phone's folder to match the computer's), and the file
    // is the one the entry recorded.
    static void followCaseOnlyRenames(
        SyncFileMap& baseEntries, const SyncFileMap& localScan, const SyncFileMap& deviceScan);
    // For the pair's status ("Photo.jpg (Computer) and photo.jpg (Android) differ only in letter case:
    // not synced", or "... may be one name on the phone" for names beyond ASCII letters' case); empty
    // when there is none.
    static QString describe(const QList<Clash>& clashes);
};
