#pragma once

#include <QString>

// The content comparisons that planning asks of a run. Local files are named by their relative path
// below the pair's folder, device files by their device path. Neither throws: whatever cannot be read
// counts as differing.
class SyncContentCheck {
public:
    virtual ~SyncContentCheck() = default;

    // The backend's cheap comparison of two copies of equal size (a sample of their first bytes).
    virtual bool matches(
        const QString& localRelativePath, const QString& remotePath, qint64 localSize, qint64 remoteSize)
        = 0;
    // False when the device cannot give a content sample at all (MTP without the adb tool): matches()
    // would then find every pair of copies differing.
    virtual bool takesSamples() { return true; }
    // Every byte compared: asked before a move removes a source whose copy already seems to be at the
    // destination, since a sample cannot tell a file that differs past its first bytes.
    virtual bool holdsSameBytes(const QString& localRelativePath, const QString& remotePath, qint64 size) = 0;
};
