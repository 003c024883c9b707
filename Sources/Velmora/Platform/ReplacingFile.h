#pragma once

#include <QFile>
#include <QString>

// A local file written under a hidden temporary name in its destination's folder (HiddenTemporaryName,
// whatever the destination is called, so that a name near the length limit still works) and renamed over
// the destination only by commit(): nobody sees it half written, and a write that fails or is given up
// never costs the file that was there. The temporary file goes unless committed, and is recorded in the
// application's LocalTemporaryRecord until then, so that neither the end of the application nor a crash
// leaves it behind. A replaced file's
// permissions carry over; a new file gets 0666 less the umask. A link at the destination is replaced
// itself, never written through.
//
// Unlike QSaveFile it does not wait for the data to reach the disk before the rename: that wait costs a
// large download a third of its time, and copying tools do not make it per file either. (ext4 writes out
// a file that is renamed over another before the rename takes effect.)
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& destination);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file in the destination's folder; false when it cannot be made, with the
    // system's reason in errorString().
    bool open();
    // Writes all of data, or returns false.
    bool write(const char* data, qint64 length);
    // Closes the temporary file and renames it over the destination; false, with the temporary file
    // removed and the destination as it was, when either fails.
    bool commit();
    // Closes and removes the temporary file; the destination stays as it was.
    void discard();

    // Why the last open() failed, as the system tells it; empty after a successful one.
    QString errorString() const;
    // Empty until open() succeeded.
    QString temporaryPath() const;

private:
    QString m_destination;
    QString m_errorString;
    QFile m_file;
    bool m_pending = false; // the temporary file exists and is not yet committed or discarded
};
