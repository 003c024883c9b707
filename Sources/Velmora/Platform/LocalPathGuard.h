#pragma once

#include <QString>

#include <optional>

class QLoggingCategory;

// Keeps names that come from a device (outside input) from choosing where a file lands on this
// computer: a device may list "..", names holding "/" or NUL, or absolute paths.
class LocalPathGuard {
public:
    // True for a name that is one plain path component: not empty, not "." or "..", no "/" or NUL.
    static bool isSafeName(const QString& name);
    // The rule by which every listing of a device leaves out the entries that no caller may build a
    // path from: isSafeName(), and for a name that is not, the warning "Skipped an entry with an
    // unusable name: <name>" in category.
    static bool acceptsListedName(const QString& name, const QLoggingCategory& category);
    // folder joined with relativePath ("a/b.txt", cleaned) when no component is ".." or holds NUL and
    // the result lies strictly inside folder; absent otherwise. A leading "/" does not make the path
    // absolute: it stays below folder.
    static std::optional<QString> resolveInside(const QString& folder, const QString& relativePath);
    // The local path for an entry that a device named `name` inside folder: folder joined with the name
    // when it is one plain component (isSafeName) and the result lies inside folder. Otherwise throws
    // VelmoraError::fileIOError "Unsafe name from the device: <name>", before anything is written.
    static QString requireChild(const QString& folder, const QString& name);
};
