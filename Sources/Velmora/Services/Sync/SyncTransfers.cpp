#include "SyncTransfers.h"

#include "Platform/DiagnosticsLogger.h"
#include "Platform/ModificationTime.h"
#include "Services/Sync/FullContentComparison.h"
#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Services/Sync/SyncDownloadTarget.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncRunReporter.h"
#include "Services/Sync/SyncUploadSource.h"

#include <QFile>
#include <QScopeGuard>

#include <functional>

#include <sys/stat.h>

namespace {

using Kind = SyncPlannedAction::Kind;

const QString ellipsis = QStringLiteral("\u2026");

} // namespace

SyncTransfers::SyncTransfers(Setup setup)
    : m_setup(std::move(setup))
    , m_emptiedOnDevice(m_setup.deviceScan, m_setup.deviceFolders)
    , m_emptiedOnComputer(m_setup.localScan, m_setup.localFolders)
{
}

SyncFileMap SyncTransfers::run(const SyncPlan& plan)
{
    const auto emptiedFoldersGo = qScopeGuard([this] { removeEmptiedFolders(); });
    for (const SyncPlannedAction& action : plan.actions) {
        m_setup.reporter.requirePair();
        switch (action.kind) {
        case Kind::upload:
            upload(action);
            break;
        case Kind::download:
            download(action);
            break;
        case Kind::moveDeleteSourceOnly:
            removeComputerSource(action);
            break;
        case Kind::moveDeleteRemoteSourceOnly:
            removeDeviceSource(action);
            break;
        case Kind::alreadyInSync:
            keepInSync(action);
            break;
        case Kind::none:
            // On one side only: a base entry would later read as "deleted on the other side".
            break;
        }
    }
    return m_newBaseEntries;
}

void SyncTransfers::announceCopy(const SyncPlannedAction& action, const QString& stage) const
{
    const QString shownStage = m_setup.moveFilesEnabled ? QStringLiteral("Moving") : stage;
    const QString name = action.fileName();
    m_setup.reporter.changeProgress([name, shownStage](SyncProgress& progress) {
        progress.currentFileName = name;
        progress.stage = shownStage;
        progress.currentFileBytes = 0;
    });
    m_setup.reporter.setStatus(SyncStatus::syncing(shownStage + QLatin1Char(' ') + name + ellipsis));
}

void SyncTransfers::announceRemoval(const SyncPlannedAction& action, const QString& side) const
{
    const QString name = action.fileName();
    m_setup.reporter.changeProgress([name](SyncProgress& progress) {
        progress.currentFileName = name;
        progress.stage = QStringLiteral("Moving (already on destination)");
    });
    m_setup.reporter.setStatus(
        SyncStatus::syncing(QStringLiteral("Removing %1 from %2").arg(name, side) + ellipsis));
}

void SyncTransfers::countCopy(const SyncPlannedAction& action)
{
    ++m_copiedFiles;
    m_copiedBytes += action.size;
    m_setup.reporter.changeProgress([files = m_copiedFiles, bytes = m_copiedBytes](SyncProgress& progress) {
        progress.completedBytes = bytes;
        progress.completedFiles = files;
        progress.currentFileBytes = 0;
    });
}

void SyncTransfers::record(const QString& relPath, const std::optional<SyncFileEntry>& entry,
    const std::optional<QDateTime>& deviceDate)
{
    if (entry)
        m_newBaseEntries.insert(relPath, deviceDate ? entry->withDeviceDate(*deviceDate) : *entry);
}

