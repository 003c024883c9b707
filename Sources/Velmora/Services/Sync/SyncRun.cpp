#include "SyncRun.h"

#include "Bridge/ErrorDescription.h"
#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/DeletionCandidateFinder.h"
#include "Services/Sync/FullContentComparison.h"
#include "Services/Sync/LocalFolderScanner.h"
#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncBaseEntries.h"
#include "Services/Sync/SyncCaseClashes.h"
#include "Services/Sync/SyncContentCheck.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Services/Sync/SyncFileFolderClashes.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncManifestMerge.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncPlanner.h"
#include "Services/Sync/SyncRefusedNames.h"
#include "Services/Sync/SyncRunReporter.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/SyncTransfers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Planning's content checks through the run's backend, with local files below the pair's folder.
class BackendContentCheck : public SyncContentCheck {
public:
    BackendContentCheck(
        SyncDeviceBackend& backend, const FullContentComparison& comparison, QString localRoot)
        : m_backend(backend)
        , m_comparison(comparison)
        , m_localRoot(std::move(localRoot))
    {
    }

    bool matches(const QString& localRelativePath, const QString& remotePath, qint64 localSize,
        qint64 remoteSize) override
    {
        const std::optional<QString> localPath = resolve(localRelativePath);
        return localPath && m_backend.areFilesMatching(*localPath, remotePath, localSize, remoteSize);
    }

    bool takesSamples() override { return m_backend.takesContentSamples(); }

    bool holdsSameBytes(const QString& localRelativePath, const QString& remotePath, qint64 size) override
    {
        const std::optional<QString> localPath = resolve(localRelativePath);
        return localPath && m_comparison.holdsSameBytes(*localPath, remotePath, size);
    }

private:
    std::optional<QString> resolve(const QString& relativePath) const
    {
        try {
            return SyncLocalPath::resolve(m_localRoot, relativePath);
        } catch (const VelmoraError&) {
            return std::nullopt;
        }
    }

    SyncDeviceBackend& m_backend;
    const FullContentComparison& m_comparison;
    const QString m_localRoot;
};

// Ends the run's record of temporaries when it goes.
class TemporaryRecordEnd {
public:
    explicit TemporaryRecordEnd(SyncTemporaryRecord* record)
        : m_record(record)
    {
    }
    ~TemporaryRecordEnd()
    {
        if (m_record)
            m_record->end();
    }
    TemporaryRecordEnd(const TemporaryRecordEnd&) = delete;
    TemporaryRecordEnd& operator=(const TemporaryRecordEnd&) = delete;

private:
    SyncTemporaryRecord* m_record;
};

} // namespace

QString SyncRun::unconfirmedMovesText(qint64 count)
{
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 file was not moved: its copy could not be confirmed");
    return QStringLiteral("%1 files were not moved: their copies could not be confirmed").arg(count);
}

SyncRun::SyncRun(Setup setup, const SyncRunReporter& reporter)
    : m_setup(std::move(setup))
    , m_reporter(reporter)
    , m_localRoot(QDir::cleanPath(m_setup.pair.localFolderPath))
{
}

void SyncRun::run(std::function<void()> done)
{
    try {
        runPhases();
    } catch (...) {
        // Also a step whose wait for the device the removal ended (OperationCancelled).
        if (m_reporter.pairRemoved()) {
            qCInfo(DiagnosticsLogger::shared().transfer, "Sync run ended: its pair was removed");
            m_reporter.finishQuietly(std::move(done));
            return;
        }
        const QString description = describeError(std::current_exception());
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync run failed: %s", qUtf8Printable(description));
        m_reporter.finish(
            [description](SyncPair& pair) {
                pair.status = SyncStatus::error(description);
                pair.progress.stage = QStringLiteral("Error");
            },
            true, std::move(done));
        return;
    }
    const QDateTime syncedAt = QDateTime::currentDateTimeUtc();
    // A move that kept its sources did not do what the user asked: the pair must not read "Up to date".
    // Nor may one that left a path for the user to sort out.
    QStringList problems { unconfirmedMovesText(m_unconfirmedMoves),
        SyncFileFolderClashes::describe(m_fileFolderClashes, m_setup.device.platform),
        SyncCaseClashes::describe(m_caseClashes), m_refusedNames };
    problems.removeAll(QString());
    const QString unfinished = problems.join(QStringLiteral("; "));
    m_reporter.finish(
        [syncedAt, unfinished](SyncPair& pair) {
            pair.lastSyncedAt = syncedAt;
            pair.progress.completedBytes = pair.progress.totalBytes;
            pair.progress.completedFiles = pair.progress.totalFiles;
            pair.progress.currentFileBytes = 0;
            pair.progress.stage = QStringLiteral("Completed");
            pair.status = unfinished.isEmpty() ? SyncStatus::completed() : SyncStatus::error(unfinished);
        },
        true, std::move(done));
}

