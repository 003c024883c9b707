// File uploads and downloads of DeviceFileService: through "adb push" and "adb pull" in Turbo Mode, over
// MTP otherwise and when the tool does not succeed.

#include "DeviceFileService.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/LocalFileVersion.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PartialDownload.h"
#include "Platform/PrivateFolder.h"
#include "Services/Android/MTPFileReplace.h"
#include "Services/Android/MTPReplaceRecord.h"
#include "Services/Android/PhoneNameClash.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPLocalFileReader.h>
#include <OstraMTP/MTPOperationCancelled.h>
#include <OstraMTP/MTPTransportError.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw OperationCancelled();
}

// Failures of closing after an upload change nothing for the caller: the phone has confirmed the object.
void closeQuietly(MTPClient& client)
{
    try {
        client.closeSession();
    } catch (const std::exception&) {
    }
}

// A stop seen by the MTP client is the application's cancellation; the client is given up either way.
template <typename Fn> auto translatingCancellation(Fn&& fn)
{
    try {
        return fn();
    } catch (const MTPOperationCancelled&) {
        throw OperationCancelled();
    }
}

std::filesystem::path filesystemPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The size the phone gives for path, read with "stat -c %s": absent unless the command exits with 0 and
// prints one decimal integer (an optional sign, digits only) that fits 64 bits.
std::optional<qint64> phoneFileSize(const QString& adbPath, const QString& path, std::stop_token stop)
{
    ProcessRunner::Options options;
    options.output = ADBCommandRunner::Output::captured;
    options.timeLimit = DeviceFileService::statTimeLimit;
    options.stop = std::move(stop);
    const ADBCommandRunner::Result result = ADBCommandRunner(adbPath).run(
        { QStringLiteral("shell"), QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%s"),
            ADBCommandRunner::quotePhonePath(path) },
        options);
    if (!result.succeeded())
        return std::nullopt;
    const std::optional<QString> text = ADBCommandRunner::outputText(result);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

VelmoraError folderInTheWay(const QString& target)
{
    return VelmoraError::fileIOError(QStringLiteral("Cannot replace the folder %1 with a file").arg(target));
}

// What the tool reads for a push of path: it follows a link.
QString readPath(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : QString();
    return resolved.isEmpty() ? path : resolved;
}

// Removes what a push left at path: the phone's own removal of a part may not have come yet, and a
// whole file that must not stay is the service's to remove. A failure is logged: the file is hidden
// or was never given a name the user sees.
void removeQuietly(const QString& adbPath, const QString& path)
{
    const ADBCommandRunner::Result result = ADBCommandRunner(adbPath).runShell(
        QStringLiteral("rm -f ") + ADBCommandRunner::quotePhonePath(path),
        ADBCommandRunner::Output::discarded, DeviceFileService::statTimeLimit);
    if (!result.succeeded())
        qCWarning(
            DiagnosticsLogger::shared().adb, "Could not remove %s from the phone", qUtf8Printable(path));
}

// The open local file of one upload, read by position, so that every object sent from it starts at its
// first byte. Its version is taken when it is opened and looked at again once its last byte has been
// read: a file written meanwhile (grown, cut short or rewritten) is not the file that was sent, and the
// client gives up the object before the phone holds it whole.
class UploadedFile {
public:
    // checked: whether a file written meanwhile fails the upload (the sync tells that by itself).
    UploadedFile(const QString& path, bool checked)
        : m_path(path)
        , m_checked(checked)
    {
        try {
            m_reader.emplace(filesystemPath(path));
        } catch (const std::filesystem::filesystem_error& error) {
            throw VelmoraError::fileIOError(QStringLiteral("Cannot read local file: %1 (%2)")
                                                .arg(path, QString::fromStdString(error.code().message())));
        }
        m_started = LocalFileVersion::ofDescriptor(m_reader->descriptor());
    }

    std::uint64_t size() const { return m_reader->size(); }

    MTPClient::ObjectSource source() const
    {
        return [this, offset = std::uint64_t(0)](std::span<std::uint8_t> buffer) mutable -> std::size_t {
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(buffer.size(), size() - offset));
            if (wanted == 0)
                return 0;
            ssize_t count = 0;
            do
                count = ::pread(m_reader->descriptor(), buffer.data(), wanted, off_t(offset));
            while (count < 0 && errno == EINTR);
            if (count < 0)
                throw VelmoraError::fileIOError(
                    QStringLiteral("Cannot read local file: %1 (%2)")
                        .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
            if (count == 0)
                throw changed(); // shorter than when it was opened
            offset += std::uint64_t(count);
            if (offset == size() && !isUnchanged())
                throw changed();
            return std::size_t(count);
        };
    }

    bool isUnchanged() const
    {
        if (!m_checked)
            return true;
        const std::optional<LocalFileVersion> now = LocalFileVersion::ofDescriptor(m_reader->descriptor());
        return m_started && now && *now == *m_started;
    }

    VelmoraError changed() const
    {
        return VelmoraError::fileIOError(LocalFileVersion::changedWhileSentDetail(m_path));
    }

private:
    QString m_path;
    bool m_checked = true;
    std::optional<MTPLocalFileReader> m_reader;
    std::optional<LocalFileVersion> m_started;
};

} // namespace

