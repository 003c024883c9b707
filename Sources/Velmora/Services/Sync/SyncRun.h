#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Sync/SyncFileEntry.h"
#include "Models/Sync/SyncManifest.h"
#include "Models/Sync/SyncPair.h"
#include "Services/Sync/DeletionCandidate.h"
#include "Services/Sync/SyncCaseClashes.h"
#include "Services/Sync/SyncDownloadTarget.h"
#include "Services/Sync/SyncFileFolderClashes.h"
#include "Services/Sync/SyncPlan.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class FullContentComparison;
class SyncDeviceBackend;
class SyncRunReporter;
class SyncTemporaryRecord;

// One sync run of one pair, on a thread of its own, from the moment its pair and device were found:
// preparation (backend, computer folder, scans, manifests, base entries, deletions), planning
// (SyncPlanner), transfers (SyncTransfers) and completion (both manifests, the pair completed). Every
// change of the pair goes through the reporter; the run reads the pair only from the value it was given.
//
// A failure ends the run through its error exit: the pair shows the error with the stage "Error", the
// list is stored and the end is noticed; no manifest is written, except the computer's copy when it is
// the device's copy that could not be stored. A look at the device that fails, a copy that fails and a
// device copy of the manifest that cannot be stored are such failures: the run never reads "Up to
// date" then, and its last sync date stays. A run whose pair is removed meanwhile
// ends at its next step without a trace.
class SyncRun {
public:
    using BackendFactory
        = std::function<std::shared_ptr<SyncDeviceBackend>(const DeviceInfo& device, const SyncPair& pair)>;
    // Asks the user about the candidates and waits for the answer: true deletes them.
    using ConfirmDeletions = std::function<bool(const QList<DeletionCandidate>& candidates)>;

    struct Setup {
        SyncPair pair; // as the caller gave it
        DeviceInfo device; // the connected device with the pair's udid
        QString hostID; // this computer's host identifier
        QString computerName; // written into this computer's host entry
        BackendFactory openBackend;
        ConfirmDeletions confirmDeletions;
        QString privateRoot; // the per-user private folder; empty for the usual one
        // Where the pair's uploads note their hidden temporaries; none: no leftover is ever removed. A run
        // that cannot keep the record in the user's state folder ends with that error before it changes
        // anything.
        std::shared_ptr<SyncTemporaryRecord> temporaries;
        // How downloads are put in place on this computer's file system.
        SyncDownloadTarget::NoReplaceSteps placingSteps = SyncDownloadTarget::systemSteps();
    };

    SyncRun(Setup setup, const SyncRunReporter& reporter);

    // Runs to its end and tells the reporter how it ended; done runs on the GUI thread after the last
    // change of the pair. Never throws.
    void run(std::function<void()> done);

private:
    // What preparation hands on: both folders as listed after the deletions (their files, and the
    // folders entered), the merged manifest and this computer's base entries.
    struct Prepared {
        SyncFileMap localScan;
        SyncFileMap deviceScan;
        QStringList localFolders;
        QStringList deviceFolders;
        SyncManifest manifest;
        SyncFileMap baseEntries;
    };

    void runPhases();
    // The error a run that kept the sources of some moves ends with; empty when every move completed.
    static QString unconfirmedMovesText(qint64 count);
    Prepared prepare(SyncDeviceBackend& backend) const;
    // Lists both folders into prepared; the hidden temporaries met on this computer go to temporaries.
    void scanBothSides(
        SyncDeviceBackend& backend, Prepared& prepared, QStringList* temporaries = nullptr) const;
    void prepareComputerFolder() const;
    // Deletes each candidate that is still the file the scans saw.
    void deleteConfirmed(SyncDeviceBackend& backend, const QList<DeletionCandidate>& candidates,
        const SyncFileMap& localScan, const SyncFileMap& deviceScan) const;
    // Leaves out the paths that are a file on one side and a folder on the other.
    SyncPlan planTransfers(
        SyncDeviceBackend& backend, const FullContentComparison& comparison, const Prepared& prepared);
    // Completion: this computer's new entry in both copies of the manifest.
    void recordInManifests(
        SyncDeviceBackend& backend, SyncManifest manifest, const SyncFileMap& newBaseEntries) const;

    Setup m_setup;
    const SyncRunReporter& m_reporter;
    QString m_localRoot;
    QString m_remoteRoot; // the device folder that a listing of the pair's really shows
    qint64 m_unconfirmedMoves = 0;
    // The paths the run leaves out, which keep their base entries and which the pair's status names:
    // those that are a file on one side and a folder on the other, and those that differ in letter case
    // only on an Android phone.
    QList<SyncFileFolderClashes::Clash> m_fileFolderClashes;
    QList<SyncCaseClashes::Clash> m_caseClashes;
    QString m_refusedNames; // the description of files the device cannot take over this connection
};
