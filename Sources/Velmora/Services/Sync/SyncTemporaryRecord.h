#pragma once

#include "Services/Sync/SyncTemporaryRecordFile.h"

#include <QHash>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The hidden temporary files (HiddenTemporaryName) that one sync run of a pair puts on its device,
// recorded where they outlive the application, so that what a copy cut short left behind can later be
// told from a user's own hidden file of the same shape, or from another computer's copy in progress.
// Only recorded files are ever removed as leftovers.
//
// Each run has a file of its own (SyncTemporaryRecordFile) in the user's state folder, which a restart of
// the computer keeps (the system's temporary directory may be emptied then, and a power cut, the very
// case the record exists for, always ends in a restart), so that runs never write over each other's
// records. The names of its uploads are drawn at random and written there in batches before they are
// handed out: a few writes per run, not one per file, and nothing flushed to the disk. A power cut may
// lose the last writes; a hidden file left behind is then the only cost (a reserved name is recognised
// without its record: SyncReservation). A name given by something other than newName() (a file renamed
// aside) is added on its own. When the run ends, its file goes, or keeps only the names of files that
// may still be on the device.
//
// The names serve the run's copies on this computer too: the hidden folder each download is written in,
// beside its destination, the hidden link an upload sends from beside its source, and the private copy
// it sends where links are refused (in privateCopyFolder(), under the system's temporary directory: a
// copy may go at a restart, and its record then names nothing to remove). A name of the pair's folder
// that a download holds with an empty file until the whole file takes it (reserve()) is recorded on its
// own, before the empty file is made.
//
// After its first scan, a run removes what the records of the pair's earlier runs hold and the scan
// met, and drops those records: on the computer, the empty files still holding reserved names (before
// the scan, which would take them for the user's files), the hidden temporaries the scan of the pair's
// folder met and the private copies; on the device, the hidden temporaries the device scan met.
// Earlier versions kept the device's names in the settings under `key`: these are still removed, and
// the key is dropped once they are; and their runs' files in the private folder under the system's
// temporary directory, which are read as the state folder's are.
//
// A record serves one run at a time; records of several runs may be used at once.
class SyncTemporaryRecord {
public:
    // Device paths by pair, as a JSON object, in the settings of earlier versions.
    static inline const QString key = QStringLiteral("Velmora_SyncTemporaries");

    // privateRoot: the per-user private folder under the system's temporary directory (empty for the
    // usual one); stateRoot: the per-user folder that a restart keeps (empty for the usual one);
    // settingsFile, format: the settings store, read for what earlier versions recorded; pairKey: the
    // pair's id.
    SyncTemporaryRecord(QString privateRoot, QString stateRoot, QString settingsFile,
        QSettings::Format format, QString pairKey);
    // Ends the record unless end() did.
    ~SyncTemporaryRecord();

    SyncTemporaryRecord(const SyncTemporaryRecord&) = delete;
    SyncTemporaryRecord& operator=(const SyncTemporaryRecord&) = delete;

    // The folder of the records in a state folder (empty: the usual one), or, where earlier versions kept
    // them, in a private folder.
    static QString folderIn(const QString& root);

    // Makes the state folder and the folder of the records where missing, as private folders. Throws
    // VelmoraError naming the folder and why when either cannot be used: a run that could not record
    // what it leaves behind, where a restart keeps it, is not to start.
    void requireFolder() const;

    // A fresh hidden temporary name for a file below the run's folder, recorded before it is given.
    // Given unrecorded when the record cannot be written.
    QString newName();
    // Records a hidden file below the run's folder; one write for a name that newName() did not give,
    // none for one it gave.
    void note(const QString& remotePath);
    // Records the phone's file at `target` (a name in the same folder) before it is renamed aside to the
    // hidden remotePath; one write. Until the new file holds the name, the one aside may be the only
    // copy: an earlier run's aside is never simply deleted (see removeLeftBehind()).
    void noteAside(const QString& remotePath, const QString& target);
    // The file is gone from the device (or, for a name newName() gave, from the computer).
    void forget(const QString& remotePath);

    // Before a download makes an empty file at localPath to hold the name: one write. False when it
    // cannot be recorded.
    bool reserve(const QString& localPath);
    // The empty file now holds the name: recorded with its device and inode, one write.
    void reserved(const QString& localPath, quint64 device, quint64 inode);
    // The name no longer holds the empty file the run made (the download took its place, or someone
    // else's file did).
    void release(const QString& localPath);
    // Where uploads keep the private copies they send, each under a name newName() gave.
    QString privateCopyFolder() const;

