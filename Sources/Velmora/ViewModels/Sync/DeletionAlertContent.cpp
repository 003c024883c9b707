/*
 * Builds the text of the deletion confirmation. Each candidate becomes a bullet line with its path
 * and side. The message gives the count and the first listedInMessage lines, and details holds
 * every line.
 */
#include "DeletionAlertContent.h"

#include <QStringList>

namespace {

QString sideWord(DeletionCandidate::DeletionLocation location)
{
    switch (location) {
    case DeletionCandidate::DeletionLocation::localMac:
        return QStringLiteral("Computer");
    case DeletionCandidate::DeletionLocation::remoteiPhone:
        return QStringLiteral("iPhone");
    case DeletionCandidate::DeletionLocation::remoteAndroid:
        return QStringLiteral("Android");
    }
    Q_UNREACHABLE();
}

} // namespace

QString DeletionAlertContent::line(const DeletionCandidate& candidate)
{
    return QStringLiteral("\u2022 ") + candidate.relativePath + QStringLiteral(" (on ")
        + sideWord(candidate.targetLocation) + QStringLiteral(")");
}

DeletionAlertContent DeletionAlertContent::of(const QList<DeletionCandidate>& candidates)
{
    const qsizetype count = candidates.size();
    QStringList first;
    QStringList all;
    // Example with a limit of 5 and 7 candidates: the message shows 5 lines and then "…and 2 more
    // item(s).", while details has all 7.
    for (qsizetype index = 0; index < count; ++index) {
        all.append(line(candidates[index]));
        if (index < listedInMessage)
            first.append(all.constLast());
    }
    DeletionAlertContent content;
    content.message = QStringLiteral("The following ") + QString::number(count)
        + QStringLiteral(" item(s) were deleted on one side. Do you want to delete them on the target as "
                         "well?\n\n")
        + first.join(u'\n');
    // At or below the limit no trailer is added; zero candidates gives a count of 0 and nothing
    // after the blank line.
    if (count > listedInMessage) {
        content.message += QStringLiteral("\n\u2026and ") + QString::number(count - listedInMessage)
            + QStringLiteral(" more item(s).");
    }
    content.details = all.join(u'\n');
    return content;
}