void SyncRun::prepareComputerFolder() const
{
    // Once synced, a missing folder is more likely a drive that is not mounted than a folder to start
    // afresh: made anew, it would scan empty and make every tracked file look deleted.
    if (QFileInfo::exists(m_localRoot) || m_setup.pair.lastSyncedAt) {
        SyncLocalPath::requirePairFolder(m_localRoot);
        return;
    }
    if (!QDir().mkpath(m_localRoot))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create the folder %1").arg(m_localRoot));
}

void SyncRun::deleteConfirmed(SyncDeviceBackend& backend, const QList<DeletionCandidate>& candidates,
    const SyncFileMap& localScan, const SyncFileMap& deviceScan) const
{
    const QString& remoteRoot = m_remoteRoot;
    for (const DeletionCandidate& candidate : candidates) {
        try {
            // The answer may come long after the scan: a file changed or replaced since then is not the
            // file the user agreed to delete.
            if (candidate.targetLocation == DeletionCandidate::DeletionLocation::localMac) {
                const QString localPath = SyncLocalPath::resolve(m_localRoot, candidate.relativePath);
                if (SyncManager::getLocalFileEntry(localPath) != localScan.value(candidate.relativePath))
                    throw VelmoraError::fileIOError(
                        QStringLiteral("%1 changed since the scan; it is left to the next run")
                            .arg(localPath));
                if (!QFile::remove(localPath))
                    throw VelmoraError::fileIOError(QStringLiteral("Cannot remove %1").arg(localPath));
            } else {
                const QString remotePath = SyncPath::join(remoteRoot, candidate.relativePath);
                if (backend.fileEntry(remotePath) != deviceScan.value(candidate.relativePath))
                    throw VelmoraError::fileIOError(
                        QStringLiteral("%1 changed since the scan; it is left to the next run")
                            .arg(remotePath));
                backend.deleteRemoteFile(remotePath);
            }
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Sync could not delete %s: %s",
                qUtf8Printable(candidate.relativePath), error.what());
        }
    }
}

void SyncRun::runPhases()
{
    // Settled before the end of the run is told, however the run ends: the next run may start at once.
    const TemporaryRecordEnd temporariesEnd(m_setup.temporaries.get());
    // What a run cut short leaves on either side is removed by a later run only through the record: a
    // run that could not keep one where a restart keeps it changes nothing.
    if (m_setup.temporaries)
        m_setup.temporaries->requireFolder();
    const std::shared_ptr<SyncDeviceBackend> backend = m_setup.openBackend(m_setup.device, m_setup.pair);
    backend->useTemporaryRecord(m_setup.temporaries);
    backend->useRunStop(m_reporter.pairGone());
    m_reporter.requirePair();
    // Scan, copies and manifest all use the folder that the device really lists for the pair's.
    m_remoteRoot = backend->listedRoot(m_setup.pair.remoteFolderPath);
    Prepared prepared = prepare(*backend);
    const FullContentComparison comparison(*backend, m_setup.privateRoot);
    const SyncPlan plan = planTransfers(*backend, comparison, prepared);
    SyncTransfers transfers(SyncTransfers::Setup { *backend, m_reporter, comparison, m_localRoot,
        m_remoteRoot, m_setup.pair.syncMode, m_setup.pair.moveFilesEnabled, m_setup.device.platform,
        m_setup.temporaries.get(), m_setup.placingSteps, prepared.deviceScan, prepared.deviceFolders,
        prepared.localScan, prepared.localFolders });
    SyncFileMap newBaseEntries = transfers.run(plan);
    // What the run left out for a clash stays as the last run that synced it recorded it, so that
    // resolving the clash moves only what changed (and a phone over MTP, which cannot keep dates, gets
    // no unchanged file anew).
    SyncFileFolderClashes::keepBaseEntries(newBaseEntries, prepared.baseEntries, m_fileFolderClashes);
    SyncCaseClashes::keepBaseEntries(newBaseEntries, prepared.baseEntries, m_caseClashes);
    m_unconfirmedMoves = transfers.unconfirmedMoves();
    m_reporter.requirePair();
    recordInManifests(*backend, std::move(prepared.manifest), newBaseEntries);
}

