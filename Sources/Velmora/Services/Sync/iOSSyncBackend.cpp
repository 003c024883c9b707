/*
 * Carries out the device side of a sync over AFC. Scans list folders through listFolder, which
 * drops symbolic links and notes them in m_links. Every later copy, look, date, deletion and
 * clean-up first has m_links check that its path passes through none of them. Each scan resets the
 * leftovers, folders and root it records, which removeLeftoverTemporaries and scannedFolders read
 * afterwards. Uploads read from an open SyncUploadSource, with the temporary name noted in the
 * record while the upload runs. Manifests pass through a TemporaryManifestCopy on this computer in
 * both directions.
 */
#include "iOSSyncBackend.h"

#include "Bridge/VelmoraError.h"
#include "Services/iOS/AFCClient.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Services/Sync/ContentSample.h"
#include "Services/Sync/EmptyFolderCleanup.h"
#include "Services/Sync/RemoteTreeScanner.h"
#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/SyncUploadSource.h"
#include "Services/Sync/TemporaryManifestCopy.h"

#include <utility>

iOSSyncBackend::iOSSyncBackend(std::shared_ptr<AFCClient> afc, QString privateRoot)
    : m_afc(std::move(afc))
    , m_privateRoot(std::move(privateRoot))
{
}

QList<FileItem> iOSSyncBackend::listFolder(const QString& path)
{
    QList<FileItem> items = m_afc->listContents(path);
    // The predicate has a side effect: each link is noted before it is dropped, so later steps can
    // refuse paths under it even though no scan entry names it.
    items.removeIf([this](const FileItem& item) {
        if (item.isSymbolicLink)
            m_links.note(item.path);
        return item.isSymbolicLink;
    });
    return items;
}

QString iOSSyncBackend::listedRoot(const QString& remoteRoot)
{
    // Only the container's root ("" or "/") is probed. When listing it succeeds, the client's
    // working root path is given. When the listing throws, the root comes back unchanged, so the
    // scan meets the same error.
    if (!remoteRoot.isEmpty() && remoteRoot != QLatin1String("/"))
        return remoteRoot;
    try {
        m_afc->listContents(remoteRoot);
    } catch (const std::exception&) {
        return remoteRoot; // the scan reports it
    }
    return m_afc->workingRootPath();
}

SyncFileMap iOSSyncBackend::scanDirectory(const QString& remoteRoot)
{
    // Cleared first, so the lists describe only this scan.
    m_leftovers.clear();
    m_folders.clear();
    m_scannedRoot = remoteRoot;
    return RemoteTreeScanner::scan(
        remoteRoot, [this](const QString& folder) { return listFolder(folder); }, &m_leftovers, &m_folders);
}

bool iOSSyncBackend::removeLeftoverTemporaries()
{
    // std::exchange empties the list, so a second call without a new scan removes nothing. Without
    // a record, nothing is removed and false is given.
    const QStringList met = std::exchange(m_leftovers, {});
    return m_temporaries
        && m_temporaries->removeLeftBehind(
            m_scannedRoot, met, [this](const QString& path) { deleteRemoteFile(path); });
}

void iOSSyncBackend::upload(const SyncUploadSource& source, const QString& remotePath, const ByteProgress& progress,
    const std::function<void(const std::optional<AFCFileInfo>&)>& beforeReplacing)
{
    // With a record, the record supplies the name and notes the path before the transfer starts.
    // forget() runs only when the client call returns without throwing.
    const QString temporaryName = m_temporaries ? m_temporaries->newName() : HiddenTemporaryName::make();
    const QString temporaryPath = SyncPath::join(SyncPath::parent(remotePath), temporaryName);
    if (m_temporaries)
        m_temporaries->note(temporaryPath);
    // A failed upload removes its temporary file when the device is still there; should it not be, the
    // name stays noted for the next run, which forgets it when the file is gone.
    m_afc->uploadOpenFile(
        source.descriptor(), source.path(), remotePath, progress, {}, beforeReplacing, temporaryName);
    if (m_temporaries)
        m_temporaries->forget(temporaryPath);
}

bool iOSSyncBackend::areFilesMatching(
    const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize)
{
    // The sample is read only when ContentSample asks for it. A link on the path or a failed read
    // hands it nothing instead of an error.
    return ContentSample::matches(localPath, localSize, remoteSize, [&]() -> std::optional<QByteArray> {
        try {
            m_links.requireNoLinkOn(remotePath);
            return m_afc->readSampleBytes(remotePath, quint32(ContentSample::sampleSize));
        } catch (const std::exception& error) {
            qCInfo(DiagnosticsLogger::shared().transfer, "No content sample of %s: %s",
                qUtf8Printable(remotePath), error.what());
            return std::nullopt;
        }
    });
}

void iOSSyncBackend::downloadFile(
    const QString& remotePath, const QString& localPath, qint64 fileSize, const ByteProgress& progress)
{
    // Checked before anything is made on the computer, so a path under a noted link creates no
    // parent folder here.
    m_links.requireNoLinkOn(remotePath);
    SyncLocalPath::ensureParentFolder(localPath);
    // The client writes into a hidden temporary file beside localPath and renames it over localPath only
    // once every byte is there.
    m_afc->downloadFile(remotePath, localPath, fileSize, progress);
}

void iOSSyncBackend::uploadFile(
    const QString& localPath, const QString& remotePath, const ByteProgress& progress)
{
    // The file is opened before the device is touched, so a missing or non-regular local file
    // throws before any device folder is made.
    const SyncUploadSource source = SyncUploadSource::require(localPath);
    prepareUpload(remotePath);
    // The client writes into a hidden temporary file in the same folder and renames it over remotePath
    // only once every byte is there.
    upload(source, remotePath, progress);
}

