/*
 * Builds the browser pane: a toolbar, then a vertical splitter whose upper part holds the path
 * bar, an optional sync banner, a failure area and a stack of content pages, and whose lower part
 * is the transfers panel. A FileBrowserController holds the view model, and its contentState picks
 * the page the stack shows. Changes of entries, selection and state refill the list model, redraw
 * the page and enable or disable the commands. Dialogs, Quick Look, shortcut actions and the key
 * monitor are wired up once at construction. A show or hide that is not the window system's
 * attaches or detaches Quick Look and the key monitor and tells the controller, and the first such
 * show opens the connection.
 */
#include "FileBrowserView.h"

#include "Services/AppNotifications.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/BrowserDialogActions.h"
#include "ViewModels/Browser/BrowserKeyboardController.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/BrowserDialogs.h"
#include "Views/Browser/BrowserEmptyStates.h"
#include "Views/Browser/BrowserKeyMonitor.h"
#include "Views/Browser/BrowserShortcutActions.h"
#include "Views/Browser/EntryDropHandler.h"
#include "Views/Browser/FileGridView.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Browser/OperationFailureArea.h"
#include "Views/Components/FilePanels.h"
#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"
#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Sync/SyncBannerArea.h"
#include "Views/Transfers/TransferProgressView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using ContentState = FileBrowserController::ContentState;

namespace {

// Fills in the application's shared notifications only when the caller gave none; a notifications
// object the caller passed is kept as it is.
FileBrowserViewModel::Dependencies withApplicationNotices(FileBrowserViewModel::Dependencies browsing)
{
    if (!browsing.notifications)
        browsing.notifications = &AppNotifications::shared();
    return browsing;
}

// Adds a toolbar command whose help text serves as both its text and its tooltip, and names it so
// tests and lookups can find it by objectName.
QAction* addCommand(QToolBar& toolBar, const char* objectName, const QString& symbol, const QString& help)
{
    QAction* action = toolBar.addAction(Icons::icon(symbol), help);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setToolTip(help);
    return action;
}

// The first row whose cell shows near the top left of a list or grid; -1 when none does.
int topVisibleRow(const QAbstractItemView& view)
{
    // Within the first tile of a grid row and the name cell of a list row.
    constexpr int x = 30;
    // The viewport is probed down a single column at x = 30, every 4 pixels. For a viewport 300
    // pixels high that is y = 0, 4, …, 296, at most 75 lookups, and the first valid index found
    // wins.
    constexpr int step = 4;
    for (int y = 0; y < view.viewport()->height(); y += step) {
        const QModelIndex index = view.indexAt(QPoint(x, y));
        if (index.isValid())
            return index.row();
    }
    // Reached when no probe lands on a cell, as in an empty view.
    return -1;
}

} // namespace

