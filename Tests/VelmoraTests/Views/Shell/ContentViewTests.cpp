/*
 * Tests the main window content over a device manager that lists simulated iOS and Android
 * devices. The tests cover which pane sits beside the sidebar, when a device is selected on its
 * own, when a pane is kept or rebuilt, the window title, favourites, volume cards and shortcuts,
 * and an app's browser with its sync menus. Every test builds its services on one temporary
 * settings store, passes them to the view through an AppContext, and drives the view either
 * through its ContentSelection or through its widgets. Devices are plugged in and unplugged in the
 * simulator, and the tests wait with waitUntil for the manager or the selection to catch up.
 */
#include "ContentViewTearDown.h"
#include "Fixtures/DeviceInfoPrinting.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedDevices.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/SimulatedInstallationProxy.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/DeviceSidebarModel.h"
#include "ViewModels/Sidebar/QuickShortcut.h"
#include "Views/AppList/AppListView.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Sidebar/DeviceRow.h"
#include "Views/Shell/ContentView.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Sync/SyncMenuView.h"

#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString udidA = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString udidB = QStringLiteral("00008110-000A1B2C3D4E5F60");
// The start of the identity of a pane on the phone PIXEL1: the phone where it is plugged in.
const QString pixelPane = QStringLiteral("PIXEL1@")
    + SimulatedDevices::androidRecord(QStringLiteral("PIXEL1"), QStringLiteral("Pixel 7"))
          .entryName.value_or(QString())
    + QLatin1Char('-');

// One window's content on a device manager over the simulated devices.
class ContentViewTest : public testing::Test {
protected:
    // The view is closed while the members still exist, because the view and any pane it replaced
    // use the services declared below. The default member destruction would come too late for
    // them.
    void TearDown() override { closeContentView(view, manager); }

    ContentView& showView()
    {
        // A new view is assigned here, and each test calls showView once.
        view = std::make_unique<ContentView>(context);
        view->resize(1100, 750);
        view->show();
        return *view;
    }

    QString detailName() const { return view->detailView()->objectName(); }
    std::optional<QString> selectedUdid() const
    {
        const auto& device = view->selection().selectedDevice();
        return device ? std::optional(device->udid) : std::nullopt;
    }
    bool waitForDevices(int count)
    {
        // The manager must also be idle, so the count comes from a finished refresh and not from
        // one still in progress.
        return waitUntil([&] { return manager.devices().size() == count && !manager.isBusy(); });
    }

    SimulatedDevices devices;
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    DeviceManager manager { devices.dependencies() };
    FavoritesManager favorites { *settings };
    RecordingURLOpener opener;
    UpdateCheckerService updateChecker { *settings, opener };
    SyncManager syncManager { *settings };
    DeletionConfirmationQueue deletionConfirmations;
    // The context refers to the members declared above, so it must come after them.
    // LanguageManager::shared() is the application's single instance, not one made for the test.
    AppContext context { manager, favorites, LanguageManager::shared(), updateChecker, syncManager,
        deletionConfirmations };
    std::unique_ptr<ContentView> view;
};

TEST_F(ContentViewTest, ShowsTheWelcomeViewBesideTheSidebarUntilADeviceIsSelected)
{
    ContentView& content = showView();
    EXPECT_EQ(detailName(), QStringLiteral("welcomeView"));
    EXPECT_GE(content.minimumWidth(), 850);
    EXPECT_GE(content.minimumHeight(), 550);
    // Only the maximum height is pinned exactly; the minimum sizes are checked as lower bounds.
    EXPECT_EQ(content.maximumHeight(), 960);

    auto* splitter = content.findChild<QSplitter*>(QStringLiteral("contentSplitter"));
    ASSERT_TRUE(splitter);
    ASSERT_EQ(splitter->count(), 2);
    QWidget* sidebar = splitter->widget(0);
    EXPECT_EQ(sidebar->minimumWidth(), 220);
    EXPECT_EQ(sidebar->maximumWidth(), 320);
    // The pane beside the sidebar is the splitter's second widget, so replacing a pane must keep
    // it in that slot.
    EXPECT_EQ(splitter->widget(1), content.detailView());

    auto* empty = sidebar->findChild<CustomEmptyStateView*>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible()) << "no device attached";
    EXPECT_EQ(empty->title(), L10n::text(QStringLiteral("sidebar.noDevices")));
}

