// Connecting a browser pane to an iOS app container or an Android phone, listing Android folders, and
// the crumb trail.

#include "FileBrowserViewModel.h"

#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Browser/Breadcrumbs.h"

namespace {

// The record of an iOS device that the caller did not describe.
DeviceInfo placeholderDevice(const QString& udid)
{
    // Only the identifier, platform and AFC protocol are filled in; every other field keeps its
    // default value.
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::iOS;
    device.protocolMode = ProtocolMode::afc;
    return device;
}

} // namespace

// Resets the pane's state at once, then opens the container and lists the start folder together on
// a background thread, and applies the result back on this object's thread only if no newer
// listing has begun meanwhile.
QFuture<void> FileBrowserViewModel::connect(const QString& udid, const QString& bundleId,
    const std::optional<QString>& appName, const std::optional<DeviceInfo>& device,
    const std::optional<QString>& targetPath)
{
    // An absent or empty name keeps the name already shown.
    if (appName && !appName->isEmpty())
        m_appName = *appName;
    m_activeDevice = device ? *device : placeholderDevice(udid);
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    setOperationFailures({});
    setSelectedItems({});
    setSearchText({});

    // The token marks this as the newest listing; any listing begun later makes it stale.
    const quint64 listing = beginListing(std::nullopt, false);
    // Only the identifiers and the path go to the background thread, never the view model.
    const QFuture<OpenedContainer> opening = runLongRunning(
        [open = m_dependencies.openContainer, udid, bundleId, target = targetPath.value_or(QString())] {
            // If opening throws, the exception travels inside the future and is caught when the
            // result is read below.
            std::shared_ptr<AFCClient> client = open(udid, bundleId);
            OpenedContainer opened;
            // With no target, or an empty one, the container's own working root is listed.
            opened.startPath = target.isEmpty() ? client->workingRootPath() : target;
            try {
                opened.items = client->listContents(opened.startPath);
            } catch (...) {
                // The container is open; only this folder could not be listed (a favourite that is
                // gone, say).
                opened.listingFailure = std::current_exception();
            }
            // The client is stored even after a listing failure, so the pane stays connected.
            opened.client = std::move(client);
            return opened;
        });
    return continueOnThreadOf(this, opening, [this, listing, udid](const QFuture<OpenedContainer>& result) {
        std::optional<OpenedContainer> opened;
        std::exception_ptr failure;
        try {
            opened = result.result();
        } catch (...) {
            failure = std::current_exception();
        }
        // A stale result is dropped without touching the pane; a failure is still reported, but as
        // abandoned rather than as this pane's error.
        if (!isLatestListing(listing)) {
            if (failure)
                reportAbandonedFailure(udid, failure);
            return;
        }
        if (opened) {
            applyOpenedContainer(*opened);
            if (opened->listingFailure)
                reportFailure(connectErrorPrefix, opened->listingFailure);
        } else {
            reportFailure(connectErrorPrefix, failure);
            // If the container never opened, the list is emptied so no files from an earlier
            // connection remain.
            setItems({});
        }
        endListing();
    });
}

void FileBrowserViewModel::applyOpenedContainer(const OpenedContainer& opened)
{
    // The client is shared, so it stays alive as long as the pane or the opened record holds it.
    m_afcClient = opened.client;
    setItems(opened.items);
    // The root is always "/", while the current path and history start wherever the listing began.
    setRootPath(QStringLiteral("/"));
    setCurrentPath(opened.startPath);
    NavigationHistory history;
    history.reset(opened.startPath);
    setHistory(history);
    updateBreadcrumbs(opened.startPath);
    setSelection({});
}

QFuture<void> FileBrowserViewModel::connectAndroid(const DeviceInfo& device, const QString& initialPath)
{
    m_activeDevice = device;
    // A phone without a name is shown under the generic storage name.
    m_appName = device.deviceName.value_or(QString::fromLatin1(Breadcrumbs::androidStorageName));
    setRootPath(QString::fromLatin1(androidRootPath));
    setCurrentPath(initialPath);
    NavigationHistory history;
    history.reset(initialPath);
    setHistory(history);
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    setOperationFailures({});
    setSelectedItems({});
    setSearchText({});

    // Unlike the iOS path, the Android root, path and history are set before listing, so they are
    // already in place while it loads.
    const quint64 listing = beginListing(initialPath, false);
    return continueOnThreadOf(this, listAndroidInBackground(initialPath),
        [this, listing, initialPath](const QFuture<QList<FileItem>>& result) {
            // A stale listing returns early, so breadcrumbs and the end of loading are left to
            // whichever listing is newest.
            if (!applyAndroidListing(listing, result, initialPath))
                return;
            updateBreadcrumbs(initialPath);
            endListing();
        });
}

QFuture<void> FileBrowserViewModel::loadAndroidDirectory(const QString& path)
{
    // Not a navigation of its own: any listing that starts after it overtakes it.
    const quint64 listing = m_latestListing;
    return continueOnThreadOf(
        this, listAndroidInBackground(path), [this, listing, path](const QFuture<QList<FileItem>>& result) {
            applyAndroidListing(listing, result, path);
        });
}

QFuture<QList<FileItem>> FileBrowserViewModel::listAndroidInBackground(const QString& path)
{
    DeviceFileService* service = &androidFiles();
    // Overtaken by a later listing, or the pane gone, it stops waiting for the phone at once.
    return runLongRunning(
        [service, path, device = m_activeDevice.value_or(DeviceInfo()), stop = m_listingStop.get_token()] {
            return service->listDirectory(path, device, QDateTime::currentDateTimeUtc(), stop);
        });
}

bool FileBrowserViewModel::applyAndroidListing(
    quint64 listing, const QFuture<QList<FileItem>>& result, const QString& path)
{
    std::optional<QList<FileItem>> items;
    std::exception_ptr failure;
    try {
        items = result.result();
    } catch (...) {
        failure = std::current_exception();
    }
    // Returning false tells callers to skip any further updates for this path.
    if (!isLatestListing(listing)) {
        if (failure)
            reportAbandonedFailure(path, failure);
        return false;
    }
    if (items) {
        setItems(std::move(*items));
    } else {
        reportFailure(androidListingErrorPrefix, failure);
        setItems({});
    }
    return true;
}

void FileBrowserViewModel::updateBreadcrumbs(const QString& path)
{
    // Android crumbs come from the path alone; container crumbs also need the root path and app
    // name, which both connect paths set before calling this.
    m_breadcrumbs = isAndroidPane() ? Breadcrumbs::forAndroid(path)
                                    : Breadcrumbs::forContainer(path, m_rootPath, m_appName);
    emit breadcrumbsChanged();
}