void SyncTransfers::upload(const SyncPlannedAction& action)
{
    announceCopy(action, QStringLiteral("Uploading"));
    const QString localPath = SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath);
    if (action.deviceEntry && !deviceStillAsPlanned(action.remotePath, action.deviceEntry)) {
        countCopy(action);
        return;
    }
    // A move source edited since planning is left whole to the next run rather than moved half-seen.
    const bool moves = m_setup.moveFilesEnabled && m_setup.syncMode == SyncMode::toiPhone;
    if (moves && !localStillAsPlanned(localPath, action.localEntry)) {
        countCopy(action);
        return;
    }
    // What the copy reads: the file the scan saw, opened once, never through a link; the backend copies
    // from it, whatever its name leads to later. A save made while it runs is not on the device. Replaced
    // since the scan (a link to a file elsewhere above all), it is left to the next run.
    const std::optional<SyncUploadSource> source = SyncUploadSource::open(localPath);
    if (!source || source->entry() != action.localEntry) {
        qCWarning(DiagnosticsLogger::shared().transfer,
            "Sync leaves %s as it is: it changed since the folders were scanned", qUtf8Printable(localPath));
        countCopy(action);
        return;
    }
    const std::optional<SyncFileEntry> read = source->entry();
    try {
        m_setup.backend.uploadFileOver(
            *source, action.remotePath, action.deviceEntry, m_setup.reporter.transferProgressHandler());
    } catch (const SyncDestinationChanged& change) {
        qCWarning(DiagnosticsLogger::shared().transfer,
            "Sync leaves %s on the device as it is: it was saved there while the run copied onto it",
            qUtf8Printable(change.remotePath()));
        countCopy(action);
        return;
    }

    // Only a path that both sides hold when the run ends gets a base entry: one on a single side would
    // later read as deleted on the other side, and be offered for deletion where it is the only copy.
    if (moves) {
        m_setup.backend.setModifiedDate(action.remotePath, action.localEntry->modifiedDate);
        if (!m_setup.comparison.holdsSameBytes(localPath, action.remotePath, action.size)) {
            qCWarning(DiagnosticsLogger::shared().transfer,
                "Sync keeps %s: the device copy could not be confirmed", qUtf8Printable(localPath));
            ++m_unconfirmedMoves;
            countCopy(action);
            return;
        }
        if (localStillAsPlanned(localPath, action.localEntry)
            && removeLocalFile(action.localRelativePath, localPath)) {
            countCopy(action);
            return;
        }
    }
    if (read && SyncManager::getLocalFileEntry(localPath) != read) {
        recordOutdatedCopy(action, *read);
        countCopy(action);
        return;
    }
    const std::optional<QDateTime> deviceDate = dateLikeItsSource(localPath, action.remotePath);
    countCopy(action);
    // The version the copy read, never one saved after the check above.
    record(action.relPath, read ? read : action.localEntry, deviceDate);
}

void SyncTransfers::recordOutdatedCopy(const SyncPlannedAction& action, const SyncFileEntry& read)
{
    qCWarning(DiagnosticsLogger::shared().transfer,
        "%s was saved again while it was copied: the next run copies the new version",
        qUtf8Printable(action.localRelativePath));
    // The device's copy holds the version read: the base entry records that version for the computer's
    // side, so that the next run finds the computer's file changed and the device's not. The computer's
    // file is not touched.
    m_setup.backend.setModifiedDate(action.remotePath, read.modifiedDate);
    const std::optional<SyncFileEntry> held = lookAfterCopy(action.remotePath);
    if (held && held->size == read.size)
        record(action.relPath, read, held->modifiedDate);
}

std::optional<SyncFileEntry> SyncTransfers::lookAfterCopy(const QString& remotePath) const
{
    try {
        return m_setup.backend.fileEntry(remotePath);
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not look at %s after its copy: %s",
            qUtf8Printable(remotePath), error.what());
        return std::nullopt;
    }
}

void SyncTransfers::download(const SyncPlannedAction& action)
{
    announceCopy(action, QStringLiteral("Downloading"));
    SyncLocalPath::requirePairFolder(m_setup.localRoot);
    const QString localPath = SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath);
    if (!localStillAsPlanned(localPath, action.localEntry)) {
        countCopy(action);
        return;
    }
    SyncDownloadTarget target(localPath, m_setup.placingSteps, m_setup.temporaries);
    m_setup.backend.downloadFile(
        action.remotePath, target.temporaryPath(), action.size, m_setup.reporter.transferProgressHandler());
    SyncLocalPath::requirePairFolder(m_setup.localRoot);
    // Looked at again just before the copy replaces it: a save made meanwhile stays, for the next run.
    if (!localStillAsPlanned(localPath, action.localEntry) || !target.place(action.localEntry.has_value())) {
        countCopy(action);
        return;
    }
    // The run wrote this file: it takes the date of the device file, as a copy on the computer would.
    if (!ModificationTime::set(localPath, action.deviceEntry->modifiedDate))
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not date %s", qUtf8Printable(localPath));

    bool onBothSides = true;
    if (m_setup.moveFilesEnabled && m_setup.syncMode == SyncMode::toMac) {
        if (!m_setup.comparison.holdsSameBytes(localPath, action.remotePath, action.size)) {
            qCWarning(DiagnosticsLogger::shared().transfer,
                "Sync keeps %s on the device: the copy could not be confirmed",
                qUtf8Printable(action.remotePath));
            ++m_unconfirmedMoves;
        } else if (deviceStillAsPlanned(action.remotePath, action.deviceEntry))
            onBothSides = !deleteDeviceFile(action);
    }
    countCopy(action);
    if (!onBothSides)
        return;
    if (const std::optional<SyncFileEntry> written = SyncManager::getLocalFileEntry(localPath))
        record(action.relPath, written, action.deviceEntry->modifiedDate);
    else
        record(action.relPath, action.deviceEntry);
}