TEST_F(ContentViewTest, SelectsASoleIOSDeviceAndAnotherWhenItIsUnplugged)
{
    showView();
    // The manager listens before any device is attached, so each attach arrives as a live event
    // rather than from a first listing.
    manager.startListening();

    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidA, 1));
    // A single attached iOS device becomes selected without any user action, and its app list is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return selectedUdid() == udidA; }));
    EXPECT_EQ(detailName(), QStringLiteral("appListView"));

    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidB, 2));
    ASSERT_TRUE(waitForDevices(2));
    EXPECT_EQ(selectedUdid(), udidA) << "a second device does not take the selection";

    view->selection().setSelectedApp(
        AppInfo { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, true });
    // Setting an app swaps the app list for the browser at once, with no wait needed.
    EXPECT_EQ(detailName(), QStringLiteral("fileBrowserView"));

    // Unplugging the selected device moves the selection to the remaining one and drops the app
    // that was open on it.
    devices.ios().detach(udidA);
    ASSERT_TRUE(waitUntil([&] { return selectedUdid() == udidB; })) << "the only one left";
    EXPECT_FALSE(view->selection().selectedApp()) << "the app belonged to the unplugged device";
    EXPECT_EQ(detailName(), QStringLiteral("appListView"));

    devices.ios().detach(udidB);
    ASSERT_TRUE(waitUntil([&] { return !selectedUdid(); }));
    EXPECT_EQ(detailName(), QStringLiteral("welcomeView"));
}

TEST_F(ContentViewTest, TwoDevicesAtTheStartSelectNothing)
{
    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidA, 1));
    devices.plugAndroidPhone(QStringLiteral("PIXEL1"), QStringLiteral("Pixel 7"), { 80, {} });
    // The list is refreshed before the view exists, so the view starts with two devices already
    // present and neither is chosen for the user.
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(2));

    ContentView& content = showView();
    EXPECT_FALSE(content.selection().selectedDevice());
    const QList<DeviceRow*> rows = content.findChildren<DeviceRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0]->isSelected() || rows[1]->isSelected());

    // Choosing the phone in the sidebar opens its browser at the top.
    const auto pixelRow = std::find_if(rows.cbegin(), rows.cend(),
        [](const DeviceRow* row) { return row->device().platform == DevicePlatform::android; });
    ASSERT_NE(pixelRow, rows.cend());
    // The click lands just inside the row's top-left corner, which is enough for the row to take
    // the press and select its device.
    QTest::mouseClick(*pixelRow, Qt::LeftButton, {}, QPoint(12, 8));
    ASSERT_TRUE(content.selection().selectedDevice());
    EXPECT_EQ(content.selection().selectedDevice()->udid, QStringLiteral("PIXEL1"));
    // A phone's pane identity is pixelPane followed by the folder, and a phone's browser starts at
    // "/sdcard".
    EXPECT_EQ(content.selection().detailIdentity(), pixelPane + QStringLiteral("/sdcard"));
    EXPECT_EQ(detailName(), QStringLiteral("fileBrowserView"));
}

TEST_F(ContentViewTest, KeepsTheDetailViewWhileItsIdentityStays)
{
    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidA, 1));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();
    ASSERT_EQ(selectedUdid(), udidA) << "selected when the view is shown";
    QPointer<QWidget> detail = content.detailView();

    // The copy keeps the udid and the handle; only the name and the battery level change.
    DeviceInfo renamed = *content.selection().selectedDevice();
    renamed.deviceName = QStringLiteral("Renamed iPhone");
    renamed.batteryLevel = 40;
    content.selection().setSelectedDevice(renamed);
    EXPECT_EQ(content.detailView(), detail.data()) << "same udid and handle: the same app list";

    DeviceInfo reconnected = renamed;
    // The value 99 only has to differ from the handle the simulator assigned.
    reconnected.handle = 99;
    content.selection().setSelectedDevice(reconnected);
    EXPECT_NE(content.detailView(), detail.data()) << "a new handle loads the app list again";
    // The replaced view is deleted through deleteLater, so the deferred deletes are flushed before
    // checking that the QPointer became null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(detail) << "the replaced view is gone";
}