SyncRun::Prepared SyncRun::prepare(SyncDeviceBackend& backend) const
{
    const SyncPair& pair = m_setup.pair;
    const QString& remoteRoot = m_remoteRoot;
    prepareComputerFolder();
    m_reporter.setStatus(SyncStatus::syncing(QStringLiteral("Scanning folders") + ellipsis));
    // What runs that were killed left on this computer: first the names they held with an empty file,
    // which the scan would take for the user's files.
    if (m_setup.temporaries)
        m_setup.temporaries->takeEarlierRecords();
    Prepared prepared;
    QStringList localTemporaries;
    scanBothSides(backend, prepared, &localTemporaries);
    if (m_setup.temporaries)
        m_setup.temporaries->removeLeftBehindOnComputer(localTemporaries);
    // A file given its name back was missing from the scan, which would take it for deleted.
    if (backend.removeLeftoverTemporaries())
        scanBothSides(backend, prepared);
    prepared.manifest = SyncManifestMerge::merge(
        LocalManifestFile(m_localRoot).read(), backend.loadRemoteManifest(remoteRoot));
    prepared.baseEntries = SyncBaseEntries::forPair(prepared.manifest, m_setup.hostID, pair);
    // On a phone's storage, which ignores letter case, a name changed in case on both sides is the file
    // its entry recorded.
    if (m_setup.device.platform == DevicePlatform::android)
        SyncCaseClashes::followCaseOnlyRenames(prepared.baseEntries, prepared.localScan, prepared.deviceScan);

    QList<DeletionCandidate> candidates
        = DeletionCandidateFinder::find(prepared.baseEntries, prepared.localScan, prepared.deviceScan,
            pair.syncMode, pair.deleteSyncEnabled, m_setup.device.platform);
    // A file that became a folder of its name is left out of the run: not asked about either.
    SyncFileFolderClashes::leaveOut(candidates, { prepared.localScan, prepared.localFolders },
        { prepared.deviceScan, prepared.deviceFolders });
    // Nor a file whose name the phone holds in another letter case.
    if (m_setup.device.platform == DevicePlatform::android && !candidates.isEmpty())
        SyncCaseClashes::leaveOut(candidates,
            SyncCaseClashes::find({ prepared.localScan, prepared.localFolders },
                { prepared.deviceScan, prepared.deviceFolders }));
    if (!candidates.isEmpty()) {
        m_reporter.setStatus(SyncStatus::awaitingDeletionConfirmation());
        const bool confirmed = m_setup.confirmDeletions && m_setup.confirmDeletions(candidates);
        m_reporter.requirePair();
        if (confirmed)
            deleteConfirmed(backend, candidates, prepared.localScan, prepared.deviceScan);
    }
    // Listed again, so that planning sees both folders after the deletions.
    scanBothSides(backend, prepared);
    return prepared;
}

void SyncRun::scanBothSides(SyncDeviceBackend& backend, Prepared& prepared, QStringList* temporaries) const
{
    prepared.localFolders.clear();
    prepared.localScan = LocalFolderScanner::scan(m_localRoot, &prepared.localFolders, temporaries);
    prepared.deviceScan = backend.scanDirectory(m_remoteRoot);
    prepared.deviceFolders = backend.scannedFolders();
    m_reporter.requirePair();
}