QString DeviceFileService::uploadParent(const QString& remoteParentPath)
{
    if (remoteParentPath.size() >= 2 && remoteParentPath.endsWith(QLatin1Char('/')))
        return remoteParentPath.chopped(1);
    return remoteParentPath;
}

QString DeviceFileService::uploadTarget(const QString& parent, const QString& name)
{
    return parent == QLatin1String("/") ? QStringLiteral("/sdcard/") + name
                                        : parent + QLatin1Char('/') + name;
}

qint64 DeviceFileService::estimatedPushedBytes(qint64 size, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double expected = double(size) / double(estimatedPushRate);
    const double shortest = std::chrono::duration<double>(minimumEstimatedDuration).count();
    const double fraction = std::min(seconds / std::max(expected, shortest), estimateCap);
    const auto estimate = qint64(fraction * double(size));
    return std::max<qint64>(0, std::min(size - 1, estimate));
}

std::chrono::milliseconds DeviceFileService::pushTimeLimit(qint64 size)
{
    return transferStallLimit + std::chrono::milliseconds(std::max<qint64>(size, 0) / slowestPushRate * 1000);
}

// ---- Uploads ----

void DeviceFileService::uploadFile(const QString& localPath, const QString& remoteParentPath,
    const DeviceInfo& device, const ByteProgress& progress, std::stop_token stop, UploadChecks checks,
    const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    if (QFileInfo(localPath).isDir()) {
        uploadDirectory(
            localPath, remoteParentPath, device,
            [&progress](const TransferProgress& record) {
                if (progress)
                    progress(record.completedBytes + record.currentFileBytes,
                        std::max<qint64>(record.totalBytes, 1));
            },
            stop);
        return;
    }
    uploadSingleFile(localPath, remoteParentPath, device, progress, stop, checks, std::nullopt, work);
}

void DeviceFileService::uploadSingleFile(const QString& localPath, const QString& remoteParentPath,
    const DeviceInfo& device, const ByteProgress& progress, const std::stop_token& stop, UploadChecks checks,
    std::optional<PhoneFolderNames::Kind> knownTarget, const MTPWork& work)
{
    throwIfStopped(stop);
    const QFileInfo local(localPath);
    const QString name = local.fileName();
    if (!LocalPathGuard::isSafeName(name))
        throw VelmoraError::fileIOError(QStringLiteral("Not a file to upload: %1").arg(localPath));
    const qint64 size = local.exists() ? local.size() : 0;
    const QString parent = uploadParent(remoteParentPath);

    // The sync sends under a fresh hidden name of its own.
    if (!knownTarget && checks == UploadChecks::none)
        knownTarget = PhoneFolderNames::Kind::free;
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        const QString target = uploadTarget(parent, name);
        // The phone's stat finds the name as its storage folds it. A name the caller's listing shows only
        // under a spelling that some storages take for it is looked at the same way: the phone tells
        // whether its storage holds the two apart.
        const bool knownForCertain = knownTarget && *knownTarget != ADBPushTarget::Kind::maybeTaken;
        const ADBPushTarget::Kind kind
            = knownForCertain ? *knownTarget : ADBPushTarget::look(*adbPath, target);
        knownTarget = kind;
        if (kind == ADBPushTarget::Kind::folder)
            throw folderInTheWay(target);
        // Taken under a spelling that only some storages fold together: the phone's storage takes the
        // two for one, and the file there is not the one named.
        if (kind == ADBPushTarget::Kind::taken && !knownForCertain) {
            if (const std::optional<QString> held = mayBeHolderViaAdb(
                    *adbPath, parent == QLatin1String("/") ? QStringLiteral("/sdcard") : parent, name))
                throw PhoneNameClash::mayBeOneName(name, *held);
        }
        // The tool removes a file at its target before it writes: the phone's file is replaced only by a
        // whole new one, which is pushed beside it first.
        const QString pushed
            = kind == ADBPushTarget::Kind::taken ? uploadTarget(parent, HiddenTemporaryName::make()) : target;
        if (pushViaAdb(*adbPath, localPath, target, pushed, size, checks, progress, stop))
            return;
        throwIfStopped(stop);
    }
    uploadOverMTP(localPath, name, parent, device, progress, stop, checks, knownTarget, work);
}

