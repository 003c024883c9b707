#pragma once

#include <QString>

// Local paths of a sync pair. Relative paths come from device listings and from manifests that a
// device holds, so they are outside input: they never lead out of the pair's folder, neither by ".."
// nor through a symbolic link inside it.
class SyncLocalPath {
public:
    // root joined with relativePath. Throws VelmoraError::fileIOError "Not a usable sync path: <path>"
    // when a component is empty, "." or "..", or holds a NUL, and "The sync path <path> goes through
    // <folder>, which is not a folder" when a folder on the way below root exists as anything but a real
    // folder (a symbolic link, or a file). The last component may be anything: a copy replaces it, never
    // writes through it.
    static QString resolve(const QString& root, const QString& relativePath);

    // Throws VelmoraError::fileIOError "The sync folder <root> on this computer is missing" when nothing
    // is at root, and "... is not a folder" when something else is. Once a run has begun, a folder that
    // went is a drive unplugged or unmounted: nothing may be written there.
    static void requirePairFolder(const QString& root);

    // Makes the folder that holds localPath, with any missing folders above it, when nothing is there.
    // Throws VelmoraError::fileIOError "Cannot create the folder <folder>" when that fails.
    static void ensureParentFolder(const QString& localPath);
};