// The window's title is the pane's: the device of the app list or browser, "Velmora" over the welcome.
TEST_F(ContentViewTest, TheWindowTitleIsTheTitleOfThePaneOnShow)
{
    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidA, 1));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();
    QStringList announced;
    // The connection is made after the view is shown, so only later title changes are recorded.
    QObject::connect(&content, &ContentView::windowTitleChanged, &content,
        [&](const QString& title) { announced.append(title); });
    ASSERT_TRUE(qobject_cast<AppListView*>(content.detailView()));
    EXPECT_EQ(content.windowTitle(), QStringLiteral("Test iPhone"));

    struct Case {
        const char* name;
        std::optional<QString> deviceName;
        const char* title;
    };
    // The three rows are a new name, no name, and an empty name. The last two give the same
    // fallback, so an empty name counts as a missing one.
    for (const Case& row : { Case { "renamed", QStringLiteral("Ana's iPhone"), "Ana's iPhone" },
             Case { "no name", std::nullopt, "iOS Device" },
             Case { "an empty name", QString(), "iOS Device" } }) {
        SCOPED_TRACE(row.name);
        DeviceInfo changed = *content.selection().selectedDevice();
        changed.deviceName = row.deviceName;
        content.selection().setSelectedDevice(changed);
        EXPECT_EQ(content.windowTitle(), QString::fromUtf8(row.title)) << "the same list, the new name";
        // Each change must also emit windowTitleChanged, not only set the title.
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_EQ(announced.constLast(), QString::fromUtf8(row.title));
    }

    DeviceInfo named = *content.selection().selectedDevice();
    named.deviceName = QStringLiteral("Ana's iPhone");
    // The name is set back before the app is opened, so the browser's title can be checked against
    // a known name.
    content.selection().setSelectedDevice(named);
    content.selection().setSelectedApp(
        AppInfo { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, true });
    ASSERT_TRUE(qobject_cast<FileBrowserView*>(content.detailView()));
    EXPECT_EQ(content.windowTitle(), QStringLiteral("Ana's iPhone"));
    EXPECT_EQ(announced.constLast(), QStringLiteral("Ana's iPhone"));

    // Clearing the device brings back the welcome pane, and the title returns to "Velmora".
    content.selection().setSelectedDevice(std::nullopt);
    EXPECT_EQ(content.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(announced.constLast(), QStringLiteral("Velmora"));
}

// A phone that answers with an empty name keeps the one fallback title from its app list to its apps.
TEST_F(ContentViewTest, APhoneWithoutANameTitlesItsAppsAsItsAppList)
{
    SimulatedDeviceProfile nameless = SimulatedDeviceProfile::withUdid(udidA, 1);
    // The simulated device answers with an empty name.
    nameless.name.clear();
    devices.ios().attach(nameless);
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();
    ASSERT_TRUE(qobject_cast<AppListView*>(content.detailView()));
    EXPECT_EQ(content.windowTitle(), QStringLiteral("iOS Device"));
    QStringList announced;
    QObject::connect(&content, &ContentView::windowTitleChanged, &content,
        [&](const QString& title) { announced.append(title); });

    content.selection().setSelectedApp(
        AppInfo { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, true });
    ASSERT_TRUE(qobject_cast<FileBrowserView*>(content.detailView()));
    EXPECT_EQ(content.windowTitle(), QStringLiteral("iOS Device"));
    // Exactly one announcement is expected, carrying the same fallback text: the app's browser is
    // titled just as the app list was.
    EXPECT_EQ(announced, QStringList({ "iOS Device" }));
}

TEST_F(ContentViewTest, OpensFavouritesOfAttachedDevices)
{
    devices.plugAndroidPhone(QStringLiteral("PIXEL1"), QStringLiteral("Pixel 7"), { 80, {} });
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();
    // A lone phone is selected when the view is shown, and its browser opens at /sdcard.
    ASSERT_EQ(content.selection().detailIdentity(), pixelPane + QStringLiteral("/sdcard"));
    QPointer<QWidget> atTop = content.detailView();

    favorites.addFavorite(QStringLiteral("PIXEL1"), QStringLiteral("Camera"), QStringLiteral("/sdcard/DCIM"));
    // No simulated device has the udid "GONE". The indexes below assume favorites() keeps the
    // order in which favourites were added, so index 1 is this one.
    favorites.addFavorite(QStringLiteral("GONE"), QStringLiteral("Old"), QStringLiteral("/sdcard/Old"));
    content.openFavorite(favorites.favorites().at(1));
    EXPECT_EQ(content.detailView(), atTop.data()) << "a favourite of a device not attached does nothing";

    content.openFavorite(favorites.favorites().at(0));
    EXPECT_EQ(content.selection().detailIdentity(), pixelPane + QStringLiteral("/sdcard/DCIM"));
    EXPECT_NE(content.detailView(), atTop.data());
    auto* browser = qobject_cast<FileBrowserView*>(content.detailView());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->viewModel().currentPath(), QStringLiteral("/sdcard/DCIM"))
        << "entered before it is listed";
}

