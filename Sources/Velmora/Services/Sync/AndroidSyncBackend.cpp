#include "AndroidSyncBackend.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/OperationCancelled.h"
#include "Services/Android/ADBCommandRunner.h"
#include "Services/Android/ADBDirectoryLister.h"
#include "Services/Android/ADBItemStat.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Sync/AndroidContentSampler.h"
#include "Services/Sync/ContentSample.h"
#include "Services/Sync/EmptyFolderCleanup.h"
#include "Services/Sync/RemoteTreeScanner.h"
#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/SyncUploadSource.h"
#include "Services/Sync/TemporaryManifestCopy.h"

#include <algorithm>
#include <exception>
#include <utility>

const QStringList AndroidSyncBackend::storageRoots = { QStringLiteral("/sdcard"), QStringLiteral("/storage"),
    QStringLiteral("/storage/emulated"), QStringLiteral("/storage/emulated/0") };

AndroidSyncBackend::AndroidSyncBackend(DeviceInfo device, DeviceFileService& service, QString privateRoot)
    : m_device(std::move(device))
    , m_service(service)
    , m_privateRoot(std::move(privateRoot))
    , m_work(m_service.beginWork(m_device))
    , m_upload(m_service, m_device, m_privateRoot, m_work)
{
}

void AndroidSyncBackend::useRunStop(std::stop_token stop)
{
    m_stop = stop;
    m_upload.useStop(std::move(stop));
}

std::optional<QString> AndroidSyncBackend::toolPath() const
{
    if (m_device.protocolMode != ProtocolMode::adbTurbo)
        return std::nullopt;
    return m_service.findAdbBinary();
}

QList<FileItem> AndroidSyncBackend::listFolder(const QString& path)
{
    // The service lists nothing, without an error, for a record that names no phone; a scan would take
    // that for an empty folder.
    if (m_device.platform != DevicePlatform::android || m_device.udid.isEmpty() || m_device.vendorId == 0
        || m_device.productId == 0)
        throw VelmoraError::deviceNotFound(QStringLiteral("No Android device was given for this operation"));
    if (const std::optional<QString> adbPath = toolPath()) {
        // An entry without a readable date is left undated (the scan dates it 1970), never dated now:
        // that would make it look changed, and newest, on every run.
        ADBDirectoryLister::Listing listing = ADBDirectoryLister::listFolder(
            *adbPath, path, ADBCommandRunner::defaultTimeLimit, std::nullopt);
        // ls lists what it can read and ends with 1 for the rest: entries would be missing unseen.
        if (!listing.complete && !listing.items.isEmpty()) {
            // A name holding a line feed spans two lines: the one that is no entry tells the user which.
            if (!listing.unreadLine.isEmpty())
                throw VelmoraError::fileIOError(
                    QStringLiteral("Could not read the whole folder %1: cannot read the line \"%2\"")
                        .arg(path, listing.unreadLine));
            throw VelmoraError::fileIOError(QStringLiteral("Could not read the whole folder %1").arg(path));
        }
        if (!listing.items.isEmpty()) {
            listing.items.removeIf([&](const FileItem& item) {
                if (listing.linkPaths.contains(item.path)) {
                    m_links.note(item.path);
                    return true;
                }
                return !LocalPathGuard::acceptsListedName(item.name, DiagnosticsLogger::shared().adb);
            });
            return listing.items;
        }
        // Nothing listed: the service tries again, and over MTP, and throws when neither reads the folder.
    }
    return m_service.listDirectory(path, m_device, std::nullopt, m_stop, m_work);
}

SyncFileMap AndroidSyncBackend::scanDirectory(const QString& remoteRoot)
{
    m_leftovers.clear();
    m_folders.clear();
    m_scannedRoot = remoteRoot;
    return RemoteTreeScanner::scan(
        remoteRoot, [this](const QString& folder) { return listFolder(folder); }, &m_leftovers, &m_folders);
}

bool AndroidSyncBackend::removeLeftoverTemporaries()
{
    const QStringList met = std::exchange(m_leftovers, {});
    return m_temporaries
        && m_temporaries->removeLeftBehind(
            m_scannedRoot, met, [this](const QString& path) { deleteRemoteFile(path); },
            [this](const QString& asidePath, const QString& targetPath) {
                return m_upload.settleAside(asidePath, targetPath);
            });
}

bool AndroidSyncBackend::areFilesMatching(
    const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize)
{
    return ContentSample::matches(localPath, localSize, remoteSize, [&]() -> std::optional<QByteArray> {
        try {
            m_links.requireNoLinkOn(remotePath);
        } catch (const VelmoraError&) {
            return std::nullopt;
        }
        return AndroidContentSampler::sample(m_service, m_device, remotePath);
    });
}

