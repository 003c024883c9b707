#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Platform/QueuedContinuation.h"
#include "ViewModels/Browser/DeviceItemEditor.h"
#include "ViewModels/Browser/FileListArranger.h"
#include "ViewModels/Browser/FileSelection.h"
#include "ViewModels/Browser/FileSortComparator.h"
#include "ViewModels/Browser/NavigationHistory.h"
#include "ViewModels/Browser/PathComponent.h"
#include "ViewModels/Browser/TypeaheadSearch.h"
#include "ViewModels/Browser/ViewMode.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AFCClient;
class AppNotifications;
class DeviceFileService;

// Everything one file-browser pane shows and works on: the folder on screen and its entries, the crumb
// trail, loading and error, the selection and its anchor, list or grid, the filter text, the sort order,
// the history, the pane's device and, for an iOS app container, the AFC client through which every
// listing, transfer, preview and drag of the pane runs (lent to them as a shared reference).
//
// A pane is an Android pane when its device is an Android phone, else an iOS pane (also without a
// device); that one test selects how it connects, lists, builds crumbs and goes up.
//
// Lives and changes on the GUI thread only. Operations that need the device return at once with a
// future that finishes once their result is applied, which happens on a later turn of the GUI thread's
// event loop, never inside the call (the future is cancelled when the view model is gone by then). They
// never throw: a failure becomes errorMessage (the error's description) and one line on standard output.
// Their device work runs on the pool for long work (longRunningPool()): a listing or a change waits for
// a transfer to the same device to end (its turn on an Android phone, the AFC client's queue), possibly
// for minutes, and must not keep the short tasks of the global pool (device scans) from running.
// Nothing is locked, and only the latest listing counts: every connect and navigation that lists another
// folder starts a new one, and a listing that a later one has overtaken is dropped when it returns, its
// failure unshown, so a slow folder never shows over the one opened after it. On an Android phone the
// overtaken listing also stops waiting for the phone at once and sends it nothing; when the pane goes,
// so do its listing and its changes still waiting for the phone (they end unapplied). isLoading
// stays true until the latest listing has ended. A folder is listed once at a time: asked to list the
// folder of the listing under way again, the pane lists it once more after that listing, however often
// it was asked meanwhile (the folder may have changed after the running listing read it).
//
// Members of each concern live in files of their own: FileBrowserViewModel.cpp (state),
// ...Connection.cpp (connect, Android listing, crumbs), ...Navigation.cpp (folders and history),
// ...Selection.cpp (filter, sort, selection, type-ahead), ...Lookups.cpp (the selected entries as
// shown), ...FileOperations.cpp (new folder, delete, rename, move) and ...Preview.cpp (preview
// copies).
class FileBrowserViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QString rootPath READ rootPath NOTIFY rootPathChanged)
    Q_PROPERTY(QList<FileItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QList<PathComponent> breadcrumbs READ breadcrumbs NOTIFY breadcrumbsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QStringList operationFailures READ operationFailures NOTIFY operationFailuresChanged)
    Q_PROPERTY(
        QSet<QString> selectedItems READ selectedItems WRITE setSelectedItems NOTIFY selectedItemsChanged)
    Q_PROPERTY(
        std::optional<QString> lastSelectedItemID READ lastSelectedItemID NOTIFY lastSelectedItemIDChanged)
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(FileSortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(int historyIndex READ historyIndex NOTIFY historyChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged)
    Q_PROPERTY(QList<FileItem> filteredItems READ filteredItems NOTIFY filteredItemsChanged)

public:
    // Opens the documents of an app: a lockdown session for the device and an AFC client for the app on
    // it. Runs on a background thread and blocks there; throws what the session or the client throws.
    // The session is let go when it returns; only the client lives on.
    using ContainerOpener
        = std::function<std::shared_ptr<AFCClient>(const QString& udid, const QString& bundleId)>;
    // Where the failure lines go; standard output when not given.
    using LinePrinter = std::function<void(const QString& line)>;

    struct Dependencies {
        // Lists, and later changes, an Android phone's folders; DeviceFileService::shared() when absent.
        // Must outlive every operation started through the view model.
        DeviceFileService* androidFiles = nullptr;
        ContainerOpener openContainer;
        TypeaheadSearch::Clock typeaheadClock;
        LinePrinter printLine;
        // The notices to follow (navigate-to-path requests); none when absent.
        AppNotifications* notifications = nullptr;
        // The private per-user folder in which preview copies are made;
        // PrivateFolder::perUserTemporaryRoot() when empty.
        QString privateRoot;
    };

    static constexpr const char* connectErrorPrefix = "FileBrowserViewModel connect iOS error: ";
    static constexpr const char* androidListingErrorPrefix
        = "FileBrowserViewModel Android listDirectory error: ";
    static constexpr const char* navigationErrorPrefix = "FileBrowserViewModel navigateTo error: ";
    // The first crumb of a pane that has not connected yet.
    static constexpr const char* initialCrumbName = "Root";
    static constexpr const char* defaultAppName = "Documents";
    static constexpr const char* androidRootPath = "/sdcard";
    // The folder, inside the private per-user folder, that holds the preview copies of iOS entries.
    static constexpr const char* previewCacheFolderName = "VelmoraCache";
    static constexpr const char* previewFailurePrefix = "Failed to cache file for preview: ";

    // The shared Android file service, lockdown sessions and AFC clients of the attached devices, and
    // the application's notices.
    explicit FileBrowserViewModel(QObject* parent = nullptr);
    explicit FileBrowserViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~FileBrowserViewModel() override;

    // ---- State ----
    const QString& currentPath() const { return m_currentPath; }
    const QString& rootPath() const { return m_rootPath; }
    // In the order the listing gave them.
    const QList<FileItem>& items() const { return m_arranger.items(); }
    const QList<PathComponent>& breadcrumbs() const { return m_breadcrumbs; }
    bool isLoading() const { return m_isLoading; }
    // Why the folder on screen could not be listed (or the pane could not connect); the listing gives
    // way to it.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // What the last change of entries (a new folder, a delete, a rename, a move) could not do: one line
    // per failed entry, empty when all went through. Shown over the listing, which stays; emptied when
    // the next change starts, when another folder is opened, and when the user has read them.
    const QStringList& operationFailures() const { return m_operationFailures; }
    void dismissOperationFailures();
    // May hold entries that the filter hides; emptied whenever the pane stops showing its entries.
    const QSet<QString>& selectedItems() const { return m_selection.selected; }
    void setSelectedItems(const QSet<QString>& selectedItems);
    const std::optional<QString>& lastSelectedItemID() const { return m_selection.anchor; }
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode viewMode);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& searchText);
    const FileSortOrder& sortOrder() const { return m_sortOrder; }
    void setSortOrder(const FileSortOrder& sortOrder);
    const QStringList& history() const { return m_history.entries(); }
    int historyIndex() const { return m_history.index(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    const std::optional<DeviceInfo>& activeDevice() const { return m_activeDevice; }
    const std::shared_ptr<AFCClient>& afcClient() const { return m_afcClient; }
    const QString& appName() const { return m_appName; }
    bool isAndroidPane() const;
    const QString& typeaheadBuffer() const { return m_typeahead.buffer(); }
    std::optional<std::chrono::steady_clock::time_point> lastTypeaheadTime() const
    {
        return m_typeahead.lastKeystrokeTime();
    }
    // Run after the pane's deletions; set by the browser view.
    void setOnItemDeleted(std::function<void()> onItemDeleted) { m_onItemDeleted = std::move(onItemDeleted); }

    // ---- Connecting ----

    // Opens an app's container on an iOS device and lists targetPath there (the client's root when
    // absent or empty). device absent: a placeholder record for udid. Once the container is open the
    // pane is at that folder with a history of it alone, also when the folder could not be listed (no
    // entries, the error set); when the container cannot be opened the pane keeps its folder, crumbs
    // and history, with no entries and the error set.
    QFuture<void> connect(const QString& udid, const QString& bundleId, const std::optional<QString>& appName,
        const std::optional<DeviceInfo>& device, const std::optional<QString>& targetPath);
    // Opens an Android phone at initialPath (an absolute path, "/sdcard" unless chosen otherwise). The
    // folder is entered and recorded before it is listed, so a failed listing leaves the pane there with
    // no entries and the error set.
    QFuture<void> connectAndroid(const DeviceInfo& device, const QString& initialPath);
    // Replaces the entries with the Android listing of path, or empties them and sets the error; changes
    // nothing else. Dropped when a later listing starts before it returns.
    QFuture<void> loadAndroidDirectory(const QString& path);

    // ---- Navigating ----

    // Opens a folder: lists it and enters it (current path and crumbs), recording it in the history when
    // recordHistory is true (opening a folder) and not for refreshes, back and forward. A folder is
    // entered and recorded whether its listing succeeds or fails; a failed listing leaves no entries
    // behind the error. Opening another folder than the one on screen empties the filter text and asks
    // the views to let go of the keyboard focus. An iOS pane without an AFC client lists nothing.
    QFuture<void> navigateTo(const QString& path, bool recordHistory);
    // Lists again the folder the pane shows or, while it opens another one (or goes back to one), that
    // folder once more after its listing, never the one it is leaving: the loading page shows, and no
    // history entry is made.
    QFuture<void> relist();
    // Lists the folder on screen again for a change made elsewhere (a finished transfer) while its
    // entries stay shown: no loading page; the selection, the filter and the failures stay (selected
    // entries gone from the new listing are let go). Where the pane shows no entries (a failure, the
    // guide) it lists as navigateTo does; while it lists a folder, that folder once more after it.
    QFuture<void> relistInPlace();
    // Move one history entry back or forward at once and open that folder without recording it; at
    // either end nothing happens.
    void goBack();
    void goForward();
    // Opens the parent folder within the pane's root, recording it (see ParentFolder::upTarget); at the
    // root nothing happens.
    QFuture<void> navigateUp();

    // ---- Showing and selecting ----
    //
    // Only entries that the pane shows are selected or acted on. When it comes to show something else
    // (loading, the error, the guide of a locked phone) the selection is dropped; while it does, clicks,
    // the arrows and type-ahead select nothing, and the lookups of the selected entries below find none.
    // Entries that the filter hides stay selected, but none of the lookups finds them either.

    // Whether the pane shows its entries: it is not loading, no error shows, and they are not withheld.
    bool showsEntries() const;
    // Whether the pane lists again the folder on screen, whose entries it showed when that listing began
    // (also behind the loading page): what is dropped on it, and the answers to the questions asked in
    // it, still belong to that folder.
    bool listsShownFolderAgain() const;
    // Finishes once no listing is under way (at once when none is).
    QFuture<void> listingsEnded() const;
    // Runs action at once, inside the call; while the pane lists again the folder on screen, once that
    // listing has ended instead, so that an answer to a question asked in the folder acts on the entries
    // as they show again. The future is action's, and is cancelled when the view model goes first.
    template <typename T> QFuture<T> onceShownFolderListed(std::function<QFuture<T>()> action);
    // The pane shows something else in place of its entries for a reason that is not the view model's
    // (the guide of a phone that is locked); withholding them drops the selection.
    void setEntriesWithheld(bool withheld);

    // The listing as the list and the grid show it: the entries whose names hold the trimmed filter text
    // (ignoring case), folders first, then by the sort order, then by name; made anew when the entries,
    // the filter or the sort order change.
    const QList<FileItem>& filteredItems() const;
    // The one selected entry as shown: absent unless the pane shows exactly one of the selected entries
    // (others the filter hides do not count).
    std::optional<FileItem> selectedSingleItem() const;
    // That entry when it is a file.
    std::optional<FileItem> selectedSingleFileItem() const;
    // The shown entries whose identities are in ids, in the order shown.
    QList<FileItem> shownItems(const QSet<QString>& ids) const;
    // The selected entries among those shown, in the order shown: what the commands act on.
    QList<FileItem> shownSelection() const { return shownItems(selectedItems()); }
    // Of the entries a question was asked about (held as they were shown then), those the pane still
    // shows, as it lists them now: an entry of the same path and kind (file or folder), so in the same
    // folder, whatever handle the device gives it by now. None once the pane has opened another folder,
    // listed this one again without them, or shows no entries.
    QList<FileItem> stillShown(const QList<FileItem>& held) const;
    // The held entries that the pane does not show any more (see stillShown), in their order.
    QList<FileItem> noLongerShown(const QList<FileItem>& held) const;
    // A click on a shown entry, with Shift (range from the anchor) and Ctrl (add or remove).
    void selectItem(const FileItem& item, Qt::KeyboardModifiers modifiers);
    // A click in a view that keeps an anchor of its own for Shift ranges (the grid's, which lives as
    // long as the grid): the same rules around viewAnchor. A click that makes the entry the anchor (a
    // plain click, a Ctrl-click that adds it) makes it viewAnchor and lastSelectedItemID; a Shift range
    // or a Ctrl-click that removes the entry changes neither.
    void selectItem(
        const FileItem& item, Qt::KeyboardModifiers modifiers, std::optional<QString>& viewAnchor);
    // The down and up arrow keys.
    void selectNextItem();
    void selectPreviousItem();
    // A letter typed while the pane has the focus: jumps to the entry whose name begins with the letters
    // typed in quick succession.
    void handleTypeahead(const QString& character);

    // ---- Changing entries ----
    //
    // Each works through the Android file service on an Android pane, else through the AFC client, and
    // does nothing on a pane without either. None throws or asks the user anything; the device work runs
    // in the background, one entry after another, and the returned future finishes once the result is
    // applied and, where the operation lists the folder again, that listing has ended. Failures become
    // operationFailures, never errorMessage: the listing stays on screen, and the failures of a delete or
    // a move are set after the listing that ends them, one line per failed entry. Nothing is printed. New
    // and changed names are trimmed of white space and line breaks, and checked (newNameProblem) before
    // anything is sent. A new folder is made only inside a folder that still exists.

    // Why the trimmed name cannot be given to a new entry of the folder on screen, or to `renamed`: not
    // one plain path component, or the name of another listed entry. Absent for a usable name and for
    // the renamed entry's own name (a rename that changes nothing).
    std::optional<QString> newNameProblem(
        const QString& name, const std::optional<FileItem>& renamed = std::nullopt) const;
    // Makes a folder in the folder on screen and lists it again; a failure gives the error's text alone,
    // over the folder listed again.
    QFuture<void> createFolder(const QString& name);
    // The same for the new-folder dialog's answer, with the folder on screen when it was opened: once a
    // listing of that folder under way has ended. When the pane has left that folder, or is opening
    // another, nothing is made and the failures say so.
    QFuture<void> createFolderIn(const QString& folder, const QString& name);
    // Deletes the shown entries (filteredItems) whose identities are given, never those the filter
    // hides; lists the folder again, then runs onItemDeleted. Gives the entries that were deleted.
    QFuture<QList<FileItem>> deleteItems(const QSet<QString>& identities);
    // The same for the entries a confirmation was asked about, once a listing of their folder under way
    // has ended: those the pane still shows (stillShown). Each of the others gives the failure "Failed to
    // delete <name>: " and why; when the pane shows none of them, nothing else happens (no listing either).
    QFuture<QList<FileItem>> deleteHeldItems(const QList<FileItem>& held);
    // Renames the entry inside its own folder and lists it again. A name equal to the entry's changes
    // nothing; a failure gives "Failed to rename <name>: <why>", over the folder listed again.
    QFuture<void> renameItem(const FileItem& item, const QString& newName);
    // The same for the entry the rename dialog was opened for, once a listing of its folder under way has
    // ended; when the pane does not show it any more, nothing is renamed and the failure says so.
    QFuture<void> renameHeldItem(const FileItem& held, const QString& newName);
    // Why an answer did not act on an entry: the pane no longer shows it. In the interface language.
    static QString noLongerShownText();
    // Moves the selected shown entries into a folder entry (a drop onto a folder row or tile). Nothing
    // happens for a file, or when the folder is among the moved entries.
    QFuture<void> moveSelectedItems(const FileItem& destination);
    // Moves the selected shown entries into the folder at path (a drop onto a crumb). Nothing happens
    // for the folder on screen.
    QFuture<void> moveSelectedItemsToPath(const QString& path);
    // The same for the shown entries with those identities (the entries a drag carries).
    QFuture<void> moveItemsToPath(const QSet<QString>& identities, const QString& path);
    // Whether moving those entries (or the selection) to path would move anything: a crumb takes the
    // browser's own drag only then, and refuses it otherwise.
    bool canMoveItemsToPath(const QSet<QString>& identities, const QString& path) const;
    bool canMoveSelectedItemsToPath(const QString& path) const;
    // Whether this pane can move entries into other folders at all: an iOS pane with its AFC client, and
    // an Android pane (the Android file service moves too).
    bool canMoveToFolderPaths() const;

    // ---- Previewing ----

    // A local copy of a device entry for the preview window: its path, or none when no copy could be
    // made (a failure prints previewFailurePrefix and the error's text; errorMessage is not touched). An
    // iOS entry is downloaded afresh every time, through the pane's AFC client, into a folder of its own
    // in "VelmoraCache" (made with mode 0700), named after the device, the app container and the path,
    // where the copy keeps the entry's name; a folder entry, or a pane without a client, gives none. An
    // Android entry is the Android file service's staged copy (DeviceFileService::stageItem()), until it
    // is whole; no thread waits for it meanwhile. The copy is made on a background thread; the future
    // finishes on a later turn of the GUI thread's event loop, and is cancelled when the view model is
    // gone by then. A request of `abandoned` (the user moved on to another entry, or closed the preview)
    // stops the copy, as the view model's going does: an Android copy only where no other caller still
    // wants it, also while it waits for the phone; a copy so stopped gives none and prints nothing. The
    // view model, when it goes, waits until its iOS copies have let go of the device.
    QFuture<std::optional<QString>> cacheFileForPreview(
        const FileItem& item, const std::stop_token& abandoned = {});

signals:
    void currentPathChanged();
    void rootPathChanged();
    void itemsChanged();
    void breadcrumbsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void operationFailuresChanged();
    void selectedItemsChanged();
    void lastSelectedItemIDChanged();
    void viewModeChanged();
    void searchTextChanged();
    void sortOrderChanged();
    // history, historyIndex and canGoForward.
    void historyChanged();
    // After the entries, the filter text or the sort order changed.
    void filteredItemsChanged();
    // The pane opened another folder: no view should keep the keyboard focus (a focused filter field
    // gives it up). Sent on the next turn of the event loop.
    void keyboardFocusReleaseRequested();

private:
    // What an iOS connect's background work hands back.
    struct OpenedContainer {
        std::shared_ptr<AFCClient> client;
        QList<FileItem> items;
        QString startPath;
        // Why startPath could not be listed; the container itself is open.
        std::exception_ptr listingFailure;
    };

    // ---- Listings (at most one counts) ----
    // Starts a listing of path (none for an iOS connect, whose folder is not known yet) that overtakes
    // every earlier one, and the listing owed after one it overtakes; returns its number.
    // relistsShownFolder: it lists again the folder on screen, whose entries showed when it was asked for.
    quint64 beginListing(const std::optional<QString>& path, bool relistsShownFolder);
    bool isLatestListing(quint64 listing) const { return listing == m_latestListing; }
    // The latest listing has ended: the listing owed after it starts, else nothing is loading any more.
    void endListing();
    // Lists path, as navigateTo does or, inPlace, with the entries shown meanwhile; only once more when
    // a listing of path is under way.
    QFuture<void> listFolder(const QString& path, bool recordHistory, bool inPlace);
    QFuture<void> startListing(
        const QString& path, bool recordHistory, bool inPlace, bool relistsShownFolder);
    // What navigateTo changes before it lists: loading, no error, no selection; for another folder also
    // no filter text, no failures and no keyboard focus.
    void enterLoading(const QString& path);
    // After a listing in place: the selected entries that it no longer holds are let go.
    void keepSelectionOfListedEntries();

    DeviceFileService& androidFiles();
    // What changes this pane's entries on its device, as it is now.
    DeviceItemEditor itemEditor();
    // The entries of the selection that a move into destinationPath takes: on an iOS pane not the
    // folder itself nor a folder that holds it.
    QList<FileItem> movableEntries(const QList<FileItem>& entries, const QString& destinationPath) const;
    QFuture<void> moveEntries(const QList<FileItem>& entries, const QString& destinationPath);
    // notShown: the failures of held entries that were not shown any more, said before the others.
    QFuture<QList<FileItem>> deleteEntries(const QList<FileItem>& entries, const QStringList& notShown = {});
    // Once change has run, the folder on screen is listed again; a failure becomes the operation's
    // failure, failurePrefix followed by the error's description, shown over that listing.
    QFuture<void> relistAfter(const QFuture<void>& change, const QString& failurePrefix);
    // relist(): the folder on screen, or the one the pane is opening; then the failures, when there are
    // any, become the operation's failures.
    QFuture<void> relistShowing(const QStringList& failures);
    QFuture<QList<FileItem>> listAndroidInBackground(const QString& path);
    // Applies an Android listing (entries, or the error and no entries) unless a later one overtook it;
    // returns whether it was applied.
    bool applyAndroidListing(quint64 listing, const QFuture<QList<FileItem>>& result, const QString& path);
    void applyOpenedContainer(const OpenedContainer& opened);
    void applyNavigation(const QString& path, bool recordHistory);
    void reportFailure(const char* prefix, const std::exception_ptr& error);
    void reportAbandonedFailure(const QString& path, const std::exception_ptr& error);
    QFuture<std::optional<QString>> deliverPreviewCopy(const QFuture<QString>& copying);
    // Waits until the iOS preview copies still under way, stopped, have let go of the device.
    void waitForPreviewCopies();
    // Cancels the futures of the preview copies not delivered yet.
    void dropPreviewDeliveries();
    void followNotices(AppNotifications& notifications);
    void openRequestedPath(const QVariant& object);

    // ---- State changes, each telling its observers when something changed ----
    void setCurrentPath(const QString& path);
    void setRootPath(const QString& path);
    void setItems(QList<FileItem> items);
    void setIsLoading(bool isLoading);
    void setErrorMessage(const std::optional<QString>& errorMessage);
    void setOperationFailures(const QStringList& failures);
    void setSelection(FileSelection selection);
    void setHistory(const NavigationHistory& history);
    void updateBreadcrumbs(const QString& path);
    void invalidateFilteredItems();
    // The entries that selection and lookups walk: those shown, none while the pane shows no entries.
    const QList<FileItem>& selectableItems() const;
    // Nothing stays selected while the pane shows no entries.
    void dropSelectionUnlessEntriesShown();

    Dependencies m_dependencies;

    QString m_currentPath = QStringLiteral("/");
    QString m_rootPath = QStringLiteral("/");
    FileListArranger m_arranger;
    QList<PathComponent> m_breadcrumbs;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    QStringList m_operationFailures;
    FileSelection m_selection;
    ViewMode m_viewMode = ViewMode::list;
    QString m_searchText;
    FileSortOrder m_sortOrder { FileSortComparator { FileSortField::name, Qt::AscendingOrder } };
    NavigationHistory m_history;
    std::optional<DeviceInfo> m_activeDevice;
    std::shared_ptr<AFCClient> m_afcClient;
    QString m_appName = QString::fromLatin1(defaultAppName);
    TypeaheadSearch m_typeahead;
    std::function<void()> m_onItemDeleted;
    bool m_entriesWithheld = false;

    quint64 m_latestListing = 0;
    bool m_listingUnderWay = false;
    // The folder of the latest listing under way; none for an iOS connect.
    std::optional<QString> m_listingPath;
    // That listing lists again the folder on screen, whose entries showed when it began.
    bool m_listingRelistsShownFolder = false;
    // Asked for while a listing of the same folder was under way: one more listing once it has ended.
    struct OwedListing {
        bool recordHistory = false;
        bool inPlace = true;
        std::shared_ptr<QPromise<void>> done;
    };
    std::optional<OwedListing> m_owedListing;
    // Finished once no listing is under way.
    std::shared_ptr<QPromise<void>> m_listingsEnded;
    mutable std::optional<QList<FileItem>> m_filteredItems;
    // Requested when the view model goes: its preview copies, and its changes and listing still waiting
    // for the device, end.
    std::stop_source m_paneGone;
    // The latest listing's, requested once a later one overtakes it.
    std::stop_source m_listingStop;
    // The iOS preview copies under way, which the view model waits for when it goes.
    QList<QFuture<QString>> m_previewCopies;
    // The promises of the preview copies not delivered yet.
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> m_previewDeliveries;
};

template <typename T>
QFuture<T> FileBrowserViewModel::onceShownFolderListed(std::function<QFuture<T>()> action)
{
    if (!listsShownFolderAgain())
        return action();
    auto next = std::make_shared<QPromise<QFuture<T>>>();
    next->start();
    // Looked at again once the listing has ended: another one of the folder may be under way by then.
    continueOnThreadOf(this, listingsEnded(), [this, next, action = std::move(action)](const QFuture<void>&) {
        next->addResult(onceShownFolderListed<T>(action));
        next->finish();
    });
    return next->future().unwrap();
}
