/*
 * Builds the view model with its dependencies filled in, reports failures, keeps count of which
 * listing is the latest, and holds the setters through which each state change reaches observers.
 * A listing is bracketed by beginListing and endListing. beginListing stops the previous listing,
 * gives the new one a higher number and opens the listingsEnded promise. endListing either starts
 * the owed listing in its place or clears the under-way state and finishes that promise. The
 * setters compare before assigning, so a signal fires only on a real change. Those that can hide
 * the entries (loading, error, withholding) drop the selection whenever the entries stop showing.
 */
#include "FileBrowserViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/AppNotifications.h"
#include "Services/iOS/AFCClient.h"
#include "Services/iOS/LockdownSession.h"

#include <cstdio>

namespace {

// The lockdown session lives only for this call; the AFC client is built from it and is the only
// thing handed back.
std::shared_ptr<AFCClient> openAppContainer(const QString& udid, const QString& bundleId)
{
    LockdownSession session(udid);
    return std::make_shared<AFCClient>(session, bundleId);
}

void printToStandardOutput(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Only the functions left empty are filled, so a test can replace any single one and keep the
// others. The notifications pointer is not defaulted here.
FileBrowserViewModel::Dependencies withDefaults(FileBrowserViewModel::Dependencies dependencies)
{
    if (!dependencies.openContainer)
        dependencies.openContainer = openAppContainer;
    if (!dependencies.typeaheadClock)
        dependencies.typeaheadClock = std::chrono::steady_clock::now;
    if (!dependencies.printLine)
        dependencies.printLine = printToStandardOutput;
    return dependencies;
}

} // namespace

// Only the default constructor follows the application-wide notices; a caller passing Dependencies
// without notifications follows none.
FileBrowserViewModel::FileBrowserViewModel(QObject* parent)
    : FileBrowserViewModel(Dependencies { .notifications = &AppNotifications::shared() }, parent)
{
}

FileBrowserViewModel::FileBrowserViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(withDefaults(std::move(dependencies)))
    , m_breadcrumbs { PathComponent {
          QUuid::createUuid(), QString::fromLatin1(initialCrumbName), QStringLiteral("/") } }
    , m_typeahead(m_dependencies.typeaheadClock)
{
    if (m_dependencies.notifications)
        followNotices(*m_dependencies.notifications);
}

FileBrowserViewModel::~FileBrowserViewModel()
{
    // Its listing, its changes and its preview copies are not wanted any more.
    m_listingStop.request_stop();
    // Stopping the listing and the pane's changes comes before the wait, so copies that are
    // waiting on the device end instead of blocking it. Only after that are the undelivered
    // futures cancelled.
    m_paneGone.request_stop();
    waitForPreviewCopies();
    dropPreviewDeliveries();
}

bool FileBrowserViewModel::isAndroidPane() const
{
    return m_activeDevice && m_activeDevice->platform == DevicePlatform::android;
}

DeviceFileService& FileBrowserViewModel::androidFiles()
{
    // The shared service is made on first use, so a pane that never browses a phone never makes it.
    return m_dependencies.androidFiles ? *m_dependencies.androidFiles : DeviceFileService::shared();
}

void FileBrowserViewModel::reportFailure(const char* prefix, const std::exception_ptr& error)
{
    const QString description = describeError(error);
    // The same prefixed line goes to the injected printer and to the UI log, while errorMessage
    // gets the bare description without the prefix.
    m_dependencies.printLine(QString::fromLatin1(prefix) + description);
    qCWarning(DiagnosticsLogger::shared().ui).noquote() << QString::fromLatin1(prefix) + description;
    setErrorMessage(description);
}

void FileBrowserViewModel::reportAbandonedFailure(const QString& path, const std::exception_ptr& error)
{
    qCDebug(DiagnosticsLogger::shared().ui).noquote()
        << "A listing overtaken by a later one failed:" << path << describeError(error);
}

// ---- Listings ----

quint64 FileBrowserViewModel::beginListing(const std::optional<QString>& path, bool relistsShownFolder)
{
    // A listing owed after one that this one overtakes is overtaken too.
    if (m_owedListing)
        std::exchange(m_owedListing, std::nullopt)->done->finish();
    // The one under way is not wanted any more: its wait for the device ends, and it sends nothing.
    m_listingStop.request_stop();
    // A fresh stop source is needed because a requested one stays requested; reusing it would stop
    // the new listing at once.
    m_listingStop = std::stop_source();
    m_listingRelistsShownFolder = relistsShownFolder;
    m_listingUnderWay = true;
    m_listingPath = path;
    // A promise is created only when none is open. Overlapping listings therefore share one
    // promise, which finishes when the last of them ends.
    if (!m_listingsEnded) {
        m_listingsEnded = std::make_shared<QPromise<void>>();
        m_listingsEnded->start();
    }
    // m_latestListing starts at 0, so the first listing is numbered 1. isLatestListing compares a
    // returning listing against this counter.
    return ++m_latestListing;
}

void FileBrowserViewModel::endListing()
{
    if (m_owedListing && m_listingPath) {
        const OwedListing owed = *std::exchange(m_owedListing, std::nullopt);
        // In place only where the entries can show; after a failure the folder is listed as on opening
        // it. Still under way meanwhile: the owed listing takes over from this one.
        const bool inPlace = owed.inPlace && !m_errorMessage && !m_entriesWithheld;
        if (inPlace)
            setIsLoading(false);
        else
            enterLoading(*m_listingPath);
        // It counts as relisting the shown folder when it runs in place or when the listing it
        // follows already did. It returns without clearing m_listingUnderWay because the owed
        // listing takes over.
        QFuture<void> listing = startListing(
            *m_listingPath, owed.recordHistory, inPlace, inPlace || m_listingRelistsShownFolder);
        listing.then(QtFuture::Launch::Sync, [done = owed.done] { done->finish(); });
        return;
    }
    m_listingUnderWay = false;
    m_listingRelistsShownFolder = false;
    setIsLoading(false);
    if (m_listingsEnded)
        std::exchange(m_listingsEnded, nullptr)->finish();
}

bool FileBrowserViewModel::listsShownFolderAgain() const
{
    // All three must hold. A listing of another folder, or one that began while no entries showed,
    // does not count.
    return m_listingUnderWay && m_listingRelistsShownFolder && m_listingPath == m_currentPath;
}

QFuture<void> FileBrowserViewModel::listingsEnded() const
{
    return m_listingsEnded ? m_listingsEnded->future() : QtFuture::makeReadyFuture();
}

// ---- State changes ----

void FileBrowserViewModel::setCurrentPath(const QString& path)
{
    // Like the other guarded setters below, this compares first so that nothing is emitted for an
    // unchanged value.
    if (m_currentPath == path)
        return;
    m_currentPath = path;
    emit currentPathChanged();
}

void FileBrowserViewModel::setRootPath(const QString& path)
{
    if (m_rootPath == path)
        return;
    m_rootPath = path;
    emit rootPathChanged();
}

void FileBrowserViewModel::setItems(QList<FileItem> items)
{
    // A listing replaces the entries even when they look the same: their sort keys start afresh.
    m_arranger.setItems(std::move(items));
    // itemsChanged goes out before the filtered cache is dropped and filteredItemsChanged follows.
    emit itemsChanged();
    invalidateFilteredItems();
}

void FileBrowserViewModel::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    // The selection is dropped before isLoadingChanged, so observers of that signal already see
    // the emptied selection.
    dropSelectionUnlessEntriesShown();
    emit isLoadingChanged();
}