TEST_F(ContentViewTest, ACardOrShortcutOfThePhoneOnScreenTakesItsBrowserThereAgain)
{
    devices.plugAndroidPhone(QStringLiteral("PIXEL1"), QStringLiteral("Pixel 7"), { 80, {} });
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();
    const auto browsedTo = [&](const QPointer<FileBrowserView>& browser, const QString& path) {
        return waitUntil([&] { return browser && browser->viewModel().currentPath() == path; });
    };
    // The helper moves the browser to another folder first, so a later card or shortcut has to
    // bring it back.
    const auto browseAway = [&](const QPointer<FileBrowserView>& browser, const QString& path) {
        browser->viewModel().navigateTo(path, true);
        return browsedTo(browser, path);
    };

    // The internal storage's card while the phone's browser shows another folder than "/sdcard".
    QPointer<FileBrowserView> browser = qobject_cast<FileBrowserView*>(content.detailView());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(browseAway(browser, QStringLiteral("/sdcard/Movies")));
    // The internal volume's card points to the folder whose browser is already on screen, so that
    // browser is reused and navigates back to /sdcard.
    content.sidebarModel().selectVolume(
        StorageVolume { QStringLiteral("65537"), QStringLiteral("Internal"), 1'000, 500, false });
    EXPECT_EQ(content.detailView(), browser.data()) << "the selected folder: the same browser";
    EXPECT_TRUE(browsedTo(browser, QStringLiteral("/sdcard")));

    // Another folder builds a browser there; the same shortcut again takes that browser back.
    const QuickShortcut& downloads = QuickShortcut::all()[1];
    // A shortcut to a folder other than the one on screen builds a new browser that starts at the
    // shortcut's path.
    content.sidebarModel().selectShortcut(downloads);
    browser = qobject_cast<FileBrowserView*>(content.detailView());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->viewModel().currentPath(), downloads.path);
    ASSERT_TRUE(browseAway(browser, QStringLiteral("/sdcard/Music")));
    content.sidebarModel().selectShortcut(downloads);
    EXPECT_EQ(content.detailView(), browser.data());
    EXPECT_TRUE(browsedTo(browser, downloads.path));
    // The trace is: the shortcut's path at 0, Music at 1, and the shortcut again at 2. Selecting
    // the shortcut again adds a new history entry instead of stepping back.
    EXPECT_EQ(browser->viewModel().historyIndex(), 2) << "a visit of its own, as any folder opened";
}

TEST_F(ContentViewTest, AnAppOpenedFromTheListIsBrowsedAndBackReturnsToTheList)
{
    SimulatedInstallationProxy apps(devices.ios());
    apps.setApps({ QVariantMap { { "CFBundleIdentifier", "com.example.notes" },
        { "CFBundleDisplayName", "Notes" }, { "UIFileSharingEnabled", true } } });
    SimulatedHouseArrestService houseArrest(devices.ios());
    auto container = std::make_shared<SimulatedAFCServer>();
    container->writeFile("/Documents/todo.txt", "milk");
    houseArrest.addApp("com.example.notes", container);
    devices.ios().attach(SimulatedDeviceProfile::withUdid(udidA, 1));
    manager.refreshDeviceList(true);
    ASSERT_TRUE(waitForDevices(1));
    ContentView& content = showView();

    auto* list = qobject_cast<AppListView*>(content.detailView());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->currentStateName() == "list"; }));
    // The list's toolbar holds the sync menu, which offers no pairing until an app is chosen.
    auto* listMenu = list->findChild<SyncMenuView*>("syncMenuButton");
    ASSERT_TRUE(listMenu);
    EXPECT_TRUE(list->findChild<QToolBar*>("appListToolBar")->isAncestorOf(listMenu));
    EXPECT_EQ(syncManager.activeDevice()->udid, udidA);
    EXPECT_FALSE(listMenu->model().showsAddSync());
    // With a single app in the list, selectNextApp highlights Notes, and opening the highlighted
    // app sets it in the selection.
    list->viewModel().selectNextApp();
    list->viewModel().openHighlightedApp();
    ASSERT_TRUE(content.selection().selectedApp());
    EXPECT_EQ(content.selection().selectedApp()->bundleIdentifier, "com.example.notes");

    auto* browser = qobject_cast<FileBrowserView*>(content.detailView());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(waitUntil([&] { return browser->currentContentName() == "fileTableView"; }));
    QSet<QString> names;
    for (const FileItem& item : browser->viewModel().items())
        names.insert(item.name);
    // Either name is accepted, so the test holds whether the browser lists the container's root or
    // /Documents itself.
    EXPECT_TRUE(names.contains("Documents") || names.contains("todo.txt"));
    // The browser's toolbar ends with the sync menu, which pairs the app's folder on screen.
    auto* browserMenu = browser->findChild<SyncMenuView*>("syncMenuButton");
    ASSERT_TRUE(browserMenu);
    EXPECT_TRUE(browser->findChild<QToolBar*>("browserToolBar")->isAncestorOf(browserMenu));
    EXPECT_TRUE(browserMenu->model().showsAddSync());
    EXPECT_EQ(syncManager.activeApp()->bundleIdentifier, "com.example.notes");
    EXPECT_TRUE(browser->findChild<QWidget*>("syncBannerArea"));

    // Emitting the signal directly stands in for the browser's back control. The content must then
    // clear the app and show the list again.
    emit browser->backToAppsRequested();
    EXPECT_FALSE(content.selection().selectedApp());
    EXPECT_TRUE(qobject_cast<AppListView*>(content.detailView()));
}

} // namespace
