#pragma once

#include "Models/Transfers/TransferJob.h"

#include <QString>

#include <optional>

// What one row of the transfers panel shows for a job: its direction symbol (red when the job failed),
// the job's source, its file and byte counts, and at its end either a progress bar (running), a badge
// (queued or ended) and whether it can still be cancelled. Fixed English texts.
struct TransferRowPresentation {
    enum class BadgeTone { secondary, green, red, orange };

    QString symbolName; // "arrow.down.circle.fill" or "arrow.up.circle.fill"
    bool symbolShowsFailure = false;
    QString title; // the job's source
    QString detail; // "3/10 files • 1.2 MB / 4 MB"
    // Running jobs: the share done, 0 to 1.
    std::optional<double> progress;
    // Queued and ended jobs.
    std::optional<QString> badge;
    BadgeTone badgeTone = BadgeTone::secondary;
    bool cancellable = false;

    static TransferRowPresentation of(const TransferJob& job);
    // The smaller of the total and the bytes done so far (finished files and the current file's part),
    // over the total; 0 for a total of 0 or less.
    static double fractionDone(const TransferProgress& progress);

    bool operator==(const TransferRowPresentation&) const = default;
};