    // Before the first scan of the pair's folder on this computer: takes the records of the pair's
    // earlier runs that no run holds (until removeLeftBehind() has handled them), and removes each name
    // they reserved that still holds only the empty file made for it. What cannot be removed is kept in
    // this run's record.
    void takeEarlierRecords();
    // After that scan, which met the hidden temporaries `met` in the pair's folder: removes those that
    // the earlier records hold (a folder with all it holds) and the private copies they hold. What
    // cannot be removed is kept in this run's record.
    void removeLeftBehindOnComputer(const QStringList& met);
    // After the first scan of root (the folder the run copies into), which met the hidden temporaries
    // `met`: deletes, through deleteFile (which throws when it cannot), those that the pair's earlier
    // runs recorded, and drops their records. What cannot be deleted is kept in this run's record; what
    // the scan did not meet below root is gone. Records of runs still going on, and records of other
    // folders, are left alone. Failures are logged.
    //
    // A recorded file aside is handed, first, to settleAside with the path of the name it had, which
    // deletes it when that name holds a file again and otherwise gives it its name back (true), and
    // throws when it can do neither; without settleAside it stays recorded. True when a file got its
    // name back: the folder no longer lists what the scan saw.
    bool removeLeftBehind(const QString& root, const QStringList& met,
        const std::function<void(const QString&)>& deleteFile,
        const std::function<bool(const QString& asidePath, const QString& targetPath)>& settleAside = {});

    // The run has ended: its file goes, or keeps only the names that were not forgotten, and is let go.
    // Names given later are not recorded.
    void end();

    // Writes so far to the record's file and to the settings.
    int writes() const;

private:
    // What earlier versions recorded for the pair in the settings, as a scan of the run's folder finds it.
    struct EarlierVersionNames {
        QSet<QString> met; // below the folder, met by the scan
        QStringList kept; // outside the folder: stays recorded
        bool changed = false; // the settings lose some names
    };
    EarlierVersionNames readEarlierVersionNames(const QStringList& metPaths) const;
    void keepEarlierVersionNames(const QStringList& kept);
    // Writes the next batch of names, making the run's file when there is none; false when it cannot.
    bool addBatch();
    std::unique_ptr<SyncTemporaryRecordFile> makeFile(const QStringList& names);
    // Writes name (with the name it had, for a file aside) to the run's file unless it is there, and
    // counts it as present.
    void record(const QString& name, const QString& asideOf = {});
    bool isBelowRoot(const QString& path) const;
    bool covers(const QString& recordRoot) const;
    // Takes every idle record of the pair's earlier runs into m_earlier.
    void takeEarlier();
    void removeReservation(const SyncTemporaryRecordFile::Reservation& reservation);
    // Writes the reservation to the run's file, making it when there is none; false when it cannot.
    bool recordReservation(const SyncTemporaryRecordFile::Reservation& reservation);
    // The names that the records in m_earlier hold.
    QSet<QString> earlierNames() const;

    const QString m_stateRoot;
    const QString m_folder; // of the records, in m_stateRoot
    // In the private folder under the system's temporary directory: the private copies, and earlier
    // versions' records.
    const QString m_temporaryFolder;
    const QString m_settingsFile;
    const QSettings::Format m_format;
    const QString m_pairKey;

    mutable std::mutex m_lock;
    QString m_root; // cleaned; empty until the first scan has been told
    std::unique_ptr<SyncTemporaryRecordFile> m_file;
    bool m_unwritable = false; // also once ended
    QStringList m_ready; // recorded, not handed out yet
    qsizetype m_nextBatch;
    QSet<QString> m_handedOut; // names recorded in the file
    QSet<QString> m_present; // names that may be on the device
    QHash<QString, SyncTemporaryRecordFile::Reservation> m_reservations; // may still hold the empty file
    std::vector<std::unique_ptr<SyncTemporaryRecordFile>> m_earlier; // taken, not handled yet
    bool m_tookEarlier = false;
    QHash<QString, QString> m_asideOf; // files aside: the names they had
    int m_writes = 0;

    static std::mutex s_settingsLock;
};
