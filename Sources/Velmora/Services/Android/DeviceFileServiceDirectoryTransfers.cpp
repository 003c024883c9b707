// Folder uploads and downloads of DeviceFileService, built from the single-file transfers, folder
// creation and listing; a folder download in Turbo Mode first tries one "adb pull" of the whole tree.

#include "DeviceFileService.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/LocalFileTree.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PartialDownload.h"
#include "Services/Android/ADBDirectoryLister.h"
#include "Services/Android/PhoneNameClash.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPTransportError.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw OperationCancelled();
}

void report(const DeviceFileService::DirectoryProgress& progress, const TransferProgress& record)
{
    if (progress)
        progress(record);
}

} // namespace

// ---- Folder uploads ----

void DeviceFileService::uploadDirectory(const QString& localPath, const QString& remoteParentPath,
    const DeviceInfo& device, const DirectoryProgress& progress, std::stop_token stop)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    // A link may lead far outside the folder the user chose ("adb push" of a link to a folder copies the
    // whole tree it points to), so neither route sends one.
    const QList<LocalFileTree::Entry> entries = LocalFileTree::collectWithoutLinks(localPath);
    const QDir localRoot(localPath);

    TransferProgress state;
    for (const LocalFileTree::Entry& entry : entries) {
        if (entry.isDirectory)
            continue;
        ++state.totalFiles;
        state.totalBytes += QFileInfo(localRoot.filePath(entry.relativePath)).size();
    }
    report(progress, state);

    const QString folderName = QFileInfo(QDir::cleanPath(localPath)).fileName();
    const QString parent = uploadParent(remoteParentPath);
    const QString root = uploadTarget(parent, folderName);
    // Each phone folder of the upload is confirmed once for all of its calls, not once for each file:
    // what the phone showed in any session since the upload began counts.
    const MTPWork work = beginWork(device);
    makeFolder(folderName, parent, device, false, stop, work);
    // What each phone folder holds, listed once, when its first file is to go: an upload must know which
    // names are taken (see uploadFile()), and a look per file would cost a folder of new photos a command
    // each. The files sent take their names in it.
    const std::optional<QString> adbPath = turboToolPath(device);
    QHash<QString, std::optional<PhoneFolderNames>> namesByFolder;
    // The names of the local entries each local folder has sent so far: two that the phone holds as one
    // name (a.jpg and A.jpg) would end as one item there, the second replacing or merging into the first.
    QHash<QString, PhoneFolderNames> sentByFolder;

    for (const LocalFileTree::Entry& entry : entries) {
        throwIfStopped(stop);
        const qsizetype slash = entry.relativePath.lastIndexOf(QLatin1Char('/'));
        const QString relativeParent = slash < 0 ? QString() : entry.relativePath.left(slash);
        const QString entryName = entry.relativePath.mid(slash + 1);
        PhoneFolderNames& sentHere = sentByFolder[relativeParent];
        const PhoneFolderNames::Kind sentKind = sentHere.kindOf(entryName);
        if (sentKind == PhoneFolderNames::Kind::taken || sentKind == PhoneFolderNames::Kind::folder)
            throw PhoneNameClash::notSentBeside(
                entryName, sentHere.spellingOf(entryName).value_or(QString()));
        sentHere.add(
            entryName, entry.isDirectory ? PhoneFolderNames::Kind::folder : PhoneFolderNames::Kind::taken);
        const QString remoteFolder = relativeParent.isEmpty() || relativeParent == QLatin1String(".")
            ? root
            : root + QLatin1Char('/') + relativeParent;
        const QString entryPath = localRoot.filePath(entry.relativePath);

        if (entry.isDirectory) {
            try {
                makeFolder(entryName, remoteFolder, device, false, stop, work);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception& error) {
                // A phone that stopped answering would let its time-out pass once more for each entry
                // left: the upload ends here.
                if (MTPTransportError::leftUnanswered(error))
                    throw;
                // Its files then fail on their own, as their folder cannot be found.
                qCWarning(DiagnosticsLogger::shared().transfer, "Could not create folder %s: %s",
                    qUtf8Printable(entry.relativePath), error.what());
            }
            continue;
        }

        const QString& fileName = entryName;
        auto names = namesByFolder.find(remoteFolder);
        if (names == namesByFolder.end())
            names = namesByFolder.insert(
                remoteFolder, namesInFolder(remoteFolder, device, adbPath, stop, work));
        const std::optional<PhoneFolderNames::Kind> known
            = *names ? std::optional((*names)->kindOf(fileName)) : std::nullopt;
        const qint64 entrySize = QFileInfo(entryPath).size();
        uploadSingleFile(
            entryPath, remoteFolder, device,
            [&](qint64 sent, qint64 total) {
                TransferProgress record = state;
                record.currentFileBytes = sent;
                record.currentFileTotal = total > 0 ? total : entrySize;
                report(progress, record);
            },
            stop, UploadChecks::targetAndSource, known, work);
        if (*names)
            (*names)->add(fileName, PhoneFolderNames::Kind::taken);
        ++state.completedFiles;
        state.completedBytes += entrySize;
        state.currentFileBytes = 0;
        state.currentFileTotal = 0;
        report(progress, state);
    }
}