bool DeviceFileService::pushViaAdb(const QString& adbPath, const QString& localPath, const QString& target,
    const QString& pushed, qint64 size, UploadChecks checks, const ByteProgress& progress,
    const std::stop_token& stop) const
{
    const bool replacing = pushed != target;
    const QString source = readPath(localPath);
    const std::optional<LocalFileVersion> before = LocalFileVersion::ofPath(source);

    ADBTransferProcess::Watch watch;
    watch.pollInterval = filePollInterval;
    watch.timeLimit = pushTimeLimit(size);
    watch.clock = m_clock;
    watch.poll
        = [&](std::chrono::steady_clock::duration elapsed, std::stop_token ending) -> std::optional<qint64> {
        if (size < 1)
            return std::nullopt;
        const std::optional<qint64> onPhone = phoneFileSize(adbPath, pushed, std::move(ending));
        if (progress)
            progress(onPhone ? std::min(*onPhone, size) : estimatedPushedBytes(size, elapsed), size);
        return onPhone;
    };
    const ADBTransferProcess::Outcome outcome
        = ADBTransferProcess::run(adbPath, { QStringLiteral("push"), localPath, pushed }, watch, stop);
    if (outcome != ADBTransferProcess::Outcome::succeeded && replacing)
        removeQuietly(adbPath, pushed);
    switch (outcome) {
    case ADBTransferProcess::Outcome::succeeded:
        break;
    case ADBTransferProcess::Outcome::cancelled:
        // adbd removes the file it was writing when the connection goes.
        throw OperationCancelled();
    case ADBTransferProcess::Outcome::stalled:
        qCWarning(DiagnosticsLogger::shared().adb, "adb push to %s did not finish in time; sending over MTP",
            qUtf8Printable(target));
        return false;
    case ADBTransferProcess::Outcome::failed:
        qCInfo(DiagnosticsLogger::shared().adb, "adb push to %s failed; sending over MTP",
            qUtf8Printable(target));
        return false;
    }

    // The tool reads the file to its end, whatever its size when the push began: bytes written meanwhile
    // make a copy that is no version of the file.
    if (checks == UploadChecks::targetAndSource && (!before || LocalFileVersion::ofPath(source) != before)) {
        removeQuietly(adbPath, pushed);
        throw VelmoraError::fileIOError(LocalFileVersion::changedWhileSentDetail(localPath));
    }
    if (replacing) {
        const ADBCommandRunner::Result placed = runShellCommand(adbPath, placeCommandLine(pushed, target));
        if (!placed.succeeded()) {
            removeQuietly(adbPath, pushed);
            if (placed.exitStatus == folderInTheWayStatus)
                throw folderInTheWay(target);
            qCInfo(DiagnosticsLogger::shared().adb, "Could not put the pushed %s in place; sending over MTP",
                qUtf8Printable(target));
            return false;
        }
    }
    if (progress)
        progress(size, size);
    return true;
}

