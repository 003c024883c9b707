// Local copies of device entries for the preview window.

#include "FileBrowserViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Platform/Background.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/ModificationTime.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PrivateCopyKey.h"
#include "Platform/PrivateFolder.h"
#include "Platform/QueuedContinuation.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Android/DeviceFileService.h"
#include "Platform/DiagnosticsLogger.h"

#include <QPromise>

namespace {

// The private folder for the copy of one entry: one per device, app container and path, so that entries
// of the same name in other folders, containers or devices never write over each other's copy.
QString previewFolder(
    const QString& privateRoot, const QString& udid, const QString& bundleId, const QString& path)
{
    PrivateFolder::ensure(privateRoot);
    const QString cache
        = privateRoot + QLatin1Char('/') + QLatin1String(FileBrowserViewModel::previewCacheFolderName);
    PrivateFolder::ensure(cache);
    const QString folder = cache + QLatin1Char('/') + privateCopyKey({ udid, bundleId, path });
    PrivateFolder::ensure(folder);
    return folder;
}

// The preview tells when the file was changed on the device: the copy takes the entry's date, not the
// time it was made.
void keepDeviceDate(const QString& localPath, const FileItem& item)
{
    if (item.modifiedDate && !ModificationTime::set(localPath, *item.modifiedDate))
        qCWarning(DiagnosticsLogger::shared().ui, "Could not give the preview copy %s its device date",
            qUtf8Printable(localPath));
}

} // namespace

QFuture<std::optional<QString>> FileBrowserViewModel::cacheFileForPreview(const FileItem& item)
{
    const std::stop_token stop = m_previewStop.get_token();
    if (isAndroidPane()) {
        // The staging copy is waited for until it is whole, off the GUI thread: a preview never shows a
        // file that is still arriving, and the window stays responsive while a large file is copied.
        // The copy itself may serve a drag too, so only the waiting stops with the pane.
        return deliverPreviewCopy(
            runLongRunning([files = &androidFiles(), item, device = *m_activeDevice, stop]() -> QString {
                // The pane's going ends the waits at once: the GUI thread waits for this task then.
                const StagedItem staged = files->stageItemForDrag(item, device, stop);
                if (!staged.waitUnlessStopped(stop))
                    throw OperationCancelled();
                const QString localPath = staged.waitForFile();
                keepDeviceDate(localPath, item);
                return localPath;
            }));
    }
    if (item.isDirectory || !m_afcClient)
        return QtFuture::makeReadyFuture(std::optional<QString>());

    const QString privateRoot = m_dependencies.privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot()
                                                                     : m_dependencies.privateRoot;
    const QString udid = m_activeDevice ? m_activeDevice->udid : QString();
    // Only values and the shared client go to the background thread, never the view model.
    return deliverPreviewCopy(
        runLongRunning([client = m_afcClient, item, privateRoot, udid, stop]() -> QString {
            const QString folder = previewFolder(privateRoot, udid, client->bundleId(), item.path);
            const QString localPath = LocalPathGuard::requireChild(folder, item.name);
            // The download replaces an earlier copy only once the new one is whole, so a copy on screen in
            // the preview window is never cut short.
            client->downloadFile(item.path, localPath, item.size, {}, stop);
            keepDeviceDate(localPath, item);
            return localPath;
        }));
}

void FileBrowserViewModel::stopPreviewCopies()
{
    m_previewStop.request_stop();
    for (QFuture<QString>& copy : m_previewCopies) {
        try {
            copy.waitForFinished();
        } catch (...) {
            // How it ended no longer matters to anyone.
        }
    }
    m_previewCopies.clear();
}

QFuture<std::optional<QString>> FileBrowserViewModel::deliverPreviewCopy(const QFuture<QString>& copying)
{
    m_previewCopies.removeIf([](const QFuture<QString>& copy) { return copy.isFinished(); });
    m_previewCopies.append(copying);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> delivered = promise->future();
    promise->start();
    // The promise is dropped unfinished, and so cancelled, when the view model is gone first.
    continueOnThreadOf(this, copying, [this, promise](const QFuture<QString>& result) {
        std::optional<QString> path;
        try {
            path = result.result();
        } catch (...) {
            const QString line
                = QString::fromLatin1(previewFailurePrefix) + describeError(std::current_exception());
            m_dependencies.printLine(line);
            qCWarning(DiagnosticsLogger::shared().ui).noquote() << line;
        }
        promise->addResult(path);
        promise->finish();
    });
    return delivered;
}
