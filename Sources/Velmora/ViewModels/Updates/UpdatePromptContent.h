#pragma once

#include "Models/Updates/UpdateInfo.h"

#include <QString>
#include <QUrl>

// What the update sheet and the update alerts say and where "Visit Homepage" goes; the texts are
// fixed English, not looked up in the interface-language table.
class UpdatePromptContent {
public:
    UpdatePromptContent() = delete;

    static inline const QString sheetTitle = QStringLiteral("Software Update Available");
    static inline const QString releaseNotesLabel = QStringLiteral("Release Notes:");
    static inline const QString skipTitle = QStringLiteral("Skip This Version");
    static inline const QString remindTitle = QStringLiteral("Remind Me Later");
    static inline const QString visitTitle = QStringLiteral("Visit Homepage");
    static inline const QString upToDateTitle = QStringLiteral("Check for Updates");
    static inline const QString failureTitle = QStringLiteral("Update Check Failed");
    static inline const QString menuItemTitle = QStringLiteral("Check for Updates…");

    // "Velmora 1.3.0 is now available (you have 1.2.1)."
    static QString availability(const UpdateInfo& update, const QString& currentVersion);
    // Notes read from a damaged file keep JSON's escaped line breaks; they are shown as real ones.
    static QString releaseNotes(const UpdateInfo& update);
    static QString upToDateMessage(const QString& currentVersion);
    // The offered version's homepage when it names one, else the product homepage.
    static QString homepageTarget(const UpdateInfo& update, const QUrl& productHomepage);
};