// Order in the body matters: the content, and with it m_table, m_grid and the state pages, is
// built before the connections and the calls that show pages. createDialogs runs before
// createKeyboardHandling, whose dialog check reads m_dialogs.
FileBrowserView::FileBrowserView(FileBrowserController::Inputs inputs,
    FileBrowserController::Environment environment, TransferViewModel& transfers, FilePanels& panels,
    FileBrowserViewModel::Dependencies browsing, QWidget* parent)
    : QWidget(parent)
    , m_controller(new FileBrowserController(
          std::move(inputs), environment, transfers, withApplicationNotices(std::move(browsing)), this))
    , m_quickLook(
          new BrowserQuickLook(m_controller->viewModel(), QuickLookPreviewManager::shared(), {}, this))
    , m_panels(panels)
    , m_listModel(new FileListModel(this))
{
    setObjectName(QStringLiteral("fileBrowserView"));

    // The splitter's upper part. Only the content stack is added with stretch 1, so it takes
    // whatever height the bars leave.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("browserMain"));
    m_topLayout = new QVBoxLayout(top);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(0);
    m_topLayout->addWidget(createPathBar(environment.favoritesManager, transfers));
    // The sync banner is added only when a sync manager is given. It is keyed by the device's udid
    // and, for a pane showing one app, that app's bundle identifier.
    if (environment.syncManager) {
        const std::optional<AppInfo>& app = m_controller->app();
        m_topLayout->addWidget(new SyncBannerArea(*environment.syncManager, m_controller->device().udid,
            app ? std::optional(app->bundleIdentifier) : std::nullopt));
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_topLayout->addWidget(divider);
    // What a change of entries could not do is said above the listing, which stays.
    m_topLayout->addWidget(new OperationFailureArea(m_controller->viewModel(), top));
    m_topLayout->addWidget(createContent(), 1);

    // The transfers panel forms the splitter's lower part. Stretch factor 1 on the upper part
    // sends extra height to the listing, and non-collapsible children keep either part from being
    // dragged down to nothing.
    m_transfersPanel = new TransferProgressView(transfers);
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("browserSplit"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(top);
    m_split->addWidget(m_transfersPanel);
    m_split->setStretchFactor(0, 1);

    // The toolbar sits above the splitter rather than in it, so dragging the divider never moves
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = createToolBar();
    layout->addWidget(m_toolBar);
    layout->addWidget(m_split, 1);

    // Connections to the same signal run in the order they are made, so on filteredItemsChanged
    // the list model is refilled before updateCommands runs.
    FileBrowserViewModel& model = m_controller->viewModel();
    connect(&model, &FileBrowserViewModel::filteredItemsChanged, this,
        [this] { m_listModel->setItems(m_controller->viewModel().filteredItems()); });
    // A change of content state or of the error message redraws the page. updateContent also keeps
    // the keyboard inside the content across the switch.
    connect(m_controller, &FileBrowserController::contentStateChanged, this, &FileBrowserView::updateContent);
    connect(&model, &FileBrowserViewModel::errorMessageChanged, this, &FileBrowserView::updateContent);
    connect(&model, &FileBrowserViewModel::selectedItemsChanged, this, &FileBrowserView::updateCommands);
    // The single selected entry is looked up among the entries shown, and none is while the content
    // shows anything but them.
    connect(&model, &FileBrowserViewModel::filteredItemsChanged, this, &FileBrowserView::updateCommands);
    connect(
        m_controller, &FileBrowserController::contentStateChanged, this, &FileBrowserView::updateCommands);
    connect(&model, &FileBrowserViewModel::keyboardFocusReleaseRequested, this,
        &FileBrowserView::releaseKeyboardFocus);
    connect(m_controller, &FileBrowserController::backToAppsRequested, this,
        &FileBrowserView::backToAppsRequested);
    connect(m_controller, &FileBrowserController::windowTitleChanged, this,
        [this] { emit titleChanged(m_controller->windowTitle()); });
    // The transfers panel follows the job list: it shows while any job exists and hides when the
    // list empties.
    connect(&transfers, &TransferViewModel::jobsChanged, this, &FileBrowserView::updateTransfersPanel);
    connect(m_controller, &FileBrowserController::staleFavoriteFound, this,
        &FileBrowserView::askAboutStaleFavorite);
    // Made before the keyboard handling, whose dialog check calls m_dialogs.
    createDialogs(environment.favoritesManager);
    connect(m_controller, &FileBrowserController::previewRequested, m_quickLook,
        &BrowserQuickLook::triggerQuickLook);
    connect(m_controller, &FileBrowserController::previewCloseRequested, m_quickLook,
        &BrowserQuickLook::closeQuickLook);
    createKeyboardHandling();

    // The connections above catch only later changes. The list, page, commands and panel are
    // therefore set once here from the current state.
    m_listModel->setItems(model.filteredItems());
    updateContent();
    updateCommands();
    updateTransfersPanel();
}

FileBrowserView::~FileBrowserView()
{
    // The monitor is a child, which goes after the keyboard controller it calls.
    m_keyMonitor->remove();
}

// Each command is bound to the controller, to Quick Look or to this view. The back-to-apps action
// and the separator after it are shown only when the controller offers going back.
QToolBar* FileBrowserView::createToolBar()
{
    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("browserToolBar"));
    toolBar->setIconSize(QSize(18, 18));

    m_backToApps = toolBar->addAction(Icons::icon(QStringLiteral("chevron.backward")), QString());
    m_backToApps->setObjectName(QStringLiteral("backToAppsAction"));
    L10n::follow(m_backToApps,
        [action = m_backToApps] { action->setText(L10n::text(QStringLiteral("browser.apps"))); });
    m_backToApps->setToolTip(QStringLiteral("Back to App List"));
    connect(m_backToApps, &QAction::triggered, this, &FileBrowserView::backToAppsRequested);
    // Only this button shows its text beside the icon; the other commands keep the toolbar's own
    // style, with their help as tooltip.
    if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(m_backToApps)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backToApps->setVisible(m_controller->showsBackToApps());
    // addSeparator returns the separator's action. It is hidden together with the back action, so
    // no lone divider leads the row.
    toolBar->addSeparator()->setVisible(m_controller->showsBackToApps());

    m_goUp = addCommand(
        *toolBar, "goUpAction", QStringLiteral("chevron.up"), QStringLiteral("Go up (Alt+Up / Ctrl+Up)"));
    connect(m_goUp, &QAction::triggered, m_controller, &FileBrowserController::handleNavigateUp);
    m_refresh = addCommand(
        *toolBar, "refreshAction", QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh (Ctrl+R)"));
    connect(m_refresh, &QAction::triggered, m_controller, [this] { m_controller->refreshCurrentFolder(); });
    m_quickLookAction = addCommand(
        *toolBar, "quickLookAction", QStringLiteral("eye"), QStringLiteral("Quick Look (Space)"));
    connect(
        m_quickLookAction, &QAction::triggered, m_quickLook, &BrowserQuickLook::performQuickLookForSelection);
    m_newFolder = addCommand(*toolBar, "newFolderAction", QStringLiteral("folder.badge.plus"),
        QStringLiteral("New Folder (Ctrl+N)"));
    connect(m_newFolder, &QAction::triggered, m_controller, &FileBrowserController::newFolderRequested);
    m_rename = addCommand(
        *toolBar, "renameAction", QStringLiteral("pencil"), QStringLiteral("Rename selected item"));
    connect(m_rename, &QAction::triggered, m_controller, &FileBrowserController::renameSelected);

    // The upload command offers Files and Folder through a menu. Each entry asks through the file
    // panels in uploadFiles or uploadFolder.
    auto* uploadMenu = new QMenu(toolBar);
    uploadMenu->setObjectName(QStringLiteral("uploadMenu"));
    QAction* files = uploadMenu->addAction(QString());
    files->setObjectName(QStringLiteral("uploadFilesAction"));
    connect(files, &QAction::triggered, this, &FileBrowserView::uploadFiles);
    QAction* folder = uploadMenu->addAction(QString());
    folder->setObjectName(QStringLiteral("uploadFolderAction"));
    connect(folder, &QAction::triggered, this, &FileBrowserView::uploadFolder);
    L10n::follow(uploadMenu, [files, folder] {
        files->setText(L10n::text(QStringLiteral("browser.uploadFiles")));
        folder->setText(L10n::text(QStringLiteral("browser.uploadFolder")));
    });
    m_upload = addCommand(*toolBar, "uploadAction", QStringLiteral("square.and.arrow.up"),
        QStringLiteral("Upload files or folder"));
    m_upload->setMenu(uploadMenu);
    if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(m_upload))) {
        // InstantPopup opens the menu on any press of the button, without a separate arrow part.
        button->setPopupMode(QToolButton::InstantPopup);
        // The pointer left the button for the menu, so the button saw no leave event and would keep
        // its raised frame until the pointer next passes over it: drop the frame once the menu is gone.
        connect(uploadMenu, &QMenu::aboutToHide, button, [button = QPointer<QToolButton>(button)] {
            // Queued, so it runs on a later turn of the event loop, after aboutToHide has
            // returned. The QPointer copy guards against the button going meanwhile.
            QMetaObject::invokeMethod(
                button,
                [button] {
                    if (!button)
                        return;
                    button->setDown(false);
                    // The hover state is cleared only when the pointer is really outside. A
                    // pointer that came back over the button keeps its hover frame.
                    if (!button->rect().contains(button->mapFromGlobal(QCursor::pos())))
                        button->setAttribute(Qt::WA_UnderMouse, false);
                    button->update();
                },
                Qt::QueuedConnection);
        });
    }

    m_download = addCommand(*toolBar, "downloadAction", QStringLiteral("square.and.arrow.down"),
        QStringLiteral("Download selected"));
    // Reads the selection when the command is clicked; downloadSelected then holds those entries
    // while the folder panel is open.
    connect(m_download, &QAction::triggered, this,
        [this] { downloadSelected(m_controller->viewModel().selectedItems()); });
    // The commands are clicked, not tabbed to: the keyboard belongs to the listing.
    for (QToolButton* button : toolBar->findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::NoFocus);
    return toolBar;
}

