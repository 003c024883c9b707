#include "SyncProgressPresentation.h"

#include <algorithm>

SyncProgressPresentation SyncProgressPresentation::of(const SyncPair& pair)
{
    const SyncProgress& progress = pair.progress;
    SyncProgressPresentation shown;
    shown.statusLabel = pair.status.label();
    // Until the run has planned, the figures are the previous run's: a run that waits for the answer
    // to its deletion question shows that it waits, not how the last run ended.
    shown.isDeterminate = progress.totalBytes >= 1 && !pair.status.isAwaitingDeletionConfirmation();
    if (shown.isDeterminate) {
        const qint64 done
            = std::min(progress.completedBytes + progress.currentFileBytes, progress.totalBytes);
        shown.fraction = std::clamp(double(done) / double(progress.totalBytes), 0.0, 1.0);
    }
    shown.bytesText = progress.bytesDescription() + QStringLiteral(" (")
        + progress.progressPercentDescription() + QStringLiteral(")");
    if (!progress.currentFileName.isEmpty()) {
        const QString stageAndFile = progress.stage + QStringLiteral(": ") + progress.currentFileName;
        shown.rowStageText = stageAndFile;
        shown.fileNamed = true;
        shown.bannerFileText = QStringLiteral("\u2022  ") + stageAndFile;
    } else {
        shown.rowStageText = progress.stage.isEmpty() ? QStringLiteral("Syncing\u2026") : progress.stage;
    }
    if (progress.totalFiles >= 2)
        shown.filesText = progress.filesDescription();
    return shown;
}
