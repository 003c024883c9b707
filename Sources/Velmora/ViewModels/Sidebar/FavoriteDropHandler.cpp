/*
 * Turns local files dropped onto a sidebar favourite into upload jobs on the transfer queue.
 * performDrop filters the drag through acceptsDrag and droppedPaths, then queues Android uploads
 * at once through enqueueAll. iOS uploads wait for a background task that opens an AFC client with
 * m_openAFC. The continuation runs back on this object's thread and either queues every path with
 * that one client, or reports the failure on standard output, in the log and through dropFailed.
 */
#include "FavoriteDropHandler.h"

#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/iOS/AFCClient.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/iOS/LockdownSession.h"
#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <exception>

namespace {

// Where the browser and the update check print their failures too.
void printToStandardOutput(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

FavoriteDropHandler::FavoriteDropHandler(TransferViewModel* transferQueue, AFCOpener openAFC, QObject* parent)
    : QObject(parent)
    , m_transferQueue(transferQueue)
    , m_openAFC(std::move(openAFC))
{
}

bool FavoriteDropHandler::acceptsDrag(const QMimeData& mimeData)
{
    // By the object within this process, by its own format from another one.
    const bool browserEntries
        = BrowserDragMimeData::from(&mimeData) || mimeData.hasFormat(BrowserDragMimeData::itemIdsFormat);
    // A drag that carries browser entries is refused even when it also carries URLs.
    return mimeData.hasUrls() && !browserEntries;
}

QStringList FavoriteDropHandler::droppedPaths(const QMimeData& mimeData)
{
    QStringList paths;
    if (!mimeData.hasUrls())
        return paths;
    for (const QUrl& url : mimeData.urls()) {
        // Remote URLs and file URLs that give an empty path are skipped, so a drop made only of
        // such URLs ends with an empty list and is refused.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool FavoriteDropHandler::performDrop(
    const DeviceFavorite& favorite, const DeviceInfo& device, const QMimeData& mimeData)
{
    if (!acceptsDrag(mimeData))
        return false;
    const QStringList paths = droppedPaths(mimeData);
    if (paths.isEmpty())
        return false;
    // Without a queue the drop is still reported as taken, so the drag source sees success
    // although nothing is queued.
    if (!m_transferQueue)
        return true;
    if (device.platform == DevicePlatform::android) {
        // Android uploads carry no AFC client and pass the device itself, and uploadsQueued gets
        // the path count.
        emit uploadsQueued(enqueueAll(favorite, paths, nullptr, device));
        return true;
    }
    // Without an app there is no container to upload into.
    if (favorite.appBundleId)
        queueIOSUploads(favorite, device, paths);
    return true;
}

void FavoriteDropHandler::queueIOSUploads(
    const DeviceFavorite& favorite, const DeviceInfo& device, const QStringList& paths)
{
    const QFuture<std::shared_ptr<AFCClient>> opening
        = runInBackground([openAFC = m_openAFC, udid = device.udid,
                              bundleId = *favorite.appBundleId] { return openAFC(udid, bundleId); },
            TaskPriority::userInitiated);
    // favorite and paths are captured by value because the continuation runs after performDrop has
    // returned. A std::exception thrown while taking the result or queueing becomes the console
    // line, the log entry and the user message instead of uploads.
    continueOnThreadOf(
        this, opening, [this, favorite, paths](const QFuture<std::shared_ptr<AFCClient>>& done) {
            try {
                emit uploadsQueued(enqueueAll(favorite, paths, done.result(), std::nullopt));
            } catch (const std::exception& error) {
                const QString description = QString::fromUtf8(error.what());
                printToStandardOutput(consoleErrorPrefix + description);
                qCWarning(DiagnosticsLogger::shared().ui).noquote() << consoleErrorPrefix + description;
                emit dropFailed(L10n::text(QStringLiteral("sidebar.uploadFailedMessage"))
                                    .arg(favorite.name, description));
            }
        });
}

int FavoriteDropHandler::enqueueAll(const DeviceFavorite& favorite, const QStringList& paths,
    const std::shared_ptr<AFCClient>& afc, const std::optional<DeviceInfo>& androidDevice)
{
    if (!m_transferQueue)
        return 0;
    for (const QString& path : paths)
        m_transferQueue->enqueueUpload(path, favorite.path, afc, androidDevice.has_value(), androidDevice);
    // One job per path, so the count equals the number of paths handed over.
    return int(paths.size());
}

std::shared_ptr<AFCClient> FavoriteDropHandler::openAFCOverLockdown(
    const QString& udid, const QString& bundleId)
{
    // The client keeps nothing of the session, which closes when this returns.
    LockdownSession session(udid);
    return std::make_shared<AFCClient>(session, bundleId);
}
