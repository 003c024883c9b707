// Local copies of device entries for the preview window.

#include "FileBrowserViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Platform/Background.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/JointStop.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/ModificationTime.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PrivateCopyKey.h"
#include "Platform/PrivateFolder.h"
#include "Platform/QueuedContinuation.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/iOS/AFCClient.h"

#include <QPromise>

#include <memory>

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

QFuture<std::optional<QString>> FileBrowserViewModel::cacheFileForPreview(
    const FileItem& item, const std::stop_token& abandoned)
{
    // Kept for as long as the copy may be waited for: it follows both stops until then.
    const auto wanted = std::make_shared<JointStop>(abandoned, m_paneGone.get_token());
    if (isAndroidPane()) {
        // No thread waits for the staging copy, which runs on the pool for long work: a preview waiting
        // there would keep the copies queued behind it from a thread. A preview never shows a file that
        // is still arriving.
        const StagedItem staged = androidFiles().stageItem(item, *m_activeDevice, wanted->token());
        return deliverPreviewCopy(
            staged.file().then(QtFuture::Launch::Sync, [item, wanted](const QString& path) {
                keepDeviceDate(path, item);
                return path;
            }));
    }
    if (item.isDirectory || !m_afcClient)
        return QtFuture::makeReadyFuture(std::optional<QString>());

    const QString privateRoot = m_dependencies.privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot()
                                                                     : m_dependencies.privateRoot;
    const QString udid = m_activeDevice ? m_activeDevice->udid : QString();
    // Only values and the shared client go to the background thread, never the view model.
    const QFuture<QString> copying
        = runLongRunning([client = m_afcClient, item, privateRoot, udid, wanted]() -> QString {
              const QString folder = previewFolder(privateRoot, udid, client->bundleId(), item.path);
              const QString localPath = LocalPathGuard::requireChild(folder, item.name);
              // The download replaces an earlier copy only once the new one is whole, so a copy on screen
              // in the preview window is never cut short.
              client->downloadFile(item.path, localPath, item.size, {}, wanted->token());
              keepDeviceDate(localPath, item);
              return localPath;
          });
    m_previewCopies.removeIf([](const QFuture<QString>& copy) { return copy.isFinished(); });
    m_previewCopies.append(copying);
    return deliverPreviewCopy(copying);
}

void FileBrowserViewModel::dropPreviewDeliveries()
{
    // At once, whether or not their copies have ended: an Android copy may still wait for the phone.
    for (const auto& delivery : std::as_const(m_previewDeliveries)) {
        if (delivery->future().isFinished())
            continue;
        delivery->future().cancel();
        delivery->finish();
    }
    m_previewDeliveries.clear();
}

void FileBrowserViewModel::waitForPreviewCopies()
{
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
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> delivered = promise->future();
    promise->start();
    m_previewDeliveries.removeIf([](const auto& delivery) { return delivery->future().isFinished(); });
    m_previewDeliveries.append(promise);
    // Cancelled when the view model goes first (dropPreviewDeliveries()).
    continueOnThreadOf(this, copying, [this, promise](const QFuture<QString>& result) {
        std::optional<QString> path;
        try {
            path = result.result();
        } catch (const OperationCancelled&) {
            // Stopped as nobody wanted it any more: nothing failed.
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