void FileBrowserView::setSyncMenu(QWidget* menu)
{
    // Appends the given widget after the download command; QToolBar reparents it into the toolbar.
    // The NoFocus loop in createToolBar has already run, so buttons added here keep their own
    // focus policy.
    m_toolBar->addWidget(menu);
}

void FileBrowserView::createDialogs(FavoritesManager* favorites)
{
    // The dialog actions are held by this view through a unique_ptr, and BrowserDialogs, a child
    // of this view, works through them. The controller's requests for a new folder, a rename and a
    // delete confirmation open the matching dialogs.
    const std::optional<AppInfo>& app = m_controller->app();
    m_dialogActions = std::make_unique<BrowserDialogActions>(m_controller->viewModel(), favorites,
        m_controller->device().udid, app ? std::optional(app->bundleIdentifier) : std::nullopt);
    m_dialogs = new BrowserDialogs(this, m_controller->viewModel(), *m_dialogActions, this);
    connect(
        m_controller, &FileBrowserController::newFolderRequested, m_dialogs, &BrowserDialogs::openNewFolder);
    connect(m_controller, &FileBrowserController::renameRequested, m_dialogs, &BrowserDialogs::openRename);
    connect(m_controller, &FileBrowserController::deleteConfirmationRequested, m_dialogs,
        &BrowserDialogs::askToDelete);
}

