#pragma once

#include "Models/Sync/SyncHostEntry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The file ".velmora.sync" in the root of both folders of a sync pair: for every computer that syncs
// the pair, keyed by its host identifier, the files it saw at the end of its last successful run.
// Each computer reads and replaces only its own entry and carries the others along untouched.
struct SyncManifest {
    static inline const QString fileName = QStringLiteral(".velmora.sync");
    static constexpr int initialVersion = 1;

    int version = initialVersion;
    QHash<QString, SyncHostEntry> hosts;

    // Pretty-printed JSON with every object's members in sorted order and dates in UTC without a
    // fraction of a second, so the same values always give the same bytes. Nothing when a date cannot
    // be written in that form; then no file is to be written.
    std::optional<QByteArray> encode() const;
    // The whole file: every member required at every level, unknown members ignored, dates only in
    // the internet form without fraction. Throws JSONDecodingError; a reader counts that as no manifest.
    static SyncManifest decode(const QByteArray& data);

    bool operator==(const SyncManifest&) const = default;
};