void DeviceFileService::uploadOverMTP(const QString& localPath, const QString& name, const QString& parent,
    const DeviceInfo& device, const ByteProgress& progress, const std::stop_token& stop, UploadChecks checks,
    std::optional<PhoneFolderNames::Kind> knownTarget, const MTPWork& work)
{
    // Checked before the phone is touched, so that a file that cannot be read costs it nothing.
    if (QFile file(localPath); !file.open(QIODevice::ReadOnly) || QFileInfo(localPath).isDir())
        throw VelmoraError::fileIOError(QStringLiteral("Cannot read local file: %1").arg(localPath));
    const UploadedFile file(localPath, checks == UploadChecks::targetAndSource);

    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const std::vector<std::uint32_t> storages = client->getStorageIDs();
    if (storages.empty()) {
        closeQuietly(*client);
        throw VelmoraError::fileIOError(QStringLiteral("No MTP storage found for upload"));
    }
    const quint32 storageID = storages.front();
    const quint32 parentHandle
        = resolveMTPHandle(normalizePath(parent), *client, storageID, device, parent, work);

    qint64 sent = 0;
    const MTPProgressHandler relay = [&](std::int64_t done, std::int64_t total) {
        sent = total;
        if (progress)
            progress(done, total);
    };
    // One object made of the file under objectName. An empty file has no last byte whose reading looks
    // at it again, so its version is looked at once the phone holds the object.
    const SendFile send = [&](const std::string& objectName) {
        const quint32 made = translatingCancellation([&] {
            return client->sendObject(
                file.source(), file.size(), objectName, parentHandle, storageID, relay, stop);
        });
        if (file.size() == 0 && !file.isUnchanged()) {
            deleteQuietly(reader, storageID, parentHandle, made, objectName);
            throw file.changed();
        }
        return made;
    };
    // A file of the name is replaced through hidden names; a folder of the name is not, and neither is
    // what only may hold it: the phone may take it for another name.
    const auto requireFile = [&](const MTPFolderReader::Entry& holder) {
        if (!holder.certain)
            throw PhoneNameClash::mayBeOneName(name, holder.name);
        if (holder.isDirectory)
            throw folderInTheWay(uploadTarget(parent, name));
    };
    // What holds the name as the phone describes it: `found`, an entry a look gave, where the phone's
    // own description of its handle still shows it so, else what the folder shows when looked at again.
    const auto holderNow = [&](const MTPFolderReader::Entry& found, MTPFolderReader::Description from) {
        const std::optional<MTPFolderReader::Confirmed> holder
            = reader.confirmedEntryNamed(storageID, parentHandle, name, found, from);
        return holder ? std::optional(holder->entry) : std::nullopt;
    };
    const auto replaceExisting = [&](const MTPFolderReader::Entry& existing) {
        try {
            requireFile(existing);
        } catch (...) {
            closeQuietly(*client);
            throw;
        }
        // The file goes aside as the phone describes it once the new one is whole, which may be long after
        // the look: its apps may have renamed it since (the new file then takes the free name beside it),
        // or given its handle number to another file.
        const ReplacedFile replaced = [&, existing]() -> std::optional<quint32> {
            const std::optional<MTPFolderReader::Entry> holder
                = holderNow(existing, MTPFolderReader::Description::anew);
            if (!holder)
                return std::nullopt;
            requireFile(*holder);
            return holder->handle;
        };
        replaceOverMTP(reader, device, storageID, normalizePath(parent), parentHandle, replaced, name, send);
    };
    // The phone refuses a second object of a name its folder holds exactly, but makes one of a name it
    // holds in another letter case and writes it into that file: only a name free in every case is sent
    // to directly, and what holds the name is known first (the caller's listing, or one look at the
    // folder's handles, which reads whole only a folder not read before on this attachment).
    std::optional<MTPFolderReader::Entry> existing;
    if (!knownTarget || *knownTarget != PhoneFolderNames::Kind::free)
        existing = reader.entryNamed(storageID, parentHandle, name);
    // Refused only for what the phone describes so now.
    if (existing && (!existing->certain || existing->isDirectory))
        existing = holderNow(*existing, MTPFolderReader::Description::ofLastLook);
    if (existing) {
        replaceExisting(*existing);
    } else {
        try {
            send(name.toStdString());
        } catch (const MTPTransportError& refusal) {
            // A phone makes no second object of a name its folder holds (Android answers General Error).
            // Any other refusal, or a look that fails, stands.
            if (!refusal.responseCode())
                throw;
            const std::optional<MTPFolderReader::Entry> refused
                = entryBehindRefusal(reader, storageID, parentHandle, name);
            if (!refused)
                throw;
            replaceExisting(*refused);
        }
    }
    closeQuietly(*client);
    if (progress)
        progress(sent, sent);
}