// The breadcrumb bar navigates through the view model directly. It offers going back to apps only
// when the toolbar does, and submitting its filter opens or previews the selection through the
// controller.
QWidget* FileBrowserView::createPathBar(FavoritesManager* favorites, TransferViewModel& transfers)
{
    FileBrowserViewModel& model = m_controller->viewModel();
    m_breadcrumbBar = new BreadcrumbBar(model, favorites, &transfers);
    m_breadcrumbBar->setLocation(m_controller->device(), m_controller->app());
    m_breadcrumbBar->setOnNavigate([model = &model](const QString& path) { model->navigateTo(path, true); });
    if (m_controller->showsBackToApps())
        m_breadcrumbBar->setOnBackToApps([this] { emit backToAppsRequested(); });
    m_breadcrumbBar->setOnSubmitFilter([controller = m_controller] { controller->openOrPreviewSelection(); });
    return m_breadcrumbBar;
}

// Each content state gets a page, recorded in m_statePages under the state's int value and added
// to the stack. The no-search-results page is not made here: showContentState builds it each time
// that state is shown.
QWidget* FileBrowserView::createContent()
{
    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("browserContent"));
    // Files dropped anywhere on the content go into the folder on screen; the listing takes its own.
    new EntryDropHandler(*m_content, *m_controller);
    m_table = new FileTableView(*m_controller, *m_listModel);
    connect(m_table, &FileTableView::downloadRequested, this, &FileBrowserView::downloadSelected);
    const auto add = [this](ContentState state, QWidget* page) {
        m_statePages.insert(int(state), page);
        m_content->addWidget(page);
    };
    add(ContentState::error, createErrorState());
    add(ContentState::loading, createLoadingState());
    m_grid = createGrid();
    add(ContentState::dataInaccessible,
        BrowserEmptyStates::dataInaccessibleState([this] { m_controller->refreshConnection(); }));
    add(ContentState::list, m_table);
    add(ContentState::grid, m_grid);
    add(ContentState::emptyFolder, BrowserEmptyStates::emptyFolderState());
    return m_content;
}

FileGridView* FileBrowserView::createGrid()
{
    FileBrowserController* controller = m_controller;
    FileGridView::Callbacks callbacks;
    callbacks.onOpenItem = [controller](const FileItem& item) { controller->openItem(item); };
    callbacks.onQuickLook = [controller](const FileItem& item) { emit controller->previewRequested(item); };
    callbacks.onRename = [controller](const FileItem& item) { emit controller->renameRequested(item); };
    callbacks.onDelete = [controller](const QSet<QString>& ids) { controller->requestDelete(ids); };
    callbacks.onDownload = [this](const QSet<QString>& ids) { downloadSelected(ids); };
    callbacks.isFavorite = [controller](const FileItem& item) { return controller->isFavorite(item); };
    callbacks.onToggleFavorite = [controller](const FileItem& item) { controller->toggleFavorite(item); };
    auto* grid = new FileGridView(m_controller->viewModel(), *m_listModel, std::move(callbacks));
    grid->attachDragAndDrop(*m_controller);
    return grid;
}

