#pragma once

#include "Models/Sync/SyncManifest.h"

#include <QString>

#include <optional>

// Where the device copy of a manifest passes through this computer during one load or save: a file
// named ".velmora.sync" in a folder of its own, named by a fresh UUID, inside the per-user private
// temporary folder. The folder and what is in it go with the object, whatever happened.
class TemporaryManifestCopy {
public:
    // privateRoot: the per-user private folder (made when missing); empty for the usual one.
    explicit TemporaryManifestCopy(const QString& privateRoot = {});
    ~TemporaryManifestCopy();
    TemporaryManifestCopy(const TemporaryManifestCopy&) = delete;
    TemporaryManifestCopy& operator=(const TemporaryManifestCopy&) = delete;

    // False when the folder could not be made; nothing is to be transferred then.
    bool isValid() const { return !m_folder.isEmpty(); }
    // The file's path (nothing is there at first).
    QString path() const;

    // The copy's manifest; nothing when it is missing, unreadable or not a manifest (logged).
    std::optional<SyncManifest> read() const;
    // Writes the manifest's encoding; false when it cannot be encoded or written.
    bool write(const SyncManifest& manifest) const;

private:
    QString m_folder;
};
