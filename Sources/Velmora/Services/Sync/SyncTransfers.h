#pragma once

#include "Models/Devices/DevicePlatform.h"
#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncMode.h"
#include "Services/Sync/SyncDownloadTarget.h"
#include "Services/Sync/SyncEmptiedFolders.h"
#include "Services/Sync/SyncPlan.h"

#include <QString>

class FullContentComparison;
class SyncDeviceBackend;
class SyncRunReporter;
class SyncTemporaryRecord;

// The transfers of a sync run: the plan's actions one at a time, in plan order, with the texts and
// byte counts of each file reported to the pair, building the new base entries: the files that both
// sides hold as the run leaves them.
//
// A move removes its source only once the destination has been read back and holds every byte of it;
// when it does not, the source stays (and counts as a copy that stayed). A file is replaced, removed or
// deleted only while it is still what planning saw, looked at again just before a copy takes its
// destination's name; otherwise it is left to the next run. A copy whose source was saved again while it
// ran records the version it read, so the next run copies the new one. A run dates only the copies it
// writes: a download takes the device file's date, an upload gives the device copy the computer file's
// date where the device allows it. Copies it did not write keep their dates, and a new base entry holds
// the device copy's date beside the computer's where the two differ, so the next run sees neither
// changed. Nothing is written on the computer once the pair's folder has gone. The folders on either
// side that the removals of sources emptied, as far as that side's scan tells, go when the transfers end,
// however they end, each looked at once (SyncEmptiedFolders): a folder is never read again after each
// file moved out of it. Removing a source, cleaning up emptied folders and recording entries never fail the run; a
// look at the device that fails before a copy, a removal or a replacement does, as a failed copy does: it
// says nothing of what is there. Runs on the run's own thread.
class SyncTransfers {
public:
    struct Setup {
        SyncDeviceBackend& backend;
        const SyncRunReporter& reporter;
        const FullContentComparison& comparison;
        QString localRoot; // the pair's folder on this computer
        QString remoteRoot; // the pair's device folder
        SyncMode syncMode = SyncMode::biDirectional;
        bool moveFilesEnabled = false;
        DevicePlatform platform = DevicePlatform::iOS;
        // Where downloads note the hidden folders they write in and the names they reserve; none: not
        // noted.
        SyncTemporaryRecord* temporaries = nullptr;
        // How downloads are put in place on this computer's file system.
        SyncDownloadTarget::NoReplaceSteps placingSteps = SyncDownloadTarget::systemSteps();
        // The scans that the plan was made from: their files, and every folder they entered.
        SyncFileMap deviceScan;
        QStringList deviceFolders;
        SyncFileMap localScan;
        QStringList localFolders;
    };

    explicit SyncTransfers(Setup setup);

    // The new base entries, by each action's relPath, for the paths both sides hold. Throws the error of
    // the first copy or look at the device that fails (the missing-folder error when the pair's folder
    // has gone; nothing after it is done), or SyncRunReporter::PairRemoved before the next action when
    // the pair was removed.
    SyncFileMap run(const SyncPlan& plan);
    // Moves whose source stayed because the destination could not be read back whole.
    qint64 unconfirmedMoves() const { return m_unconfirmedMoves; }

private:
    void upload(const SyncPlannedAction& action);
    void download(const SyncPlannedAction& action);
    void removeComputerSource(const SyncPlannedAction& action);
    // Copies found alike: recorded with the dates they bear.
    void keepInSync(const SyncPlannedAction& action);
    // After an upload whose source was saved again meanwhile (read: the source as the copy began).
    void recordOutdatedCopy(const SyncPlannedAction& action, const SyncFileEntry& read);
    // After an upload: the device copy takes the computer file's date where the device allows it. Gives
    // the date the device copy then bears; nothing when it cannot be read.
    std::optional<QDateTime> dateLikeItsSource(const QString& localPath, const QString& remotePath);
    // The file is still what planning saw (the same size and date, still a file; still nothing where
    // planning saw nothing); when it is not, that is logged and the action is left to the next run.
    bool localStillAsPlanned(const QString& localPath, const std::optional<SyncFileEntry>& planned) const;
    // Throws when the device does not answer the look.
    bool deviceStillAsPlanned(const QString& remotePath, const std::optional<SyncFileEntry>& planned) const;
    // The device copy as just written, for its record only; nothing when the look fails.
    std::optional<SyncFileEntry> lookAfterCopy(const QString& remotePath) const;
    void removeDeviceSource(const SyncPlannedAction& action);

    void announceCopy(const SyncPlannedAction& action, const QString& stage) const;
    void announceRemoval(const SyncPlannedAction& action, const QString& side) const;
    void countCopy(const SyncPlannedAction& action);
    // entry describes the computer's copy; deviceDate, when given, the date the device's copy bears.
    void record(const QString& relPath, const std::optional<SyncFileEntry>& entry,
        const std::optional<QDateTime>& deviceDate = std::nullopt);
    // Removes a file of the pair's folder (relativePath, the computer's spelling, at localPath); a failure
    // is logged. True when the file is gone.
    bool removeLocalFile(const QString& relativePath, const QString& localPath);
    // Deletes the action's device file; a failure is logged. True when the file was deleted.
    bool deleteDeviceFile(const SyncPlannedAction& action);
    // Removes the folders that the removals emptied on either side, each only while a look finds it empty.
    void removeEmptiedFolders() const;

    Setup m_setup;
    qint64 m_copiedFiles = 0;
    qint64 m_copiedBytes = 0;
    qint64 m_unconfirmedMoves = 0;
    SyncFileMap m_newBaseEntries;
    SyncEmptiedFolders m_emptiedOnDevice;
    SyncEmptiedFolders m_emptiedOnComputer;
};
