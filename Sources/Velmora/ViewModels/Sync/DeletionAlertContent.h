#pragma once

#include "Services/Sync/DeletionCandidate.h"

#include <QList>
#include <QString>

// What the deletion confirmation of a sync run says: the first three candidates in its message, and
// every candidate in its details, so that the user can see each file before answering.
struct DeletionAlertContent {
    static inline const QString title = QStringLiteral("Confirm File Deletions");
    static inline const QString deleteButton = QStringLiteral("Delete Files");
    static inline const QString skipButton = QStringLiteral("Skip Deletions");
    static constexpr qsizetype listedInMessage = 3;

    QString message;
    // One line per candidate, in the run's order.
    QString details;

    static DeletionAlertContent of(const QList<DeletionCandidate>& candidates);
    // "• <path> (on <side>)", the side as the user reads it: "Computer", "iPhone" or "Android".
    static QString line(const DeletionCandidate& candidate);
};