bool SyncTransfers::localStillAsPlanned(
    const QString& localPath, const std::optional<SyncFileEntry>& planned) const
{
    struct stat status { };
    const bool present = ::lstat(QFile::encodeName(localPath).constData(), &status) == 0;
    if (planned ? SyncManager::getLocalFileEntry(localPath) == planned : !present)
        return true;
    qCWarning(DiagnosticsLogger::shared().transfer,
        "Sync leaves %s as it is: it changed since the folders were scanned", qUtf8Printable(localPath));
    return false;
}

bool SyncTransfers::deviceStillAsPlanned(
    const QString& remotePath, const std::optional<SyncFileEntry>& planned) const
{
    // A look that fails throws: the run cannot tell what is there.
    if (m_setup.backend.fileEntry(remotePath) == planned)
        return true;
    qCWarning(DiagnosticsLogger::shared().transfer,
        "Sync leaves %s on the device as it is: it changed since the folders were scanned",
        qUtf8Printable(remotePath));
    return false;
}

void SyncTransfers::keepInSync(const SyncPlannedAction& action)
{
    // Neither copy is re-dated: the run wrote neither, and their dates are their owners'. The entry
    // holds the date of each, so that the next run sees neither changed.
    record(action.relPath, action.localEntry,
        action.deviceEntry ? std::optional<QDateTime>(action.deviceEntry->modifiedDate) : std::nullopt);
}

std::optional<QDateTime> SyncTransfers::dateLikeItsSource(const QString& localPath, const QString& remotePath)
{
    if (const std::optional<SyncFileEntry> local = SyncManager::getLocalFileEntry(localPath))
        m_setup.backend.setModifiedDate(remotePath, local->modifiedDate);
    // Where the device keeps a date of its own (MTP dates a file by its arrival, the tool's listing shows
    // whole minutes), the computer file still keeps its date: it is the user's, and the run only read it.
    const std::optional<SyncFileEntry> held = lookAfterCopy(remotePath);
    if (!held)
        return std::nullopt;
    return held->modifiedDate;
}

void SyncTransfers::removeComputerSource(const SyncPlannedAction& action)
{
    announceRemoval(action, QStringLiteral("Computer"));
    bool removed = false;
    try {
        const QString localPath = SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath);
        removed = localStillAsPlanned(localPath, action.localEntry)
            && removeLocalFile(action.localRelativePath, localPath);
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync could not remove %s: %s",
            qUtf8Printable(action.localRelativePath), error.what());
    }
    if (!removed)
        record(action.relPath, action.localEntry, action.deviceEntry->modifiedDate);
}

void SyncTransfers::removeDeviceSource(const SyncPlannedAction& action)
{
    announceRemoval(action,
        m_setup.platform == DevicePlatform::android ? QStringLiteral("Android") : QStringLiteral("iPhone"));
    if (!deviceStillAsPlanned(action.remotePath, action.deviceEntry) || !deleteDeviceFile(action))
        record(action.relPath, action.localEntry, action.deviceEntry->modifiedDate);
}

bool SyncTransfers::removeLocalFile(const QString& relativePath, const QString& localPath)
{
    if (!QFile::remove(localPath)) {
        qCWarning(
            DiagnosticsLogger::shared().transfer, "Sync could not remove %s", qUtf8Printable(localPath));
        return false;
    }
    m_emptiedOnComputer.noteRemoved(relativePath);
    return true;
}

bool SyncTransfers::deleteDeviceFile(const SyncPlannedAction& action)
{
    try {
        m_setup.backend.deleteRemoteFile(action.remotePath);
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync could not delete %s on the device: %s",
            qUtf8Printable(action.remotePath), error.what());
        return false;
    }
    m_emptiedOnDevice.noteRemoved(action.relPath);
    return true;
}

void SyncTransfers::removeEmptiedFolders() const
{
    // Each folder alone: the one that holds it comes later when the run emptied it too. Runs as the
    // transfers end, also while an error ends them: nothing may escape.
    const auto removeEach = [](const QStringList& folders, const std::function<void(const QString&)>& remove) {
        for (const QString& folder : folders) {
            try {
                remove(folder);
            } catch (const std::exception& error) {
                qCInfo(DiagnosticsLogger::shared().transfer, "Sync clean-up leaves %s: %s",
                    qUtf8Printable(folder), error.what());
            }
        }
    };
    removeEach(m_emptiedOnDevice.folders(), [this](const QString& folder) {
        const QString path = SyncPath::join(m_setup.remoteRoot, folder);
        m_setup.backend.cleanupEmptyRemoteDirectories(path, SyncPath::parent(path));
    });
    removeEach(m_emptiedOnComputer.folders(), [this](const QString& folder) {
        const QString path = SyncLocalPath::resolve(m_setup.localRoot, folder);
        SyncManager::cleanupEmptyLocalDirectories(path, SyncPath::parent(path));
    });
}
