/*
 * Turns one transfer job into the fixed texts, symbol, badge and progress that a transfers-panel
 * row shows, choosing the element at the row's end from the job's status.
 */
#include "TransferRowPresentation.h"

#include <algorithm>

double TransferRowPresentation::fractionDone(const TransferProgress& progress)
{
    if (progress.totalBytes <= 0)
        return 0.0;
    // The current file's bytes count as done, capped at the total. For example, a total of 100
    // with 60 completed and 50 in flight gives min(100, 110) = 100, a fraction of 1.0.
    const qint64 done = std::min(progress.totalBytes, progress.completedBytes + progress.currentFileBytes);
    return double(done) / double(progress.totalBytes);
}

TransferRowPresentation TransferRowPresentation::of(const TransferJob& job)
{
    using Status = TransferJob::TransferStatus;
    TransferRowPresentation row;
    row.symbolName = job.type == TransferJob::TransferType::download
        ? QStringLiteral("arrow.down.circle.fill")
        : QStringLiteral("arrow.up.circle.fill");
    row.symbolShowsFailure = job.status == Status::failed;
    row.title = job.sourcePath;
    row.detail
        = job.progress.fileCountDescription() + QStringLiteral(" \u2022 ") + job.progress.bytesDescription();
    // Only running jobs get a progress value, and only queued or running jobs stay cancellable;
    // every other status gets a badge instead of a bar.
    switch (job.status) {
    case Status::inProgress:
        row.progress = fractionDone(job.progress);
        row.cancellable = true;
        break;
    case Status::queued:
        row.badge = QStringLiteral("Queued");
        row.badgeTone = BadgeTone::secondary;
        row.cancellable = true;
        break;
    case Status::completed:
        row.badge = QStringLiteral("Completed");
        row.badgeTone = BadgeTone::green;
        break;
    case Status::failed:
        row.badge = QStringLiteral("Failed");
        row.badgeTone = BadgeTone::red;
        break;
    case Status::cancelled:
        row.badge = QStringLiteral("Cancelled");
        row.badgeTone = BadgeTone::orange;
        break;
    }
    return row;
}
