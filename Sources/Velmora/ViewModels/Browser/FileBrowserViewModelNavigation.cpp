// Opening folders, the history with back and forward, going up, and the application's requests to open
// a folder.

#include "FileBrowserViewModel.h"

#include "Services/AppNotifications.h"
#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Browser/ParentFolder.h"

QFuture<void> FileBrowserViewModel::navigateTo(const QString& path, bool recordHistory)
{
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    setSelection({});
    if (path != m_currentPath) {
        // Listing the folder on screen again keeps the filter, the focus and what the last change of
        // its entries could not do.
        setSearchText({});
        setOperationFailures({});
        QMetaObject::invokeMethod(
            this, [this] { emit keyboardFocusReleaseRequested(); }, Qt::QueuedConnection);
    }

    if (isAndroidPane()) {
        const quint64 listing = beginListing();
        return continueOnThreadOf(this, listAndroidInBackground(path),
            [this, listing, path, recordHistory](const QFuture<QList<FileItem>>& result) {
                if (!applyAndroidListing(listing, result, path))
                    return;
                applyNavigation(path, recordHistory);
                endListing();
            });
    }

    if (!m_afcClient) {
        // Not connected (the connect failed or has not returned): nothing to list, and a connect still
        // under way goes on loading.
        setIsLoading(m_listingUnderWay);
        return QtFuture::makeReadyFuture();
    }
    const quint64 listing = beginListing();
    const QFuture<QList<FileItem>> listingDone = runInBackground(
        [client = m_afcClient, path] { return client->listContents(path); }, TaskPriority::userInitiated);
    return continueOnThreadOf(
        this, listingDone, [this, listing, path, recordHistory](const QFuture<QList<FileItem>>& result) {
            std::optional<QList<FileItem>> items;
            std::exception_ptr failure;
            try {
                items = result.result();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!isLatestListing(listing)) {
                if (failure)
                    reportAbandonedFailure(path, failure);
                return;
            }
            // A failed listing leaves no entries: those of the folder listed before are not in the folder
            // entered, and nothing may act on them there.
            if (items) {
                setItems(std::move(*items));
            } else {
                reportFailure(navigationErrorPrefix, failure);
                setItems({});
            }
            applyNavigation(path, recordHistory);
            endListing();
        });
}

void FileBrowserViewModel::applyNavigation(const QString& path, bool recordHistory)
{
    setCurrentPath(path);
    updateBreadcrumbs(path);
    if (recordHistory) {
        NavigationHistory history = m_history;
        history.record(path);
        setHistory(history);
    }
}

void FileBrowserViewModel::goBack()
{
    NavigationHistory history = m_history;
    if (const std::optional<QString> path = history.stepBack()) {
        // The position moves before the listing starts, so a second press goes one entry further.
        setHistory(history);
        navigateTo(*path, false);
    }
}

void FileBrowserViewModel::goForward()
{
    NavigationHistory history = m_history;
    if (const std::optional<QString> path = history.stepForward()) {
        setHistory(history);
        navigateTo(*path, false);
    }
}

QFuture<void> FileBrowserViewModel::navigateUp()
{
    const std::optional<QString> target = ParentFolder::upTarget(m_currentPath, m_rootPath, isAndroidPane());
    if (!target)
        return QtFuture::makeReadyFuture();
    return navigateTo(*target, true);
}

void FileBrowserViewModel::followNotices(AppNotifications& notifications)
{
    QObject::connect(&notifications, &AppNotifications::velmoraNavigateToPath, this,
        &FileBrowserViewModel::openRequestedPath);
}

void FileBrowserViewModel::openRequestedPath(const QVariant& object)
{
    // Only a folder path given as a string is a request; anything else is ignored.
    if (object.typeId() == QMetaType::QString)
        navigateTo(object.toString(), true);
}