void DeviceFileService::replaceOverMTP(MTPFolderReader& reader, const DeviceInfo& device, quint32 storageID,
    const QString& folderPath, quint32 folder, const ReplacedFile& replaced, const QString& name,
    const SendFile& send)
{
    const MTPFileReplace::Names names { name.toStdString(), HiddenTemporaryName::make().toStdString(),
        HiddenTemporaryName::make().toStdString() };
    // Written before the phone is touched: should the phone go midway, the record tells the next session
    // with it which hidden names belong to the name. Without it the phone's file could stay under a
    // hidden name for good: where it cannot be kept, the replace does not start.
    std::unique_ptr<MTPReplaceRecord> record;
    try {
        PrivateFolder::ensureWithParents(m_replaceRecordRoot);
        record = MTPReplaceRecord::create(m_replaceRecordFolder,
            { device.udid, storageID, folderPath, name, QString::fromStdString(names.temporaryName),
                QString::fromStdString(names.asideName) });
    } catch (const VelmoraError& error) {
        throw VelmoraError::fileIOError(
            QStringLiteral("%1 was not replaced: the replace could not be recorded: %2")
                .arg(name, error.detail()));
    }
    MTPFileReplace replace(reader, storageID, folder, names);
    bool settled = false;
    try {
        replace.run(replaced, send, settled);
    } catch (...) {
        if (settled)
            record->remove();
        throw;
    }
    if (settled)
        record->remove();
}

void DeviceFileService::settleEarlierReplaces(MTPClient& client, const DeviceInfo& device) const
{
    const std::vector<std::unique_ptr<MTPReplaceRecord>> records = idleReplaceRecords(device.udid);
    if (records.empty())
        return;
    const QString attachment = QString::fromStdString(client.transport()->attachment());
    const QString phone = device.attachedDeviceKey();
    MTPFolderReader reader = readerFor(client, device);
    std::optional<std::vector<std::uint32_t>> storages;
    for (const std::unique_ptr<MTPReplaceRecord>& record : records) {
        const MTPReplaceRecord::Replace& recorded = record->replace();
        {
            // Looked for on this attachment already: the phone has not been plugged in again since.
            const std::lock_guard lock(m_missedReplacesMutex);
            const QString missedOn = m_missedReplaces.value(recorded.temporaryName).value(phone);
            if (!attachment.isEmpty() && missedOn == attachment)
                continue;
        }
        // The phone shows nothing of the replace (another phone that reports the same identifier, a
        // storage not inserted, a folder renamed or gone): the record stays for the next attachment.
        const auto notFound = [&] {
            {
                const std::lock_guard lock(m_missedReplacesMutex);
                m_missedReplaces[recorded.temporaryName].insert(phone, attachment);
            }
            if (record->missedLongEnough(QDateTime::currentDateTimeUtc()))
                record->remove();
        };
        try {
            if (!storages)
                storages = client.getStorageIDs();
            if (std::find(storages->begin(), storages->end(), recorded.storageID) == storages->end()) {
                notFound();
                continue;
            }
            QStringList components = recorded.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const std::optional<quint32> folder = MTPFileReplace::folderAt(
                reader, recorded.storageID, MTPHandleCache::rootHandle, components);
            if (!folder) {
                notFound();
                continue;
            }
            MTPFileReplace replace(reader, recorded.storageID, *folder,
                { recorded.name.toStdString(), recorded.temporaryName.toStdString(),
                    recorded.asideName.toStdString() });
            const MTPFileReplace::Outcome outcome = replace.settle(std::nullopt);
            if (outcome == MTPFileReplace::Outcome::unsettled)
                continue; // the phone could not be asked: looked for again at the next session
            if (!replace.foundCopies()) {
                notFound();
                continue;
            }
            if (!replace.leftCopies()) {
                record->remove();
                const std::lock_guard lock(m_missedReplacesMutex);
                m_missedReplaces.remove(recorded.temporaryName);
            }
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().mtp, "Could not look for the replace of %s: %s",
                qUtf8Printable(recorded.name), error.what());
        }
    }
}

std::vector<std::unique_ptr<MTPReplaceRecord>> DeviceFileService::idleReplaceRecords(
    const QString& udid) const
{
    std::vector<std::unique_ptr<MTPReplaceRecord>> records;
    for (const std::optional<QString>& folder :
        { std::optional<QString>(m_replaceRecordFolder), m_earlierReplaceRecordFolder }) {
        if (!folder)
            continue;
        for (std::unique_ptr<MTPReplaceRecord>& record : MTPReplaceRecord::takeIdle(*folder, udid))
            records.push_back(std::move(record));
    }
    return records;
}

