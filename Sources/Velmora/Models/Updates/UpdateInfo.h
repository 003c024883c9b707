#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One offered version as the update endpoint's version file describes it. The application acts on
// version, releaseNotes and homepageUrl; the other members are carried as read.
struct UpdateInfo {
    QString version;
    std::optional<qint64> build;
    QString releaseNotes;
    std::optional<QString> downloadUrl;
    std::optional<QString> homepageUrl;
    std::optional<QString> pubDate;
    std::optional<bool> mandatory;

    // The update sheet tells offers apart by version.
    const QString& id() const { return version; }

    bool operator==(const UpdateInfo&) const = default;
};
