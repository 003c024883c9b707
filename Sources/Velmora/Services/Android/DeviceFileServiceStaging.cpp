// Staging of DeviceFileService: copies of phone items in the private staging folder, for dragging them out
// of the file browser and previewing them.

#include "DeviceFileService.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/PartialDownload.h"
#include "Platform/PrivateCopyKey.h"
#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// A finished copy stands for the item while its size and date are the item's: the phone's file has
// not changed since. A folder is copied afresh every time, as its contents cannot be compared cheaply.
bool isCurrentCopy(const FileItem& item, const QString& stagedPath)
{
    const QFileInfo staged(stagedPath);
    if (item.isDirectory || !staged.isFile() || staged.isSymLink() || staged.size() != item.size)
        return false;
    return !item.modifiedDate
        || staged.lastModified().toMSecsSinceEpoch() == item.modifiedDate->toMSecsSinceEpoch();
}

void setModificationDate(const QString& path, const QDateTime& date)
{
    const std::chrono::sys_time<std::chrono::milliseconds> time { std::chrono::milliseconds(
        date.toMSecsSinceEpoch()) };
    std::error_code error; // a copy whose date cannot be set is only copied again next time
    std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()),
        std::chrono::file_clock::from_sys(time), error);
}

} // namespace

StagedItem DeviceFileService::stageItemForDrag(
    const FileItem& item, const DeviceInfo& device, const std::stop_token& stop)
{
    const StagedItem staged = stageItem(item, device, {});
    staged.wait(m_stagingWait, stop);
    return staged;
}

StagedItem DeviceFileService::stageItem(
    const FileItem& item, const DeviceInfo& device, const std::stop_token& wanted)
{
    QString stagedPath;
    try {
        requireDevice(device);
        if (!m_stagingDirectory)
            throw VelmoraError::fileIOError(QStringLiteral("No staging folder"));
        if (!LocalPathGuard::isSafeName(item.name))
            throw VelmoraError::fileIOError(QStringLiteral("Unsafe name from the device: %1").arg(item.name));
        // Another run that removed leftover copies while this one started may have taken the folder
        // since: each copy makes it again, as the private root above it.
        PrivateFolder::ensure(QFileInfo(*m_stagingDirectory).path());
        PrivateFolder::ensure(*m_stagingDirectory);
        // Per attached phone: two phones that report one serial number may hold different files at
        // one path.
        const QString key = privateCopyKey({ device.attachedDeviceKey(), item.path });
        const QString folder = *m_stagingDirectory + QLatin1Char('/') + key;
        PrivateFolder::ensure(folder);
        stagedPath = folder + QLatin1Char('/') + item.name;

        return m_staging.stage(
            key, stagedPath, [&] { return isCurrentCopy(item, stagedPath); },
            [this, item, device, stagedPath](
                std::stop_token copyStop) { copyForStaging(item, device, stagedPath, copyStop); },
            wanted);
    } catch (...) {
        return StagedItem::failure(stagedPath, std::current_exception());
    }
}

void DeviceFileService::copyForStaging(
    const FileItem& item, const DeviceInfo& device, const QString& stagedPath, const std::stop_token& stop)
{
    if (!item.isDirectory) {
        downloadFile(item, stagedPath, device, {}, stop);
        if (item.modifiedDate)
            setModificationDate(stagedPath, *item.modifiedDate);
        return;
    }
    // A folder arrives whole beside the earlier copy, which it then replaces.
    const QString folder = QFileInfo(stagedPath).absolutePath();
    const PartialDownload partial(folder);
    partial.makeItemFolder();
    downloadDirectory(
        item, partial.itemPath(), device, [](const TransferProgress&) {}, stop);
    if (QFileInfo(stagedPath).exists() || QFileInfo(stagedPath).isSymLink()) {
        if (QFileInfo(stagedPath).isDir() && !QFileInfo(stagedPath).isSymLink())
            QDir(stagedPath).removeRecursively();
        else
            QFile::remove(stagedPath);
    }
    partial.moveItemTo(stagedPath);
}
