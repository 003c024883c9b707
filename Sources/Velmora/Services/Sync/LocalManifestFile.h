#pragma once

#include "Models/Sync/SyncManifest.h"

#include <QString>

#include <optional>

// The computer's copy of a pair's manifest: the file ".velmora.sync" in the root of the pair's folder
// on this computer. Synchronous; used by a sync run.
class LocalManifestFile {
public:
    // folderPath is the pair's folder on this computer.
    explicit LocalManifestFile(const QString& folderPath);

    const QString& path() const { return m_path; }

    // The manifest, or nothing when the file is missing, cannot be read or does not hold a manifest in
    // the expected form (logged, except a missing file): the run then goes on as if there were none.
    std::optional<SyncManifest> read() const;
    // Replaces the file with the manifest's encoding at once: written beside it under a temporary name
    // and renamed over it, so a failure or a crash midway leaves the previous manifest whole. Gives
    // false, with the previous file untouched, when the manifest cannot be encoded or written.
    bool write(const SyncManifest& manifest) const;

private:
    QString m_path;
};
