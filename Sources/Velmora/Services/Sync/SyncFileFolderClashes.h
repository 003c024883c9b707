#pragma once

#include "Models/Devices/DevicePlatform.h"
#include "Models/Sync/SyncFileEntry.h"

#include <QList>
#include <QString>

// Relative paths that name a file on one side of a pair and a folder on the other (Docs a file on the
// computer, Docs/a.txt on the device). A copy either way would have to put a file in place of a folder
// or the reverse, which no side allows: the run leaves such a path, and everything below it, as it is
// and names it in the pair's status, and syncs the rest. Paths are compared in their canonical form.
class SyncFileFolderClashes {
public:
    struct Clash {
        QString path; // as the side that holds the file spells it
        bool fileOnComputer = false;

        bool operator==(const Clash&) const = default;
    };

    // In code point order of their canonical forms.
    static QList<Clash> find(const SyncFileMap& localScan, const SyncFileMap& deviceScan);
    // The scan without the clashing paths and whatever lies below them.
    static SyncFileMap without(const SyncFileMap& scan, const QList<Clash>& clashes);
    // For the pair's status ("Docs is a file on Computer and a folder on iPhone: not synced"); empty
    // when there is none.
    static QString describe(const QList<Clash>& clashes, DevicePlatform platform);
};