QString AndroidSyncBackend::refusedName(const QString& relativePath)
{
    if (!relativePath.contains(QLatin1Char('\n')) || !toolPath())
        return {};
    return QStringLiteral("adb cannot list a name that holds a line break");
}

bool AndroidSyncBackend::takesContentSamples()
{
    return toolPath().has_value();
}

std::optional<FileItem> AndroidSyncBackend::itemAt(const QString& remotePath)
{
    // The service answers nothing, without an error, for a record that names no phone only where it
    // lists; a look at one item throws for it.
    return m_service.lookAtItem(remotePath, m_device, std::nullopt, m_stop, m_work);
}

FileItem AndroidSyncBackend::locateFile(const QString& remotePath)
{
    const std::optional<FileItem> item = itemAt(remotePath);
    if (!item || item->isDirectory)
        throw VelmoraError::fileIOError(QStringLiteral("Not found: %1").arg(remotePath));
    return *item;
}

void AndroidSyncBackend::downloadFile(
    const QString& remotePath, const QString& localPath, qint64 fileSize, const ByteProgress& progress)
{
    m_links.requireNoLinkOn(remotePath);
    SyncLocalPath::ensureParentFolder(localPath);
    // The tool pulls by path; MTP needs the object's handle, which only a listing gives.
    const FileItem item
        = toolPath() ? AndroidReplacingUpload::itemAt(remotePath, fileSize) : locateFile(remotePath);
    m_service.downloadFile(item, localPath, m_device, {}, m_stop);
    if (progress)
        progress(fileSize, fileSize);
}

void AndroidSyncBackend::ensureRemoteDirectory(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return;
    const bool overMTP = !toolPath();
    if (overMTP) {
        // A phone makes a second folder of the same name when asked for one that exists: ask only for
        // what is missing.
        try {
            if (const std::optional<FileItem> folder = itemAt(path); folder && folder->isDirectory)
                return;
        } catch (const std::exception&) {
        }
    }
    QString walked;
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString next = walked + QLatin1Char('/') + component;
        const QString parent = walked.isEmpty() ? QStringLiteral("/") : walked;
        walked = next;
        if (storageRoots.contains(next) || (overMTP && holdsFolder(parent, component)))
            continue;
        try {
            m_service.createFolder(component, parent, m_device, m_stop, m_work);
        } catch (const std::exception& error) {
            qCInfo(DiagnosticsLogger::shared().transfer, "Could not make the folder %s: %s",
                qUtf8Printable(next), error.what());
        }
    }
}

bool AndroidSyncBackend::holdsFolder(const QString& parent, const QString& name)
{
    try {
        const std::optional<FileItem> item = itemAt(SyncPath::join(parent, name));
        return item && item->isDirectory;
    } catch (const std::exception&) {
        return false; // the request that follows tells
    }
}

void AndroidSyncBackend::uploadFile(
    const QString& localPath, const QString& remotePath, const ByteProgress& progress)
{
    upload(SyncUploadSource::require(localPath), remotePath, progress,
        AndroidReplacingUpload::Target::mayBeReplaced, {});
}

void AndroidSyncBackend::uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
    const std::optional<SyncFileEntry>& expected, const ByteProgress& progress)
{
    // Where the scan saw no file, the copy only takes a free name.
    const auto target = expected ? AndroidReplacingUpload::Target::mayBeReplaced
                                 : AndroidReplacingUpload::Target::mustBeFree;
    const std::optional<QString> adbPath = toolPath();
    if (!adbPath) {
        upload(source, remotePath, progress, target, [&] {
            if (fileEntry(remotePath) != expected)
                throw SyncDestinationChanged(remotePath);
        });
        return;
    }
    // The tool's listing shows the minute: a save of the same size within it would pass for the file
    // planning saw. The destination is described to the second before the push, after making sure that
    // it is still the file listed, and must be the same just before the copy takes its name.
    m_links.requireNoLinkOn(remotePath);
    const std::optional<ADBItemStat::Facts> before = ADBItemStat::look(*adbPath, remotePath);
    if (before.has_value() != expected.has_value() || (expected && fileEntry(remotePath) != expected))
        throw SyncDestinationChanged(remotePath);
    upload(source, remotePath, progress, target, [&] {
        if (ADBItemStat::look(*adbPath, remotePath) != before)
            throw SyncDestinationChanged(remotePath);
    });
}

void AndroidSyncBackend::upload(const SyncUploadSource& source, const QString& remotePath,
    const ByteProgress& progress, AndroidReplacingUpload::Target target,
    const std::function<void()>& beforeReplacing)
{
    m_links.requireNoLinkOn(remotePath);
    const QString parent = SyncPath::parent(remotePath);
    ensureRemoteDirectory(parent);
    m_upload.run(
        source, parent, SyncPath::lastComponent(remotePath), m_temporaries.get(), beforeReplacing, target);
    if (progress)
        progress(source.entry().size, source.entry().size);
}

