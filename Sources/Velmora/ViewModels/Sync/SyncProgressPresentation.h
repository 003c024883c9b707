#pragma once

#include "Models/Sync/SyncPair.h"

#include <QString>

#include <optional>

// The figures of a running pair as the sync menu's row and the sync banner show them. Determinate once
// the run has counted the bytes it transfers; before that, and while the run waits for the answer to
// its deletion question, only the status label shows.
struct SyncProgressPresentation {
    bool isDeterminate = false;
    // Done bytes (finished files and the file in flight) over the total, within 0 to 1.
    double fraction = 0;
    // "<done> / <total> (<percent>)".
    QString bytesText;
    // The status word: the run's current message, "Syncing…" when it has none.
    QString statusLabel;
    // The menu row's stage line: "<stage>: <file>" once a file was worked on, else the stage, else
    // "Syncing…"; fileNamed tells the first case (shown stronger).
    QString rowStageText;
    bool fileNamed = false;
    // The banner's file text "•  <stage>: <file>", only once a file was worked on.
    std::optional<QString> bannerFileText;
    // "<current>/<total>", only for runs of two files or more.
    std::optional<QString> filesText;

    static SyncProgressPresentation of(const SyncPair& pair);
};
