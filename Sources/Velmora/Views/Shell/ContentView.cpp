#include "ContentView.h"

#include "Services/Devices/DeviceManager.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/DeviceSidebarModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/AppList/AppListView.h"
#include "Views/Components/FilePanels.h"
#include "Views/Sidebar/DeviceListView.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Sync/SyncMenuView.h"
#include "Views/Sync/SyncSettingsSheet.h"
#include "Views/Shell/WelcomeView.h"

#include <QEvent>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

ContentView::ContentView(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(new ContentSelection(this))
    , m_transferViewModel(new TransferViewModel(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(minimumFrame);
    setMaximumHeight(maximumFrameHeight);

    m_splitter->setObjectName(QStringLiteral("contentSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(createSidebar());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_selection, &ContentSelection::changed, this, &ContentView::updateDetail);
    connect(&m_context.deviceManager, &DeviceManager::devicesChanged, this, &ContentView::followDeviceList);
    updateDetail();
    m_splitter->setSizes({ sidebarIdealWidth, minimumFrame.width() });
}

ContentView::~ContentView() = default;

void ContentView::openFavorite(const DeviceFavorite& favorite)
{
    m_selection->openFavorite(favorite, m_context.deviceManager.devices());
}

void ContentView::showAndroidFolder(const QString& path)
{
    // A folder other than the selected one gave the browser a new identity, so a new browser opens it.
    // The selected folder again keeps the browser, which may have been browsed away from it since: it
    // goes back there. A browser that has not connected yet opens the selected folder when it does.
    auto* browser = qobject_cast<FileBrowserView*>(m_detailView);
    if (!browser)
        return;
    FileBrowserViewModel& pane = browser->viewModel();
    if (!pane.isAndroidPane() || pane.currentPath() == path)
        return;
    pane.navigateTo(path, true);
}

QString ContentView::windowTitle() const
{
    if (const auto* browser = qobject_cast<const FileBrowserView*>(m_detailView))
        return browser->title();
    // The list was made for the device as it was; its name may have arrived since.
    if (qobject_cast<const AppListView*>(m_detailView) && m_selection->selectedDevice())
        return AppListViewModel::windowTitle(*m_selection->selectedDevice());
    return applicationTitle;
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followDeviceList();
}

bool ContentView::event(QEvent* event)
{
    // Sent before the window hands out the keyboard on activation.
    if (event->type() == QEvent::WindowActivate)
        keepKeyboardInPane();
    return QWidget::event(event);
}

void ContentView::keepKeyboardInPane()
{
    // A window that comes back to the front without a widget that holds the keyboard (nothing had it,
    // or the widget that had it went meanwhile, as after a language switch in the settings window or an
    // alert) gives it to the first widget of its chain, the sidebar's; it stays with the pane instead.
    // A widget that holds it, the sidebar's too, gets it back.
    const QWidget* focused = window()->focusWidget();
    if (focused && focused->isVisible())
        return;
    if (auto* browser = qobject_cast<FileBrowserView*>(m_detailView))
        browser->takeKeyboard();
    else if (auto* list = qobject_cast<AppListView*>(m_detailView))
        list->takeKeyboard();
}

QWidget* ContentView::createSidebar()
{
    m_sidebarModel = new DeviceSidebarModel(
        m_context.deviceManager, m_context.favoritesManager, *m_selection, m_transferViewModel, this);
    connect(m_sidebarModel, &DeviceSidebarModel::favoriteOpened, this, &ContentView::openFavorite);
    connect(
        m_sidebarModel, &DeviceSidebarModel::androidFolderSelected, this, &ContentView::showAndroidFolder);
    auto* sidebar = new DeviceListView(*m_sidebarModel);
    sidebar->setMinimumWidth(sidebarMinimumWidth);
    sidebar->setMaximumWidth(sidebarMaximumWidth);
    return sidebar;
}

void ContentView::followDeviceList()
{
    m_selection->autoSelectIfSingleDevice(m_context.deviceManager.devices());
}

void ContentView::updateDetail()
{
    const std::optional<QString> identity = m_selection->detailIdentity();
    // An equal identity keeps the view and its state: the app list and the browser were built for
    // their device and follow the device list themselves.
    if (m_detailView && identity == m_detailIdentity) {
        // The same pane may now show a device whose name has arrived.
        emit windowTitleChanged(windowTitle());
        return;
    }
    m_detailIdentity = identity;
    QWidget* replaced = m_detailView;
    m_detailView = makeDetailView();
    if (replaced) {
        // The new pane takes the old one's place without moving the divider the user may have dragged.
        const QList<int> sizes = m_splitter->sizes();
        m_splitter->replaceWidget(1, m_detailView);
        m_splitter->setSizes(sizes);
    } else {
        m_splitter->addWidget(m_detailView);
    }
    // Only the detail pane grows with the window.
    m_splitter->setStretchFactor(1, 1);
    // Later: the change may come from inside the replaced view (a click that opens an app).
    if (replaced)
        replaced->deleteLater();
    emit windowTitleChanged(windowTitle());
}

// Made without a parent: a child made on the splitter would join it as a pane of its own.
QWidget* ContentView::makeDetailView()
{
    const auto& device = m_selection->selectedDevice();
    switch (m_selection->detailKind()) {
    case ContentSelection::DetailKind::welcome:
        return new WelcomeView();
    case ContentSelection::DetailKind::appList:
        return makeAppList(*device);
    case ContentSelection::DetailKind::androidBrowser: {
        FileBrowserController::Inputs inputs;
        inputs.device = *device;
        inputs.initialAndroidPath = m_selection->selectedAndroidPath();
        return makeBrowser(std::move(inputs));
    }
    case ContentSelection::DetailKind::iOSBrowser: {
        FileBrowserController::Inputs inputs;
        inputs.device = *device;
        inputs.app = m_selection->selectedApp();
        // The default folder means the container's own starting folder; a favourite names another.
        if (m_selection->selectediOSPath() != ContentSelection::defaultIOSPath)
            inputs.initialPath = m_selection->selectediOSPath();
        return makeBrowser(std::move(inputs));
    }
    }
    return new WelcomeView();
}

QWidget* ContentView::makeAppList(const DeviceInfo& device)
{
    AppListViewModel::Dependencies dependencies;
    dependencies.syncManager = &m_context.syncManager;
    auto* list = new AppListView(device, std::move(dependencies));
    list->setSyncMenu(makeSyncMenu());
    connect(list, &AppListView::appOpened, m_selection,
        [this](const AppInfo& app) { m_selection->setSelectedApp(app); });
    return list;
}

QWidget* ContentView::makeBrowser(FileBrowserController::Inputs inputs)
{
    FileBrowserController::Environment environment;
    environment.deviceManager = &m_context.deviceManager;
    environment.favoritesManager = &m_context.favoritesManager;
    environment.syncManager = &m_context.syncManager;
    auto* browser
        = new FileBrowserView(std::move(inputs), environment, *m_transferViewModel, FilePanels::desktop());
    browser->setSyncMenu(makeSyncMenu());
    connect(browser, &FileBrowserView::backToAppsRequested, m_selection,
        [this] { m_selection->setSelectedApp(std::nullopt); });
    connect(browser, &FileBrowserView::titleChanged, this, [this, browser] {
        if (browser == m_detailView)
            emit windowTitleChanged(windowTitle());
    });
    return browser;
}

QWidget* ContentView::makeSyncMenu()
{
    SyncManager::ConnectedDevices devices = [manager = QPointer<DeviceManager>(&m_context.deviceManager)] {
        return manager ? manager->devices() : QList<DeviceInfo>();
    };
    return new SyncMenuView({ m_context.syncManager, std::move(devices), m_context.deletionConfirmations,
        FilePanels::desktop() });
}