void iOSSyncBackend::uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
    const std::optional<SyncFileEntry>& expected, const ByteProgress& progress)
{
    prepareUpload(remotePath);
    upload(source, remotePath, progress, [&](const std::optional<AFCFileInfo>& target) {
        // Called with what stands at remotePath just before the replacement, and throws out of the
        // upload when it differs from the planned entry. For example, a planned 1200-byte file now
        // holding 1300 bytes differs. So does nothing at all where a file was planned. Nothing
        // where nothing was planned matches, and the upload goes ahead.
        if (entryOf(target) != expected)
            throw SyncDestinationChanged(remotePath);
    });
}

std::optional<SyncFileEntry> iOSSyncBackend::entryOf(const std::optional<AFCFileInfo>& info)
{
    if (!info)
        return std::nullopt;
    // Anything but a file counts as a file that no scan saw.
    if (info->isDirectory || info->isSymbolicLink)
        return SyncFileEntry { -1, RemoteTreeScanner::undatedFileDate() };
    // The date is taken in UTC, and an undated item gets RemoteTreeScanner's undated placeholder.
    return SyncFileEntry { info->size,
        info->modifiedDate ? info->modifiedDate->toUTC() : RemoteTreeScanner::undatedFileDate() };
}

void iOSSyncBackend::prepareUpload(const QString& remotePath)
{
    m_links.requireNoLinkOn(remotePath);
    const QString parent = SyncPath::parent(remotePath);
    // No folder is asked for when the file sits at the container's root.
    if (!parent.isEmpty() && parent != QLatin1String("/")) {
        try {
            m_afc->createDirectory(parent);
        } catch (const std::exception& error) {
            // The upload below reports a folder that is really missing.
            qCInfo(DiagnosticsLogger::shared().transfer, "Could not make the folder %s: %s",
                qUtf8Printable(parent), error.what());
        }
    }
}

std::optional<SyncFileEntry> iOSSyncBackend::fileEntry(const QString& remotePath)
{
    try {
        // Only the guard's VelmoraError is caught here; an error from itemInfo below still reaches
        // the caller.
        m_links.requireNoLinkOn(remotePath);
    } catch (const VelmoraError&) {
        return std::nullopt; // reached through a link: no file that a scan lists
    }
    // A look that fails is no "nothing there": it throws.
    const std::optional<AFCFileInfo> info = m_afc->itemInfo(remotePath);
    // Folders and links give nothing here, whereas entryOf gives them a -1 entry: this asks
    // whether a file is there, while entryOf must never match a plan.
    if (!info || info->isDirectory || info->isSymbolicLink)
        return std::nullopt;
    return SyncFileEntry { info->size,
        info->modifiedDate ? info->modifiedDate->toUTC() : RemoteTreeScanner::undatedFileDate() };
}

bool iOSSyncBackend::setModifiedDate(const QString& remotePath, const QDateTime& date)
{
    try {
        m_links.requireNoLinkOn(remotePath);
        // A failure is logged and given as false instead of being thrown.
        m_afc->setModificationDate(remotePath, date);
        return true;
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not date %s: %s", qUtf8Printable(remotePath),
            error.what());
        return false;
    }
}

void iOSSyncBackend::deleteRemoteFile(const QString& remotePath)
{
    m_links.requireNoLinkOn(remotePath);
    // AFC removes a folder with everything in it: a sync deletes files only.
    const std::optional<AFCFileInfo> info = m_afc->itemInfo(remotePath);
    if (info && info->isDirectory)
        throw VelmoraError::fileIOError(QStringLiteral("%1 is a folder, not a file").arg(remotePath));
    m_afc->removeFileOrEmptyFolder(remotePath);
}

void iOSSyncBackend::cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath)
{
    try {
        // A path through a noted link is left alone without any message.
        m_links.requireNoLinkOn(path);
    } catch (const VelmoraError&) {
        return;
    }
    // Listing and removal go straight through the client, not listFolder, so links met here are
    // neither noted nor dropped. A failed removal gives false.
    EmptyFolderCleanup::run(
        path, rootPath, [this](const QString& folder) { return m_afc->listContents(folder); },
        [this](const QString& folder) {
            try {
                // Never with what it holds: something saved since the listing keeps its folder.
                m_afc->removeFileOrEmptyFolder(folder);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        });
}

std::optional<SyncManifest> iOSSyncBackend::loadRemoteManifest(const QString& remoteRoot)
{
    // The copy's folder is removed when this function returns, after read() has parsed the file.
    const TemporaryManifestCopy copy(m_privateRoot);
    if (!copy.isValid())
        return std::nullopt;
    try {
        m_afc->downloadFile(SyncPath::manifestLocation(remoteRoot), copy.path(), 0, {});
    } catch (const std::exception&) {
        return std::nullopt; // most often: no manifest yet
    }
    return copy.read();
}

void iOSSyncBackend::saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot)
{
    const TemporaryManifestCopy copy(m_privateRoot);
    // When the manifest cannot be written locally, nothing is sent and nothing is thrown.
    if (!copy.write(manifest))
        return;
    const QString location = SyncPath::manifestLocation(remoteRoot);
    try {
        // Sent through upload(), like any file, so its temporary name is noted in the record.
        // Unlike loading, a failure here is logged and rethrown.
        upload(SyncUploadSource::require(copy.path()), location, {});
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not store the sync manifest %s: %s",
            qUtf8Printable(location), error.what());
        throw;
    }
}
