/*
 * Turns sync records into one-line text for GoogleTest failure output. A pair prints as compact
 * JSON and a manifest as its encoded bytes, each falling back to a fixed placeholder when encoding
 * gives nothing.
 */
#pragma once

#include "Models/Sync/SyncManifest.h"
#include "Models/Sync/SyncPair.h"

#include <QJsonDocument>

#include <ostream>

// Readable GoogleTest failure messages for the sync records.
inline void PrintTo(const SyncStatus& status, std::ostream* out)
{
    *out << status.label().toStdString();
}

// For example, 2 of 5 files, 100 bytes done, 20 of the current file and 400 in all print as {2/5
// files 100+20/400 bytes "name" "stage"}.
inline void PrintTo(const SyncProgress& progress, std::ostream* out)
{
    *out << '{' << progress.completedFiles << '/' << progress.totalFiles << " files "
         << progress.completedBytes << '+' << progress.currentFileBytes << '/' << progress.totalBytes
         << " bytes \"" << progress.currentFileName.toStdString() << "\" \"" << progress.stage.toStdString()
         << "\"}";
}

inline void PrintTo(const SyncPair& pair, std::ostream* out)
{
    const auto json = pair.toJson();
    *out << (json ? QJsonDocument(*json).toJson(QJsonDocument::Compact).toStdString() : "(unencodable pair)");
}

// Dates print with milliseconds, so entries that differ by less than a second still read
// differently.
inline void PrintTo(const SyncFileEntry& entry, std::ostream* out)
{
    *out << '{' << entry.size << " bytes " << entry.modifiedDate.toString(Qt::ISODateWithMs).toStdString()
         << '}';
}

inline void PrintTo(const SyncManifest& manifest, std::ostream* out)
{
    const auto bytes = manifest.encode();
    *out << (bytes ? bytes->toStdString() : "(unencodable manifest)");
}
