#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class LocalTemporaryRecordFile;

// The hidden temporaries (HiddenTemporaryName) that a run of the application makes on this computer while
// it writes a file or folder under a name of its own until it goes into place (ReplacingFile,
// PartialDownload): above all, the part of a download already copied, beside the user's files. A run
// leaves none of them: when the application ends (quitting, the last window closed) it removes those still
// there, and what a run that ended otherwise left (a crash, a kill, a power cut) is removed at the next
// start, from this record.
//
// The record is a file of the run's own (LocalTemporaryRecordFile) in the user's state folder, which a
// restart keeps. It holds a temporary's folder and name before the temporary is made: names are drawn at
// random and written in batches before they are handed out, and a folder is written once, before its
// first temporary. So a download of a folder of thousands of files costs a few writes in all and one for
// each folder it writes into, and nothing is flushed to the disk (a power cut may lose the last writes;
// a hidden file left behind is then the only cost). Only what a recorded folder holds under a recorded
// name is ever removed: a user's own hidden file of the same shape, and what another instance of the
// application still writes, are never touched.
//
// The application installs its record for the whole run. Where none is installed (tools, the tests of
// other parts), temporaries are made unrecorded.
class LocalTemporaryRecord {
public:
    // The records' folder in the state folder.
    static inline const QString folderName = QStringLiteral("local-temporaries");

    // stateRoot: the per-user folder that a restart keeps. Nothing is written before the first temporary.
    explicit LocalTemporaryRecord(QString stateRoot);
    ~LocalTemporaryRecord();

    LocalTemporaryRecord(const LocalTemporaryRecord&) = delete;
    LocalTemporaryRecord& operator=(const LocalTemporaryRecord&) = delete;

    // Makes record the one every temporary of this process is recorded in.
    static void install(std::shared_ptr<LocalTemporaryRecord> record);
    // No record is installed any more, if record was.
    static void uninstall(const LocalTemporaryRecord* record);

    // Makes a hidden temporary in folder through create(path), which must make it anew (never take over
    // what is there) and returns false when it cannot; other names are tried while the name is taken.
    // Through the installed record, if any (see make()). The path made, or empty.
    static QString makeTemporary(
        const QString& folder, const std::function<bool(const QString& path)>& create);
    // The temporary at path, made by makeTemporary(), is gone: removed, or renamed into place.
    static void temporaryGone(const QString& path);

    // makeTemporary() through this record: the temporary's folder and name are recorded before it is made,
    // and it is taken for there until forget(); one made directly in a hidden temporary folder goes with
    // that folder and is not recorded. Once the run has ended nothing is made.
    QString make(const QString& folder, const std::function<bool(const QString& path)>& create);
    void forget(const QString& path);

    // At the start, before any temporary: removes what the records of runs that have ended name, and those
    // records. A folder that cannot be looked at, or an entry that cannot be removed, stays recorded for
    // the next start. Records of runs still going on (another instance) are left alone.
    void removeLeftBehind();
    // The run ends: the temporaries still there are removed, and no more are made. The record goes when
    // none was there; otherwise it keeps their names alone, for the next start to look again (a program
    // the run started, such as the adb tool, may still write there).
    void end();

    // Writes to this run's record so far.
    int writes() const;

private:
    // Records folder (once) and a new batch of names when none is left, with one write.
    void prepare(const QString& folder);
    // Adds folders and names to the run's file, making it when there is none; false when they could not be
    // recorded, and m_unwritable from then on.
    bool record(const QStringList& folders, const QStringList& names);
    // A name for a temporary in folder, recorded with the folder before it is handed out unless the record
    // cannot be written. Asked for again while a name is taken, so each attempt gets a recorded one.
    QString nextName(const QString& folder);
    // Removes what folder holds under one of names; false when the folder could not be read or an entry
    // stays.
    static bool removeNamedIn(const QString& folder, const QSet<QString>& names);

    const QString m_stateRoot;
    const QString m_folder; // of the records

    mutable std::mutex m_lock;
    std::unique_ptr<LocalTemporaryRecordFile> m_file;
    bool m_unwritable = false;
    bool m_ended = false;
    QSet<QString> m_folders; // recorded
    QStringList m_ready; // names recorded, not handed out yet
    qsizetype m_nextBatch;
    QSet<QString> m_present; // temporaries that may be there
    int m_writes = 0;
};
