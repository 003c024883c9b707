#include "AndroidReplacingUpload.h"

#include "Bridge/VelmoraError.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/PrivateFolder.h"
#include "Services/Android/DeviceFileService.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// The local file under a hidden temporary name for as long as the upload runs.
class LocalTemporaryName {
public:
    LocalTemporaryName(const QString& source, const QString& name, const QString& privateRoot)
    {
        const QString beside = QFileInfo(source).absoluteDir().filePath(name);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(beside).constData()) == 0) {
            m_path = beside;
            m_isLinkBeside = true;
            return;
        }
        const QString root = privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : privateRoot;
        try {
            PrivateFolder::ensure(root);
        } catch (const VelmoraError&) {
            return;
        }
        m_copyFolder
            = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("sync-upload-XXXXXX")));
        if (!m_copyFolder->isValid())
            return;
        const QString copy = QDir(m_copyFolder->path()).filePath(name);
        if (QFile::copy(source, copy))
            m_path = copy;
    }
    ~LocalTemporaryName()
    {
        if (m_isLinkBeside)
            QFile::remove(m_path);
    }
    LocalTemporaryName(const LocalTemporaryName&) = delete;
    LocalTemporaryName& operator=(const LocalTemporaryName&) = delete;

    // Empty when the file could not be given the name.
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_isLinkBeside = false;
    std::unique_ptr<QTemporaryDir> m_copyFolder; // removes the copy with it
};

QString deviceFolder(const QString& folder)
{
    return folder.isEmpty() || folder == QLatin1String("/") ? QStringLiteral("/sdcard") : folder;
}

} // namespace

AndroidReplacingUpload::AndroidReplacingUpload(
    DeviceFileService& service, DeviceInfo device, QString privateRoot)
    : m_service(service)
    , m_device(std::move(device))
    , m_privateRoot(std::move(privateRoot))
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

void AndroidReplacingUpload::run(const QString& localPath, const QString& remoteFolder,
    const QString& remoteName, SyncTemporaryRecord* record, const std::function<void()>& beforeReplacing,
    Target target)
{
    const QString folder = deviceFolder(remoteFolder);
    const QString temporaryName = record ? record->newName() : HiddenTemporaryName::make();
    const LocalTemporaryName local(localPath, temporaryName, m_privateRoot);
    if (local.path().isEmpty())
        throw VelmoraError::fileIOError(QStringLiteral("Cannot prepare %1 for upload").arg(localPath));
    const QString temporaryPath = SyncPath::join(folder, temporaryName);
    if (record)
        record->note(temporaryPath);
    try {
        m_service.uploadFile(local.path(), folder, m_device);
        if (beforeReplacing)
            beforeReplacing();
        placeOver(temporaryPath, folder, remoteName, record, target);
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
    std::optional<FileItem> existing;
    for (const FileItem& item : m_service.listDirectory(folder, m_device)) {
        if (item.name == remoteName)
            existing = item;
    }
    if (!existing) {
        m_service.renameItem(itemAt(temporaryPath), remoteName, m_device);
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
    m_service.renameItem(*existing, asideName, m_device);
    const QString asidePath = SyncPath::join(folder, asideName);
    try {
        m_service.renameItem(itemAt(temporaryPath), remoteName, m_device);
    } catch (...) {
        try {
            m_service.renameItem(itemAt(asidePath), remoteName, m_device);
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "The previous %s stays on the phone as %s: %s",
                qUtf8Printable(targetPath), qUtf8Printable(asidePath), error.what());
        }
        throw;
    }
    // The file aside is noted only now that the new one holds its name: until then it may be the only
    // copy of the phone's file, which no clean-up may remove.
    if (record)
        record->note(asidePath);
    if (removeQuietly(asidePath) && record)
        record->forget(asidePath);
}

bool AndroidReplacingUpload::removeQuietly(const QString& path)
{
    try {
        m_service.deleteFile(itemAt(path), m_device);
        return true;
    } catch (const std::exception& error) {
        // Hidden: no sync takes it for a file.
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not remove %s from the phone: %s",
            qUtf8Printable(path), error.what());
        return false;
    }
}
