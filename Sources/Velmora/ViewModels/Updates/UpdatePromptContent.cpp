/*
 * Builds the update prompt's texts from an UpdateInfo and chooses where the homepage button leads.
 */
#include "UpdatePromptContent.h"

QString UpdatePromptContent::availability(const UpdateInfo& update, const QString& currentVersion)
{
    return QStringLiteral("Velmora %1 is now available (you have %2).").arg(update.version, currentVersion);
}

QString UpdatePromptContent::releaseNotes(const UpdateInfo& update)
{
    QString notes = update.releaseNotes;
    // Each literal backslash-n pair becomes a line break and each backslash-r pair is dropped, so
    // a CR-LF escape still yields one break.
    notes.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    notes.remove(QStringLiteral("\\r"));
    return notes;
}

QString UpdatePromptContent::upToDateMessage(const QString& currentVersion)
{
    return QStringLiteral("Velmora v") + currentVersion + QStringLiteral(" is currently the newest version.");
}

QString UpdatePromptContent::homepageTarget(const UpdateInfo& update, const QUrl& productHomepage)
{
    // An empty homepage string counts as none and falls back to the product homepage.
    if (update.homepageUrl && !update.homepageUrl->isEmpty())
        return *update.homepageUrl;
    return productHomepage.toString();
}