std::optional<PhoneFolderNames> DeviceFileService::namesInFolder(const QString& folder,
    const DeviceInfo& device, const std::optional<QString>& adbPath, const std::stop_token& stop,
    const MTPWork& work)
{
    if (adbPath)
        return ADBPushTarget::namesIn(ADBDirectoryLister::listFolder(*adbPath, folder));
    try {
        const MTPSession client = openMTPSession(device, stop);
        MTPFolderReader reader = readerFor(*client, device);
        const quint32 storageID = firstStorage(*client);
        const quint32 handle
            = resolveMTPHandle(normalizePath(folder), *client, storageID, device, folder, work);
        std::optional<PhoneFolderNames> names = namesOverMTP(reader, storageID, handle);
        client->closeSession();
        return names;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        // The upload of the file would only let the time-out of a phone that stopped answering pass again.
        if (MTPTransportError::leftUnanswered(error))
            throw;
        qCInfo(DiagnosticsLogger::shared().mtp, "Could not read the names in %s: %s", qUtf8Printable(folder),
            error.what());
        return std::nullopt;
    }
}

std::optional<PhoneFolderNames> DeviceFileService::namesOverMTP(
    MTPFolderReader& reader, quint32 storageID, quint32 folder)
{
    const MTPFolderReader::Contents contents = reader.contents(storageID, folder);
    if (contents.undescribed)
        return std::nullopt; // an object the phone cannot describe may hold any name
    PhoneFolderNames names;
    for (const MTPFolderReader::Entry& entry : contents.entries)
        names.add(
            entry.name, entry.isDirectory ? PhoneFolderNames::Kind::folder : PhoneFolderNames::Kind::taken);
    return names;
}

// ---- Folder downloads ----

void DeviceFileService::downloadDirectory(const FileItem& item, const QString& localPath,
    const DeviceInfo& device, const DirectoryProgress& progress, std::stop_token stop)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    throwIfStopped(stop);
    if (!QDir().mkpath(localPath))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create local folder: %1").arg(localPath));

    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        if (pullFolderViaAdb(*adbPath, item, localPath, progress, stop))
            return;
        throwIfStopped(stop);
    }
    downloadItemByItem(item, localPath, device, progress, stop);
}

bool DeviceFileService::pullFolderViaAdb(const QString& adbPath, const FileItem& item,
    const QString& localPath, const DirectoryProgress& progress, const std::stop_token& stop) const
{
    // The tool cannot tell which files it finished when it fails, so the tree arrives in a private
    // folder and only a whole pull is moved into place.
    const PartialDownload partial(localPath);
    partial.makeItemFolder();
    const QString arrived = partial.itemPath();

    ADBTransferProcess::Watch watch;
    watch.pollInterval = folderPollInterval;
    watch.stallLimit = transferStallLimit;
    watch.clock = m_clock;
    watch.poll = [&](std::chrono::steady_clock::duration, std::stop_token) -> std::optional<qint64> {
        const LocalFileTree::Stats stats = LocalFileTree::stats(arrived);
        report(progress,
            { std::max<qint64>(stats.files, 1), stats.files, std::max<qint64>(stats.bytes, 1), stats.bytes, 0,
                0 });
        return stats.files + stats.bytes;
    };
    // The trailing "." makes the tool copy the folder's contents, not the folder itself.
    const QString source = item.path.endsWith(QLatin1Char('/')) ? item.path + QLatin1Char('.')
                                                                : item.path + QStringLiteral("/.");
    const ADBTransferProcess::Outcome outcome
        = ADBTransferProcess::run(adbPath, { QStringLiteral("pull"), source, arrived }, watch, stop);
    switch (outcome) {
    case ADBTransferProcess::Outcome::succeeded: {
        const LocalFileTree::Stats stats = LocalFileTree::stats(arrived);
        partial.mergeInto(localPath);
        report(progress, { stats.files, stats.files, stats.bytes, stats.bytes, 0, 0 });
        return true;
    }
    case ADBTransferProcess::Outcome::cancelled:
        throw OperationCancelled();
    case ADBTransferProcess::Outcome::stalled:
        qCWarning(DiagnosticsLogger::shared().adb,
            "adb pull of folder %s stopped moving; copying item by item", qUtf8Printable(item.path));
        return false;
    case ADBTransferProcess::Outcome::failed:
        qCInfo(DiagnosticsLogger::shared().adb, "adb pull of folder %s failed; copying item by item",
            qUtf8Printable(item.path));
        return false;
    }
    return false;
}

void DeviceFileService::downloadItemByItem(const FileItem& item, const QString& localPath,
    const DeviceInfo& device, const DirectoryProgress& progress, const std::stop_token& stop)
{
    FolderListing listing = listFolder(item.path, device, QDateTime::currentDateTimeUtc(), stop);
    // A link can lead back to a folder above it, which would be copied for ever.
    listing.items.removeIf([&listing](const FileItem& child) {
        if (!listing.linkPaths.contains(child.path))
            return false;
        qCWarning(DiagnosticsLogger::shared().adb, "Skipped symbolic link %s", qUtf8Printable(child.path));
        return true;
    });
    const QList<FileItem>& children = listing.items;
    qint64 total = 0;
    for (const FileItem& child : children)
        total += child.size;
    const qint64 count = children.size();
    report(progress, { count, 0, total, 0, 0, 0 });

    qint64 done = 0;
    qint64 position = 0;
    for (const FileItem& child : children) {
        throwIfStopped(stop);
        // The phone names the entries: a name that is not one plain component could lead elsewhere.
        const QString childPath = LocalPathGuard::requireChild(localPath, child.name);
        if (child.isDirectory)
            downloadDirectory(
                child, childPath, device, [](const TransferProgress&) {}, stop);
        else
            downloadFile(child, childPath, device, {}, stop);
        done += child.size;
        ++position;
        report(progress, { count, position, total, done, 0, 0 });
    }
}
