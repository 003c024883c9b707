// Opening folders, the history with back and forward, going up, and the application's requests to open
// a folder.

#include "FileBrowserViewModel.h"

#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/AppNotifications.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Browser/ParentFolder.h"

QFuture<void> FileBrowserViewModel::navigateTo(const QString& path, bool recordHistory)
{
    return listFolder(path, recordHistory, false);
}

QFuture<void> FileBrowserViewModel::relist()
{
    // The current path changes only once the folder opened is listed: until then it is the one left.
    return navigateTo(m_listingUnderWay && m_listingPath ? *m_listingPath : m_currentPath, false);
}

QFuture<void> FileBrowserViewModel::relistInPlace()
{
    // A listing under way is followed by one more, in place where its entries then show.
    if (m_listingUnderWay && m_listingPath)
        return listFolder(*m_listingPath, false, true);
    return listFolder(m_currentPath, false, showsEntries());
}

void FileBrowserViewModel::enterLoading(const QString& path)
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
}

QFuture<void> FileBrowserViewModel::listFolder(const QString& path, bool recordHistory, bool inPlace)
{
    // Whether the entries of the folder showed, before the loading page takes their place.
    const bool relistsShownFolder
        = path == m_currentPath && !m_entriesWithheld && (showsEntries() || listsShownFolderAgain());
    if (!inPlace)
        enterLoading(path);
    if (m_listingUnderWay && m_listingPath == path) {
        // The running listing may have read the folder before what this one is asked for changed it:
        // one more listing follows it, for every request made meanwhile.
        if (!m_owedListing) {
            m_owedListing = OwedListing { recordHistory, inPlace, std::make_shared<QPromise<void>>() };
            m_owedListing->done->start();
        } else {
            m_owedListing->recordHistory = m_owedListing->recordHistory || recordHistory;
            m_owedListing->inPlace = m_owedListing->inPlace && inPlace;
        }
        return m_owedListing->done->future();
    }
    return startListing(path, recordHistory, inPlace, relistsShownFolder);
}

QFuture<void> FileBrowserViewModel::startListing(
    const QString& path, bool recordHistory, bool inPlace, bool relistsShownFolder)
{
    if (isAndroidPane()) {
        const quint64 listing = beginListing(path, relistsShownFolder);
        return continueOnThreadOf(this, listAndroidInBackground(path),
            [this, listing, path, recordHistory, inPlace](const QFuture<QList<FileItem>>& result) {
                if (!applyAndroidListing(listing, result, path))
                    return;
                if (inPlace)
                    keepSelectionOfListedEntries();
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
    const quint64 listing = beginListing(path, relistsShownFolder);
    const QFuture<QList<FileItem>> listingDone
        = runLongRunning([client = m_afcClient, path] { return client->listContents(path); });
    return continueOnThreadOf(this, listingDone,
        [this, listing, path, recordHistory, inPlace](const QFuture<QList<FileItem>>& result) {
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
                if (inPlace)
                    keepSelectionOfListedEntries();
            } else {
                reportFailure(navigationErrorPrefix, failure);
                setItems({});
            }
            applyNavigation(path, recordHistory);
            endListing();
        });
}

void FileBrowserViewModel::keepSelectionOfListedEntries()
{
    QSet<QString> listed;
    for (const FileItem& item : items())
        listed.insert(item.id());
    FileSelection selection = m_selection;
    selection.selected.intersect(listed);
    if (selection.anchor && !listed.contains(*selection.anchor))
        selection.anchor.reset();
    setSelection(std::move(selection));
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