void FileBrowserViewModel::setErrorMessage(const std::optional<QString>& errorMessage)
{
    if (m_errorMessage == errorMessage)
        return;
    m_errorMessage = errorMessage;
    // The same order as in setIsLoading applies: the selection goes before errorMessageChanged.
    dropSelectionUnlessEntriesShown();
    emit errorMessageChanged();
}

bool FileBrowserViewModel::showsEntries() const
{
    return !m_isLoading && !m_errorMessage && !m_entriesWithheld;
}

void FileBrowserViewModel::setEntriesWithheld(bool withheld)
{
    // There is no equality guard and no signal of its own; the only visible effect is the
    // selection being dropped when the entries stop showing.
    m_entriesWithheld = withheld;
    dropSelectionUnlessEntriesShown();
}

void FileBrowserViewModel::dropSelectionUnlessEntriesShown()
{
    // This goes through setSelection so that selectedItemsChanged and lastSelectedItemIDChanged
    // still fire.
    if (!showsEntries())
        setSelection({});
}

void FileBrowserViewModel::setOperationFailures(const QStringList& failures)
{
    if (m_operationFailures == failures)
        return;
    m_operationFailures = failures;
    emit operationFailuresChanged();
}

void FileBrowserViewModel::dismissOperationFailures()
{
    setOperationFailures({});
}

void FileBrowserViewModel::setSelectedItems(const QSet<QString>& selectedItems)
{
    // Only the selected set is replaced; the anchor stays, so a later Shift range still starts
    // from it.
    setSelection({ selectedItems, m_selection.anchor });
}

void FileBrowserViewModel::setSelection(FileSelection selection)
{
    // Both comparisons are made before the move, because m_selection is overwritten by it.
    const bool selectedChanged = selection.selected != m_selection.selected;
    const bool anchorChanged = selection.anchor != m_selection.anchor;
    m_selection = std::move(selection);
    if (selectedChanged)
        emit selectedItemsChanged();
    if (anchorChanged)
        emit lastSelectedItemIDChanged();
}

void FileBrowserViewModel::setViewMode(ViewMode viewMode)
{
    if (m_viewMode == viewMode)
        return;
    m_viewMode = viewMode;
    emit viewModeChanged();
}

void FileBrowserViewModel::setSearchText(const QString& searchText)
{
    if (m_searchText == searchText)
        return;
    m_searchText = searchText;
    emit searchTextChanged();
    invalidateFilteredItems();
}

void FileBrowserViewModel::setSortOrder(const FileSortOrder& sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged();
    invalidateFilteredItems();
}

void FileBrowserViewModel::setHistory(const NavigationHistory& history)
{
    if (m_history == history)
        return;
    m_history = history;
    emit historyChanged();
}

void FileBrowserViewModel::invalidateFilteredItems()
{
    // The cached list is dropped so that it is made anew from the current entries, filter and sort
    // order.
    m_filteredItems.reset();
    emit filteredItemsChanged();
}
