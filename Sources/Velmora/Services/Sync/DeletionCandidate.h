#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// A file that a sync run offers for deletion: it was deleted on one side since the pair's last run and
// still exists on the other, where it would be deleted too once the user agrees.
struct DeletionCandidate {
    // The side on which the file still exists and would be deleted. The raw values are what the
    // confirmation names ("Mac" reads "Computer" there).
    enum class DeletionLocation {
        localMac, // "Mac"
        remoteiPhone, // "iPhone"
        remoteAndroid, // "Android"
    };

    QUuid id; // made anew for each candidate; identifies it in a shown list
    QString relativePath; // as the side that still holds the file names it
    DeletionLocation targetLocation = DeletionLocation::localMac;

    bool operator==(const DeletionCandidate&) const = default;
};

QString rawValue(DeletionCandidate::DeletionLocation location);
std::optional<DeletionCandidate::DeletionLocation> deletionLocationFromRaw(const QString& raw);