// A centred column between two stretches: the warning symbol, a bold title, the wrapped error
// message that showContentState fills in, and Retry, which calls the controller's retry.
QWidget* FileBrowserView::createErrorState()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("errorState"));
    auto* symbol = new QLabel(page);
    symbol->setObjectName(QStringLiteral("errorSymbol"));
    symbol->setPixmap(Icons::pixmap(
        QStringLiteral("exclamationmark.triangle.fill"), 40, devicePixelRatioF(), ViewStyle::warningOrange));
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("errorTitle"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    m_errorText = new QLabel(page);
    m_errorText->setObjectName(QStringLiteral("errorMessage"));
    // Plain text, so an error message containing markup is shown exactly as written.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    ViewStyle::setSecondaryForeground(*m_errorText);
    auto* retry = new QPushButton(page);
    retry->setObjectName(QStringLiteral("retryButton"));
    L10n::follow(page, [title, retry] {
        title->setText(L10n::text(QStringLiteral("browser.connectionFailed")));
        retry->setText(L10n::text(QStringLiteral("browser.retry")));
    });
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, m_controller, [this] { m_controller->retry(); });
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_errorText);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// A busy bar (Qt draws a range of 0 to 0 as an indeterminate bar) over a secondary caption. The
// caption uses the Android wording when the controller reports an Android device.
QWidget* FileBrowserView::createLoadingState()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingState"));
    auto* spinner = new QProgressBar(page);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    m_loadingText = new QLabel(page);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    L10n::follow(m_loadingText, [this] {
        m_loadingText->setText(L10n::text(m_controller->isAndroid() ? QStringLiteral("browser.loadingAndroid")
                                                                    : QStringLiteral("browser.loading")));
    });
    m_loadingText->setFont(ViewStyle::captionFont(font()));
    ViewStyle::setSecondaryForeground(*m_loadingText);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Returns the object name of the page on screen, for example "errorState" or "loadingState", and
// an empty string while the stack has no current page.
QString FileBrowserView::currentContentName() const
{
    return m_content->currentWidget() ? m_content->currentWidget()->objectName() : QString();
}

// When a different page is given, it is added and recorded first, then the old one is removed from
// the stack and deleted on a later turn of the event loop, not at once. When the same page is
// given, it is only made current.
void FileBrowserView::showContentPage(ContentState state, QWidget* page)
{
    QWidget* old = m_statePages.value(int(state));
    if (old != page) {
        m_content->addWidget(page);
        m_statePages.insert(int(state), page);
        if (old) {
            m_content->removeWidget(old);
            old->deleteLater();
        }
    }
    m_content->setCurrentWidget(page);
}

void FileBrowserView::updateContent()
{
    // Qt hands the keyboard of a page that goes to the first control of the next one (the error state's
    // Retry), from where the arrows lead on out of the pane: it stays with the listing instead, or with
    // the pane while no listing shows.
    const QWidget* focused = QApplication::focusWidget();
    // Read before the switch, because once the page changes its focused widget may no longer be
    // inside the content.
    const bool contentHasKeyboard = focused && (focused == this || m_content->isAncestorOf(focused));
    showContentState();
    if (contentHasKeyboard)
        takeKeyboard();
}

// Error and loading refresh their text and then show their fixed page. No-search-results gets a
// fresh page naming the filter each time. Grid and list go through showListing to keep the same
// entries in view. Other states, such as dataInaccessible or emptyFolder, show the page created
// for them.
void FileBrowserView::showContentState()
{
    const ContentState state = m_controller->contentState();
    const FileBrowserViewModel& model = m_controller->viewModel();
    switch (state) {
    case ContentState::error:
        m_errorText->setText(model.errorMessage().value_or(QString()));
        break;
    case ContentState::loading:
        m_loadingText->setText(L10n::text(m_controller->isAndroid() ? QStringLiteral("browser.loadingAndroid")
                                                                    : QStringLiteral("browser.loading")));
        break;
    case ContentState::noSearchResults:
        // The message names the filter text as typed.
        showContentPage(state, BrowserEmptyStates::noSearchResultsState(model.searchText(), [this] {
            m_controller->clearFilter();
        }));
        return;
    case ContentState::grid:
        showListing(m_grid);
        return;
    case ContentState::list:
        showListing(m_table);
        return;
    default:
        break;
    }
    // Reached by the states that break out of the switch; their pages were recorded in
    // createContent.
    m_content->setCurrentWidget(m_statePages.value(int(state)));
}