SyncPlan SyncRun::planTransfers(
    SyncDeviceBackend& backend, const FullContentComparison& comparison, const Prepared& prepared)
{
    m_reporter.setStatus(SyncStatus::syncing(QStringLiteral("Analyzing files") + ellipsis));
    BackendContentCheck check(backend, comparison, m_localRoot);
    SyncPlan plan
        = SyncPlanner::plan(SyncPlanInput { prepared.localScan, prepared.deviceScan, prepared.baseEntries,
                                m_remoteRoot, m_setup.pair.syncMode, m_setup.pair.moveFilesEnabled },
            check);
    if (const QList<SyncFileFolderClashes::Clash> clashes
        = SyncFileFolderClashes::find(plan, prepared.localFolders, prepared.deviceFolders);
        !clashes.isEmpty()) {
        m_fileFolderClashes = clashes;
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync leaves out %s",
            qUtf8Printable(SyncFileFolderClashes::describe(clashes, m_setup.device.platform)));
        SyncFileFolderClashes::leaveOut(plan, clashes);
    }
    // The phone's shared storage holds one item under names that differ in letter case only.
    if (m_setup.device.platform == DevicePlatform::android) {
        if (const QList<SyncCaseClashes::Clash> clashes
            = SyncCaseClashes::find({ prepared.localScan, prepared.localFolders },
                { prepared.deviceScan, prepared.deviceFolders });
            !clashes.isEmpty()) {
            m_caseClashes = clashes;
            qCWarning(DiagnosticsLogger::shared().transfer, "Sync leaves out %s",
                qUtf8Printable(SyncCaseClashes::describe(clashes)));
            SyncCaseClashes::leaveOut(plan, clashes);
        }
    }
    // Files the device cannot take over this connection go no further; the rest syncs.
    m_refusedNames = SyncRefusedNames::leaveOut(plan, backend);
    if (!m_refusedNames.isEmpty())
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync leaves out %s", qUtf8Printable(m_refusedNames));
    m_reporter.requirePair();
    if (plan.totalFiles > 0) {
        m_reporter.changeProgress([files = plan.totalFiles, bytes = plan.totalBytes](SyncProgress& progress) {
            progress
                = SyncProgress { files, 0, bytes, 0, 0, QString(), QStringLiteral("Syncing") + ellipsis };
        });
        m_reporter.setStatus(SyncStatus::syncing(QStringLiteral("Starting transfer") + ellipsis));
    } else {
        m_reporter.changeProgress([](SyncProgress& progress) {
            progress = SyncProgress { 0, 0, 0, 0, 0, QString(), QStringLiteral("Up to date") };
        });
    }
    return plan;
}

void SyncRun::recordInManifests(
    SyncDeviceBackend& backend, SyncManifest manifest, const SyncFileMap& newBaseEntries) const
{
    const SyncPair& pair = m_setup.pair;
    SyncHostEntry entry;
    entry.macName = m_setup.computerName;
    entry.deviceUDID = pair.deviceUDID;
    entry.remoteFolderPath = pair.remoteFolderPath;
    entry.localFolderPath = pair.localFolderPath;
    entry.lastSynced = QDateTime::currentDateTimeUtc();
    // A date that the manifest's form cannot hold would fail the whole manifest, on every run.
    entry.files = SyncBaseEntries::recordable(newBaseEntries);
    // The entries of other computers are carried along as they are.
    manifest.hosts.insert(m_setup.hostID, entry);
    // A folder gone during the run (an unplugged drive) recorded as empty would make every device
    // file look deleted on the computer.
    SyncLocalPath::requirePairFolder(m_localRoot);
    // Neither copy is written when the manifest cannot be encoded; both writes fail alike then.
    if (!LocalManifestFile(m_localRoot).write(manifest))
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not store the sync manifest in %s",
            qUtf8Printable(m_localRoot));
    // A device copy that could not be stored fails the run: what the device holds was not recorded
    // there, and the pair must not read as synced.
    try {
        backend.saveRemoteManifest(manifest, m_remoteRoot);
    } catch (...) {
        throw VelmoraError::fileIOError(QStringLiteral("Could not store the sync manifest on the device: %1")
                                            .arg(describeError(std::current_exception())));
    }
}