std::optional<SyncFileEntry> AndroidSyncBackend::fileEntry(const QString& remotePath)
{
    try {
        m_links.requireNoLinkOn(remotePath);
    } catch (const VelmoraError&) {
        return std::nullopt; // reached through a link: no file that a scan lists
    }
    // One look at the path (the phone finds the name in any letter case), read as the scan read its
    // folder's listing; a look that fails is no "nothing there": it throws.
    const std::optional<FileItem> item = itemAt(remotePath);
    if (!item || item->isDirectory)
        return std::nullopt;
    return SyncFileEntry { item->size,
        item->modifiedDate ? item->modifiedDate->toUTC() : RemoteTreeScanner::undatedFileDate() };
}

bool AndroidSyncBackend::setModifiedDate(const QString& remotePath, const QDateTime& date)
{
    // MTP gives a file the date of its arrival, and the file service offers no way to change it.
    const std::optional<QString> adbPath = toolPath();
    if (!adbPath)
        return false;
    try {
        m_links.requireNoLinkOn(remotePath);
        // Seconds since 1970: no time zone of the phone's comes into it.
        const QString command = QStringLiteral("touch -c -m -d @%1 ").arg(date.toSecsSinceEpoch())
            + ADBCommandRunner::quotePhonePath(remotePath);
        return ADBCommandRunner(*adbPath).runShell(command, ADBCommandRunner::Output::discarded).succeeded();
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not date %s: %s", qUtf8Printable(remotePath),
            error.what());
        return false;
    }
}

void AndroidSyncBackend::deleteRemoteFile(const QString& remotePath)
{
    m_links.requireNoLinkOn(remotePath);
    // The service removes folders with all they hold ("rm -rf", or an MTP folder object): a sync deletes
    // files only.
    if (const std::optional<QString> adbPath = toolPath()) {
        // Without -r, rm refuses a folder; without -f, a file that is not there.
        if (!ADBCommandRunner(*adbPath)
                 .runShell(QStringLiteral("rm ") + ADBCommandRunner::quotePhonePath(remotePath),
                     ADBCommandRunner::Output::discarded)
                 .succeeded())
            throw VelmoraError::fileIOError(QStringLiteral("Could not delete %1").arg(remotePath));
        return;
    }
    const std::optional<FileItem> item = itemAt(remotePath);
    if (!item || item->isDirectory)
        throw VelmoraError::fileIOError(QStringLiteral("No file to delete at %1").arg(remotePath));
    // Deleted by the handle the look gave, which names that very file.
    m_service.deleteFile(*item, m_device, m_stop, m_work);
}

bool AndroidSyncBackend::removeEmptyFolder(const QString& path)
{
    try {
        if (const std::optional<QString> adbPath = toolPath()) {
            // The service would remove with "rm -rf": rmdir removes nothing that was put there meanwhile.
            return ADBCommandRunner(*adbPath)
                .runShell(QStringLiteral("rmdir ") + ADBCommandRunner::quotePhonePath(path),
                    ADBCommandRunner::Output::discarded)
                .succeeded();
        }
        // MTP removes a folder with everything in it: the folder is listed again right before, and
        // whatever arrived since the walk's listing keeps it.
        FileItem folder = AndroidReplacingUpload::itemAt(path);
        folder.isDirectory = true;
        m_service.deleteEmptyFolderOverMTP(folder, m_device, m_stop, m_work);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AndroidSyncBackend::cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath)
{
    try {
        m_links.requireNoLinkOn(path);
    } catch (const VelmoraError&) {
        return;
    }
    EmptyFolderCleanup::run(
        path, rootPath, [this](const QString& folder) { return listFolder(folder); },
        [this](const QString& folder) { return removeEmptyFolder(folder); });
}

std::optional<SyncManifest> AndroidSyncBackend::loadRemoteManifest(const QString& remoteRoot)
{
    const TemporaryManifestCopy copy(m_privateRoot);
    if (!copy.isValid())
        return std::nullopt;
    try {
        downloadFile(SyncPath::manifestLocation(remoteRoot), copy.path(), 0, {});
    } catch (const OperationCancelled&) {
        throw; // the run is stopped: no manifest read is not "no manifest"
    } catch (const std::exception&) {
        return std::nullopt; // most often: no manifest yet
    }
    return copy.read();
}

void AndroidSyncBackend::saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot)
{
    const TemporaryManifestCopy copy(m_privateRoot);
    if (!copy.write(manifest))
        return;
    try {
        m_upload.run(
            SyncUploadSource::require(copy.path()), remoteRoot, SyncManifest::fileName, m_temporaries.get());
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not store the sync manifest in %s: %s",
            qUtf8Printable(remoteRoot), error.what());
        throw;
    }
}
