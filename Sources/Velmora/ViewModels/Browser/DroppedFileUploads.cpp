/*
 * Keeps the local paths among dropped URLs and queues one upload job per path, aimed at the pane's
 * device.
 */
#include "ViewModels/Browser/DroppedFileUploads.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

namespace DroppedFileUploads {

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        // A URL that converts to an empty local path is skipped as well.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QList<QUuid> upload(const QStringList& paths, const QString& folder, const FileBrowserViewModel& pane,
    TransferViewModel& transfers)
{
    const std::optional<DeviceInfo>& device = pane.activeDevice();
    const bool isAndroid = device && device->platform == DevicePlatform::android;
    QList<QUuid> jobs;
    for (const QString& path : paths)
        jobs.append(
            transfers.enqueueUpload(path, folder, isAndroid ? nullptr : pane.afcClient(), isAndroid, device));
    return jobs;
}

} // namespace DroppedFileUploads
