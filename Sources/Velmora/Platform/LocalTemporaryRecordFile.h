#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// One run's record of the hidden temporaries it makes on this computer (LocalTemporaryRecord): a line for
// each folder it makes them in, a JSON array of one string (so that any path fits on a line), and a line
// for each name it may give them (HiddenTemporaryName). A line cut short by a power cut is neither.
//
// The file is locked (flock) for as long as its run holds it open, and only then: one that is not locked
// belongs to a run that has ended, or was killed. Nothing is flushed to the disk: a write reaches the
// system at once, so the record outlives the application being killed; only a power cut may lose the last
// writes.
class LocalTemporaryRecordFile {
public:
    static constexpr const char* suffix = ".names";

    // A new record in folder (which must exist), locked, holding folders and names, made with one write. It
    // takes its name only once it holds them, so that no other run ever reads it half made. Nothing when
    // it cannot be made.
    static std::unique_ptr<LocalTemporaryRecordFile> create(
        const QString& folder, const QStringList& folders, const QStringList& names);
    // The record at path, locked and read, unless its run still holds it (or it cannot be read): nothing
    // then.
    static std::unique_ptr<LocalTemporaryRecordFile> takeIdle(const QString& path);
    // The records in folder, whoever holds them. Those of runs killed while they made their record, before
    // any temporary, are removed on the way.
    static QStringList filesIn(const QString& folder);

    ~LocalTemporaryRecordFile(); // unlocks

    LocalTemporaryRecordFile(const LocalTemporaryRecordFile&) = delete;
    LocalTemporaryRecordFile& operator=(const LocalTemporaryRecordFile&) = delete;

    // As read by takeIdle(), or written since.
    const QStringList& folders() const { return m_folders; }
    const QStringList& names() const { return m_names; }

    // Adds the lines of folders and names at the end with one write; false when the write fails.
    bool add(const QStringList& folders, const QStringList& names);
    // Replaces what the file holds, with one write; false when that fails.
    bool rewrite(const QStringList& folders, const QStringList& names);
    // Removes the file (still locked until this object goes).
    void remove();

private:
    LocalTemporaryRecordFile(int descriptor, QString path);
    static QByteArray contents(const QStringList& folders, const QStringList& names);
    // Takes one line into the folders or the names.
    void take(const QByteArray& line);

    const int m_descriptor;
    QString m_path;
    QStringList m_folders;
    QStringList m_names;
};
