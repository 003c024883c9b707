#pragma once

#include <QString>

// Where a sync run downloads a file: a hidden temporary file beside the destination, which takes the
// destination's name only once the run has found the destination still as planning saw it. A save
// made on the computer while the download ran therefore stays; the temporary file goes unless placed.
class SyncDownloadTarget {
public:
    explicit SyncDownloadTarget(QString destination);
    ~SyncDownloadTarget();
    SyncDownloadTarget(const SyncDownloadTarget&) = delete;
    SyncDownloadTarget& operator=(const SyncDownloadTarget&) = delete;

    // Where the backend downloads to; nothing is there at first.
    const QString& temporaryPath() const { return m_temporaryPath; }
    // Renames the download over the destination. Without replacing, only while nothing has that name:
    // false when something took it meanwhile (the download is then dropped). Throws
    // VelmoraError::fileIOError when the rename fails otherwise.
    bool place(bool replacing);

private:
    QString m_destination;
    QString m_temporaryPath;
    bool m_placed = false;
};
