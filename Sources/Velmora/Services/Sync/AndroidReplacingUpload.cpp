#include "AndroidReplacingUpload.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PrivateFolder.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Android/PhoneFolderNames.h"
#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/SyncUploadSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Copies what the descriptor reads, from its start, into path (made anew). False when that fails.
bool copyOpenFile(int descriptor, const QString& path)
{
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t read = ::pread(descriptor, chunk.data(), size_t(chunk.size()), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return copy.flush();
        if (copy.write(chunk.constData(), read) != read)
            return false;
        offset += read;
    }
}

// The local file under a hidden temporary name for as long as the upload runs.
class LocalTemporaryName {
public:
    // copyFolder: where a copy goes, under name, when the file cannot be linked; empty for a folder of
    // its own in privateRoot.
    LocalTemporaryName(const SyncUploadSource& source, const QString& name, const QString& privateRoot,
        const QString& copyFolder)
    {
        const QString beside = QFileInfo(source.path()).absoluteDir().filePath(name);
        // The open file linked by its descriptor (the kernel's own link to it, followed on purpose),
        // never by its name, which may lead elsewhere by now.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(source.descriptor());
        if (::linkat(AT_FDCWD, opened.constData(), AT_FDCWD, QFile::encodeName(beside).constData(),
                AT_SYMLINK_FOLLOW)
            == 0) {
            m_path = beside;
            m_isOwnFile = true;
            return;
        }
        const QString root = privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : privateRoot;
        try {
            PrivateFolder::ensureBelow(root, copyFolder.isEmpty() ? root : copyFolder);
        } catch (const VelmoraError&) {
            return;
        }
        if (!copyFolder.isEmpty()) {
            // Named as recorded, so that a copy left by a run that was killed is removed by the next.
            const QString copy = QDir(copyFolder).filePath(name);
            if (copyOpenFile(source.descriptor(), copy))
                m_path = copy;
            else
                QFile::remove(copy);
            m_isOwnFile = !m_path.isEmpty();
            return;
        }
        m_copyFolder
            = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("sync-upload-XXXXXX")));
        if (!m_copyFolder->isValid())
            return;
        const QString copy = QDir(m_copyFolder->path()).filePath(name);
        if (copyOpenFile(source.descriptor(), copy))
            m_path = copy;
    }
    ~LocalTemporaryName()
    {
        if (m_isOwnFile)
            QFile::remove(m_path);
    }
    LocalTemporaryName(const LocalTemporaryName&) = delete;
    LocalTemporaryName& operator=(const LocalTemporaryName&) = delete;

    // Empty when the file could not be given the name.
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_isOwnFile = false; // a link beside the file, or a copy in a shared folder
    std::unique_ptr<QTemporaryDir> m_copyFolder; // removes the copy with it
};

QString deviceFolder(const QString& folder)
{
    return folder.isEmpty() || folder == QLatin1String("/") ? QStringLiteral("/sdcard") : folder;
}

} // namespace

AndroidReplacingUpload::AndroidReplacingUpload(
    DeviceFileService& service, DeviceInfo device, QString privateRoot, MTPWork work)
    : m_service(service)
    , m_device(std::move(device))
    , m_privateRoot(std::move(privateRoot))
    , m_work(std::move(work))
{
}

FileItem AndroidReplacingUpload::itemAt(const QString& path, qint64 size)
{
    FileItem item;
    item.name = SyncPath::lastComponent(path);
    item.path = path;
    item.size = size;
    return item;
}

void AndroidReplacingUpload::run(const SyncUploadSource& source, const QString& remoteFolder,
    const QString& remoteName, SyncTemporaryRecord* record, const std::function<void()>& beforeReplacing,
    Target target)
{
    const QString folder = deviceFolder(remoteFolder);
    const QString temporaryName = record ? record->newName() : HiddenTemporaryName::make();
    const LocalTemporaryName local(
        source, temporaryName, m_privateRoot, record ? record->privateCopyFolder() : QString());
    if (local.path().isEmpty())
        throw VelmoraError::fileIOError(QStringLiteral("Cannot prepare %1 for upload").arg(source.path()));
    const QString temporaryPath = SyncPath::join(folder, temporaryName);
    if (record)
        record->note(temporaryPath);
    bool sent = false;
    try {
        m_service.uploadFile(
            local.path(), folder, m_device, {}, m_stop, DeviceFileService::UploadChecks::none, m_work);
        sent = true;
        if (beforeReplacing)
            beforeReplacing();
        placeOver(temporaryPath, folder, remoteName, record, target);
    } catch (const OperationCancelled&) {
        // A copy stopped on its way took back what it had sent (and the record keeps its name should the
        // phone keep anything); one that arrived whole is removed.
        if (sent && removeQuietly(temporaryPath) && record)
            record->forget(temporaryPath);
        throw;
    } catch (...) {
        if (removeQuietly(temporaryPath) && record)
            record->forget(temporaryPath);
        throw;
    }
    if (record)
        record->forget(temporaryPath);
}

