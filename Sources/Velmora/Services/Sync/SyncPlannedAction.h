#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QString>

#include <optional>

// What a sync run does with one relative path: the decision of planning, carried out by the transfers
// in plan order. Exists only inside one run.
struct SyncPlannedAction {
    enum class Kind {
        upload, // copy the computer's file to the device
        download, // copy the device's file to the computer
        moveDeleteSourceOnly, // move to the device, which holds the same bytes: only the computer's file goes
        moveDeleteRemoteSourceOnly, // move to the computer, which holds the same bytes: only the device's
                                    // file goes
        alreadyInSync, // both copies count as the same content
        none, // a one-way pair and the file only on its destination side
    };

    Kind kind = Kind::none;
    // The path as the side the file comes from spells it (the computer's spelling when both sides keep
    // it); keys the file's new base entry.
    QString relPath;
    // The computer's spelling: its own when it holds the file, else relPath. Resolved below the pair's
    // folder only where a file is touched, so a name from the device never leads out of it.
    QString localRelativePath;
    // The device path: the pair's device folder joined with the device's spelling, or with relPath
    // when the device lacks the file.
    QString remotePath;
    // The size of the copy the bytes come from; 0 where nothing is copied or removed.
    qint64 size = 0;
    // What the two scans held for the path.
    std::optional<SyncFileEntry> localEntry;
    std::optional<SyncFileEntry> deviceEntry;

    bool isCopy() const { return kind == Kind::upload || kind == Kind::download; }
    // The last component of relPath, the name that the run's texts show.
    QString fileName() const;

    bool operator==(const SyncPlannedAction&) const = default;
};