// Switches between list and grid while keeping the place. With no selection and row 40 at the
// list's top, the grid is scrolled to put row 40's tile at its top. With a selection, its entry is
// only scrolled into view.
void FileBrowserView::showListing(QWidget* listing)
{
    QWidget* shown = m_content->currentWidget();
    // A listing already on screen is left alone, so a repeated list or grid state does not scroll
    // it again.
    if (shown == listing)
        return;
    if (listing == m_grid)
        m_grid->forgetAnchor(); // a grid that comes on screen anew has no anchor
    // from is null when the previous page was not a listing (loading, error). In that case, with
    // no selection, nothing is scrolled.
    auto* from = qobject_cast<QAbstractItemView*>(shown);
    QAbstractItemView* to = listing == m_grid ? static_cast<QAbstractItemView*>(m_grid) : m_table;
    m_content->setCurrentWidget(listing);
    // Keep the same entries in view: the selection's first entry, else the one at the other view's top.
    const QSet<QString>& selected = m_controller->viewModel().selectedItems();
    // A QSet has no order, so the entry used is whichever one the set yields first. rowOf gives a
    // negative value when that entry has no row in the list model.
    int row = selected.isEmpty() ? -1 : m_listModel->rowOf(*selected.cbegin());
    QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible;
    if (row < 0 && from) {
        row = topVisibleRow(*from);
        hint = QAbstractItemView::PositionAtTop;
    }
    if (row >= 0)
        to->scrollTo(m_listModel->index(row, 0), hint);
}

// Only Rename, Download and Quick Look change state; every other command stays enabled throughout.
void FileBrowserView::updateCommands()
{
    m_rename->setEnabled(m_controller->canRename());
    m_download->setEnabled(m_controller->canDownload());
    m_quickLookAction->setEnabled(m_quickLook->canToggle());
}

void FileBrowserView::updateTransfersPanel()
{
    const bool show = !m_controller->transfers().jobs().isEmpty();
    // isVisibleTo(this) reads the panel's own visibility even while the pane itself is hidden, so
    // this comparison also holds before the pane is first shown.
    if (show == m_transfersPanel->isVisibleTo(this))
        return;
    m_transfersPanel->setVisible(show);
    // The panel comes in at its full height; the user may drag the divider from there.
    if (show)
        m_split->setSizes({ m_split->height(), TransferProgressView::maximumPanelHeight });
}

// The panels run their own event loops, in which the pane may go (its phone unplugged, another device
// chosen): a pane that went uploads and downloads nothing.
void FileBrowserView::uploadFiles()
{
    const QPointer<FileBrowserView> self(this);
    const QStringList files = m_panels.chooseFilesToUpload(this);
    // An empty list, as from a cancelled panel, uploads nothing.
    if (self && !files.isEmpty())
        m_controller->upload(files);
}

void FileBrowserView::uploadFolder()
{
    const QPointer<FileBrowserView> self(this);
    const std::optional<QString> folder = m_panels.chooseFolderToUpload(this);
    // No folder means the panel was cancelled.
    if (self && folder)
        m_controller->upload({ *folder });
}

void FileBrowserView::downloadSelected(const QSet<QString>& ids)
{
    const QPointer<FileBrowserView> self(this);
    // Held while the user chooses: the selection may move meanwhile (the preview's arrows).
    const QList<FileItem> chosen = m_controller->viewModel().shownItems(ids);
    const std::optional<QString> folder = m_panels.chooseDownloadFolder(this);
    if (self && folder)
        m_controller->downloadHeld(chosen, *folder);
}