void DeviceFileService::deleteQuietly(
    MTPFolderReader& reader, quint32 storageID, quint32 folder, quint32 handle, const std::string& name)
{
    try {
        if (handle == 0) {
            const std::optional<MTPFolderReader::Confirmed> found
                = reader.confirmedEntryNamed(storageID, folder, QString::fromStdString(name));
            if (!found)
                return;
            handle = found->entry.handle;
        }
        reader.remove(handle);
    } catch (const std::exception& error) {
        // Hidden or cut off: nothing lists it as the file.
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not remove %s from the phone: %s", name.c_str(),
            error.what());
    }
}

// ---- Downloads ----

void DeviceFileService::downloadFile(const FileItem& item, const QString& localPath, const DeviceInfo& device,
    const ByteProgress& progress, std::stop_token stop)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    throwIfStopped(stop);
    // A failure here shows when the download's own folder cannot be made beside the destination.
    QDir().mkpath(QFileInfo(localPath).absolutePath());

    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        if (pullViaAdb(*adbPath, item, localPath, progress, stop))
            return;
        throwIfStopped(stop);
    }
    downloadOverMTP(item, localPath, device, progress, stop);
}

bool DeviceFileService::pullViaAdb(const QString& adbPath, const FileItem& item, const QString& localPath,
    const ByteProgress& progress, const std::stop_token& stop) const
{
    const PartialDownload partial(QFileInfo(localPath).absolutePath());
    const QString partialPath = partial.itemPath();
    ADBTransferProcess::Watch watch;
    watch.pollInterval = filePollInterval;
    watch.stallLimit = transferStallLimit;
    watch.clock = m_clock;
    watch.poll = [&](std::chrono::steady_clock::duration, std::stop_token) -> std::optional<qint64> {
        const qint64 current = QFileInfo(partialPath).size();
        if (progress)
            progress(current, std::max(current, item.size));
        return current;
    };
    const ADBTransferProcess::Outcome outcome
        = ADBTransferProcess::run(adbPath, { QStringLiteral("pull"), item.path, partialPath }, watch, stop);
    switch (outcome) {
    case ADBTransferProcess::Outcome::succeeded:
        if (partial.hasFile()) {
            const qint64 size = QFileInfo(partialPath).size();
            partial.moveItemTo(localPath);
            if (progress)
                progress(size, size);
            return true;
        }
        qCInfo(DiagnosticsLogger::shared().adb, "adb pull of %s wrote no file; reading it over MTP",
            qUtf8Printable(item.path));
        return false;
    case ADBTransferProcess::Outcome::cancelled:
        throw OperationCancelled();
    case ADBTransferProcess::Outcome::stalled:
        qCWarning(DiagnosticsLogger::shared().adb, "adb pull of %s stopped moving; reading it over MTP",
            qUtf8Printable(item.path));
        return false;
    case ADBTransferProcess::Outcome::failed:
        qCInfo(DiagnosticsLogger::shared().adb, "adb pull of %s failed; reading it over MTP",
            qUtf8Printable(item.path));
        return false;
    }
    return false;
}

void DeviceFileService::downloadOverMTP(const FileItem& item, const QString& localPath,
    const DeviceInfo& device, const ByteProgress& progress, const std::stop_token& stop)
{
    if (!item.handle)
        throw VelmoraError::fileIOError(QStringLiteral("No MTP handle for file %1").arg(item.name));

    const PartialDownload partial(QFileInfo(localPath).absolutePath());
    QFile file(partial.itemPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot write local file: %1").arg(localPath));
    const auto writeFailure = [&localPath] {
        return VelmoraError::fileIOError(QStringLiteral("Cannot write local file: %1").arg(localPath));
    };

    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const std::optional<quint32> known = handleInSession(item, *client);
    const quint32 handle = known ? *known : locateItem(item, reader, device).handle;
    const MTPPayloadSink sink = [&](std::span<const std::uint8_t> bytes) {
        if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()))
            != qint64(bytes.size()))
            throw writeFailure();
    };
    const MTPProgressHandler relay = [&progress](std::int64_t done, std::int64_t total) {
        if (progress)
            progress(done, total);
    };
    const std::optional<std::uint64_t> expected
        = item.size > 0 ? std::optional<std::uint64_t>(std::uint64_t(item.size)) : std::nullopt;
    const std::uint64_t received
        = translatingCancellation([&] { return client->getObject(handle, sink, relay, stop, expected); });
    // Unlike after an upload, a failure here counts: nothing is put in place.
    client->closeSession();

    if (!file.flush())
        throw writeFailure();
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw writeFailure();
    partial.moveItemTo(localPath);
    if (progress)
        progress(qint64(received), qint64(received));
}
