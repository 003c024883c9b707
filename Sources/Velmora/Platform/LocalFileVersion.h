#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What tells one content of a local file from another without reading it: its size and its
// modification time to the nanosecond. A copy takes it when it starts and again when it has read the
// last byte; when the two differ, the file was written meanwhile and what was sent is no version of it.
struct LocalFileVersion {
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // Of the file open at descriptor; nothing when fstat fails.
    static std::optional<LocalFileVersion> ofDescriptor(int descriptor);
    // Of the file at path, a link at path not followed; nothing when lstat fails.
    static std::optional<LocalFileVersion> ofPath(const QString& path);

    // The detail of the error that fails a copy whose source changed: "The file changed while it was
    // being sent: <path>".
    static QString changedWhileSentDetail(const QString& path);

    friend bool operator==(const LocalFileVersion&, const LocalFileVersion&) = default;
};
