#include "SyncTransfers.h"

#include "Services/DiagnosticsLogger.h"
#include "Services/Sync/FullContentComparison.h"
#include "Services/Sync/SyncDeviceBackend.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncRunReporter.h"

#include <QFile>

namespace {

using Kind = SyncPlannedAction::Kind;

const QString ellipsis = QStringLiteral("\u2026");

} // namespace

SyncTransfers::SyncTransfers(Setup setup)
    : m_setup(std::move(setup))
{
}

SyncFileMap SyncTransfers::run(const SyncPlan& plan)
{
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
        case Kind::none:
            record(action.relPath, action.localEntry ? action.localEntry : action.deviceEntry);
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

void SyncTransfers::record(const QString& relPath, const std::optional<SyncFileEntry>& entry)
{
    if (entry)
        m_newBaseEntries.insert(relPath, *entry);
}

void SyncTransfers::upload(const SyncPlannedAction& action)
{
    announceCopy(action, QStringLiteral("Uploading"));
    const QString localPath = SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath);
    m_setup.backend.uploadFile(localPath, action.remotePath, m_setup.reporter.transferProgressHandler());

    bool sourceRemoved = false;
    if (m_setup.moveFilesEnabled && m_setup.syncMode == SyncMode::toiPhone) {
        if (m_setup.comparison.holdsSameBytes(localPath, action.remotePath, action.size)) {
            removeLocalFile(localPath);
            sourceRemoved = true;
        } else {
            qCWarning(DiagnosticsLogger::shared().transfer,
                "Sync keeps %s: the device copy could not be confirmed", qUtf8Printable(localPath));
        }
    }
    countCopy(action);
    if (sourceRemoved)
        record(action.relPath, SyncFileEntry { action.size, QDateTime::currentDateTimeUtc() });
    else if (const std::optional<SyncFileEntry> written = SyncManager::getLocalFileEntry(localPath))
        record(action.relPath, written);
    else
        record(action.relPath, action.localEntry);
}

void SyncTransfers::download(const SyncPlannedAction& action)
{
    announceCopy(action, QStringLiteral("Downloading"));
    const QString localPath = SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath);
    m_setup.backend.downloadFile(
        action.remotePath, localPath, action.size, m_setup.reporter.transferProgressHandler());

    if (m_setup.moveFilesEnabled && m_setup.syncMode == SyncMode::toMac) {
        if (m_setup.comparison.holdsSameBytes(localPath, action.remotePath, action.size))
            deleteDeviceFile(action.remotePath);
        else
            qCWarning(DiagnosticsLogger::shared().transfer,
                "Sync keeps %s on the device: the copy could not be confirmed",
                qUtf8Printable(action.remotePath));
    }
    countCopy(action);
    if (const std::optional<SyncFileEntry> written = SyncManager::getLocalFileEntry(localPath))
        record(action.relPath, written);
    else
        record(action.relPath, action.deviceEntry);
}

void SyncTransfers::removeComputerSource(const SyncPlannedAction& action)
{
    announceRemoval(action, QStringLiteral("Computer"));
    try {
        removeLocalFile(SyncLocalPath::resolve(m_setup.localRoot, action.localRelativePath));
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync could not remove %s: %s",
            qUtf8Printable(action.localRelativePath), error.what());
    }
    record(action.relPath, action.deviceEntry);
}

void SyncTransfers::removeDeviceSource(const SyncPlannedAction& action)
{
    announceRemoval(action,
        m_setup.platform == DevicePlatform::android ? QStringLiteral("Android") : QStringLiteral("iPhone"));
    deleteDeviceFile(action.remotePath);
    record(action.relPath, action.localEntry);
}

void SyncTransfers::removeLocalFile(const QString& localPath) const
{
    if (!QFile::remove(localPath))
        qCWarning(
            DiagnosticsLogger::shared().transfer, "Sync could not remove %s", qUtf8Printable(localPath));
    SyncManager::cleanupEmptyLocalDirectories(SyncPath::parent(localPath), m_setup.localRoot);
}

void SyncTransfers::deleteDeviceFile(const QString& remotePath) const
{
    try {
        m_setup.backend.deleteRemoteFile(remotePath);
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync could not delete %s on the device: %s",
            qUtf8Printable(remotePath), error.what());
    }
    m_setup.backend.cleanupEmptyRemoteDirectories(SyncPath::parent(remotePath), m_setup.remoteRoot);
}