void FileBrowserView::askAboutStaleFavorite(const QString& path)
{
    // Window-modal and non-blocking (open, not exec), and deleted once closed. Keep is the default
    // button, and only Remove asks the controller to drop the favourite for this path.
    auto* alert = new QMessageBox(QMessageBox::Warning, L10n::text(QStringLiteral("browser.folderNotFound")),
        L10n::text(QStringLiteral("browser.folderNotFoundDesc")), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("staleFavoriteAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton* remove = alert->addButton(
        L10n::text(QStringLiteral("browser.removeFromFavorites")), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeFavoriteButton"));
    QPushButton* keep = alert->addButton(L10n::text(QStringLiteral("browser.keep")), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepFavoriteButton"));
    alert->setDefaultButton(keep);
    // The controller is the connection's context, so the connection ends if the controller goes
    // first.
    connect(remove, &QPushButton::clicked, m_controller,
        [this, path] { m_controller->removeStaleFavorite(path); });
    alert->open();
}

void FileBrowserView::createKeyboardHandling()
{
    // The keyboard controller works on the view model and Quick Look, and reaches the rest of the
    // pane only through these commands.
    m_keyboard = std::make_unique<BrowserKeyboardController>(m_controller->viewModel(), *m_quickLook,
        BrowserKeyboardController::Commands {
            .requestDeleteConfirmation
            = [this] { m_controller->requestDelete(m_controller->viewModel().selectedItems()); },
            .requestNewFolder = [this] { emit m_controller->newFolderRequested(); },
            .refresh = [this] { m_controller->refreshCurrentFolder(); },
            .navigateUp = [this] { m_controller->handleNavigateUp(); },
            .openOrPreviewSelection = [this] { m_controller->openOrPreviewSelection(); },
            .releaseKeyboardFocus = [this] { releaseKeyboardFocus(); },
            .pressFocusedButton =
                [this] {
                    // Only a button inside this pane is clicked; a focused button of another pane
                    // or window is left alone.
                    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                    if (button && isAncestorOf(button))
                        button->click();
                },
        });
    // The returned actions are not kept, since they are children of this view and go with it.
    BrowserShortcutActions::install(*this, *m_keyboard);
    // The monitor asks the dialogs whether a name dialog is open. It is installed and removed with
    // the pane's own show and hide.
    m_keyMonitor = new BrowserKeyMonitor(
        *this, *m_keyboard, [this] { return m_dialogs->isNameDialogOpen(); }, this);
}

// Gives the keyboard to the listing on screen when it is visible, otherwise to the pane itself
// when the pane is visible. A hidden pane takes nothing.
void FileBrowserView::takeKeyboard()
{
    QWidget* shown = m_content->currentWidget();
    if ((shown == m_table || shown == m_grid) && shown->isVisible())
        shown->setFocus(Qt::OtherFocusReason);
    else if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

bool FileBrowserView::focusNextPrevChild(bool next)
{
    // Qt moves the keyboard on to the next widget of the window's chain when the widget that has it is
    // hidden (a panel that closes with its button): the keyboard stays in the pane, where the user works.
    // A pane that goes itself leaves nothing focused; the window's next pane takes the keyboard.
    QWidget* focused = QApplication::focusWidget();
    // For example, a focused panel button that just hid itself: a visible pane takes the keyboard
    // back, a hidden one drops the focus. Returning true stops Qt from moving it on.
    if (focused && isAncestorOf(focused) && !focused->isVisible()) {
        if (isVisible())
            takeKeyboard();
        else
            focused->clearFocus();
        return true;
    }
    // In every other case, Tab and Backtab follow the window's usual focus chain.
    return QWidget::focusNextPrevChild(next);
}

// Clears the focus only when it lies inside this pane, so another pane or window keeps its own.
void FileBrowserView::releaseKeyboardFocus()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
}

// The base class handles the event first; a palette change is then passed on to the list model.
void FileBrowserView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_listModel->paletteChanged();
}

// The window system hides and shows the widgets of a window it minimises and restores (spontaneous
// events): the pane stays in its window meanwhile, so it neither disappears nor appears.
void FileBrowserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The controller is told first, then Quick Look is attached and the key monitor installed.
    // m_connected makes only the first such show open the connection; later shows do not
    // reconnect.
    m_controller->handleAppear();
    m_quickLook->attach();
    m_keyMonitor->install();
    if (!m_connected) {
        m_connected = true;
        m_controller->initializeConnection();
    }
}

void FileBrowserView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // The key monitor is removed on each non-spontaneous hide, so the browser takes keys only
    // while the pane is shown.
    m_quickLook->detach();
    m_keyMonitor->remove();
    m_controller->handleDisappear();
}