void AndroidReplacingUpload::placeOver(const QString& temporaryPath, const QString& folder,
    const QString& remoteName, SyncTemporaryRecord* record, Target target)
{
    const QString targetPath = SyncPath::join(folder, remoteName);
    const QString temporaryName = SyncPath::lastComponent(temporaryPath);
    // The phone's storage holds one file of a name in any case of ASCII letters; the look finds it so, at
    // that one name. A name that only some storages take for it, arrived since the scan (which would
    // have named the two), may be this name, and is not ours to replace or to write beside: the next run
    // names the two.
    const std::optional<FileItem> existing
        = m_service.lookAtItem(targetPath, m_device, std::nullopt, m_stop, m_work);
    if (existing && !PhoneFolderNames::isSameName(existing->name, remoteName))
        throw SyncDestinationChanged(targetPath);
    if (!existing) {
        try {
            m_service.renameItem(itemAt(temporaryPath), remoteName, m_device, {}, m_work);
        } catch (...) {
            if (settleAfterFailure(folder, remoteName, temporaryName, {}, record) == Placed::yes)
                return;
            throw;
        }
        return;
    }
    // The caller's last look found the name free: what holds it now arrived since, and is not ours to
    // replace.
    if (target == Target::mustBeFree)
        throw SyncDestinationChanged(targetPath);
    if (existing->isDirectory)
        throw VelmoraError::fileIOError(
            QStringLiteral("Cannot replace the folder %1 with a file").arg(targetPath));
    const QString asideName = HiddenTemporaryName::make();
    const QString asidePath = SyncPath::join(folder, asideName);
    // Recorded with its name before it is moved: should the run end before it is settled, the next run
    // gives it its name back, or deletes it once the new file holds the name.
    if (record)
        record->noteAside(asidePath, remoteName);
    try {
        m_service.renameItem(*existing, asideName, m_device, {}, m_work);
        m_service.renameItem(itemAt(temporaryPath), remoteName, m_device, {}, m_work);
    } catch (...) {
        if (settleAfterFailure(folder, remoteName, temporaryName, asideName, record) == Placed::yes)
            return;
        throw;
    }
    if (removeQuietly(asidePath) && record)
        record->forget(asidePath);
}

AndroidReplacingUpload::Placed AndroidReplacingUpload::settleAfterFailure(const QString& folder,
    const QString& remoteName, const QString& temporaryName, const QString& asideName,
    SyncTemporaryRecord* record)
{
    bool named = false;
    bool temporary = false;
    bool aside = false;
    try {
        for (const FileItem& item : m_service.listDirectory(folder, m_device, std::nullopt, {}, m_work)) {
            named = named || PhoneFolderNames::isSameName(item.name, remoteName);
            temporary = temporary || item.name == temporaryName;
            aside = aside || (!asideName.isEmpty() && item.name == asideName);
        }
    } catch (const std::exception& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not look at %s after a failed placing: %s",
            qUtf8Printable(folder), error.what());
        return Placed::no;
    }
    const QString asidePath = SyncPath::join(folder, asideName);
    const QString targetPath = SyncPath::join(folder, remoteName);
    if (aside && !named && temporary) {
        // The phone's file went aside and the whole copy did not take the name: it takes it now.
        try {
            m_service.renameItem(
                itemAt(SyncPath::join(folder, temporaryName)), remoteName, m_device, {}, m_work);
            named = true;
            temporary = false;
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not name the copy %s: %s",
                qUtf8Printable(targetPath), error.what());
        }
    }
    if (aside && !named) {
        try {
            m_service.renameItem(itemAt(asidePath), remoteName, m_device, {}, m_work);
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "The previous %s stays on the phone as %s: %s",
                qUtf8Printable(targetPath), qUtf8Printable(asidePath), error.what());
            return Placed::no;
        }
        aside = false;
        if (record)
            record->forget(asidePath);
        qCInfo(DiagnosticsLogger::shared().transfer, "%s has its name again", qUtf8Printable(targetPath));
    }
    // The copy holds the name once its temporary file is gone and a file has the name.
    const bool placed = named && !temporary;
    if (placed && aside && removeQuietly(asidePath) && record)
        record->forget(asidePath);
    return placed ? Placed::yes : Placed::no;
}

bool AndroidReplacingUpload::settleAside(const QString& asidePath, const QString& targetPath)
{
    const QString folder = SyncPath::parent(targetPath);
    const QString name = SyncPath::lastComponent(targetPath);
    // Nothing is moved until the listing has come.
    for (const FileItem& item : m_service.listDirectory(folder, m_device, std::nullopt, m_stop, m_work)) {
        if (!PhoneFolderNames::isSameName(item.name, name))
            continue;
        if (item.isDirectory)
            throw VelmoraError::fileIOError(QStringLiteral("A folder holds the name %1").arg(targetPath));
        m_service.deleteFile(itemAt(asidePath), m_device, {}, m_work);
        return false;
    }
    m_service.renameItem(itemAt(asidePath), name, m_device, {}, m_work);
    return true;
}

bool AndroidReplacingUpload::removeQuietly(const QString& path)
{
    try {
        m_service.deleteFile(itemAt(path), m_device, {}, m_work);
        return true;
    } catch (const std::exception& error) {
        // Hidden: no sync takes it for a file.
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not remove %s from the phone: %s",
            qUtf8Printable(path), error.what());
        return false;
    }
}
