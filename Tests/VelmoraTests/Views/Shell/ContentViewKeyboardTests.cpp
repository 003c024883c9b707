// The keyboard across a whole main window's content, offscreen but active, as a user drives it with the
// device list refreshing in the background: Tab goes from the app list and from a folder's list to the
// sidebar, the arrows move between the sidebar's rows there, and Return opens the row, while the pane
// beside the sidebar keeps its highlight and its selection.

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
#include "Views/AppList/AppListView.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Sidebar/DeviceListView.h"
#include "Views/Sidebar/DeviceRow.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString udidA = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString udidB = QStringLiteral("00008110-000A1B2C3D4E5F60");
const QString notes = QStringLiteral("com.example.notes");

DeviceManagerDependencies refreshingOften(DeviceManagerDependencies dependencies)
{
    // The window's periodic rescans and storage refreshes run all through the test, as in the
    // application, only sooner.
    dependencies.listRefreshInterval = 20ms;
    dependencies.storageRefreshInterval = 30ms;
    return dependencies;
}

class ContentViewKeyboardTest : public testing::Test {
protected:
    ContentViewKeyboardTest()
    {
        apps.setApps({ QVariantMap { { "CFBundleIdentifier", notes }, { "CFBundleDisplayName", "Notes" },
            { "UIFileSharingEnabled", true } } });
        container->writeFile("/Documents/a.txt", "a");
        container->writeFile("/Documents/b.txt", "b");
        houseArrest.addApp(notes, container);
        for (const auto& [udid, id] : { std::pair { udidA, 1u }, std::pair { udidB, 2u } })
            devices.ios().attach(SimulatedDeviceProfile::withUdid(udid, id));
    }

    void TearDown() override
    {
        view.reset();
        if (manager.isListening())
            manager.stopListening();
        QThreadPool::globalInstance()->waitForDone();
    }

    ContentView& showActiveView()
    {
        view = std::make_unique<ContentView>(context);
        view->resize(1100, 750);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        manager.startListening();
        // Both rows with their storage figures, so with the button that tells more of them.
        EXPECT_TRUE(waitUntil([&] {
            return manager.devices().size() == 2
                && std::all_of(manager.devices().cbegin(), manager.devices().cend(),
                    [](const DeviceInfo& device) { return device.freeStorageBytes.has_value(); });
        }));
        return *view;
    }

    // A key as the user types it: to the widget with the keyboard focus, else to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key, modifiers);
    }
    // The sidebar's item that holds the keyboard: a device row by its device, a row's button by name.
    std::optional<QString> focusedDeviceRow() const
    {
        QWidget* focused = QApplication::focusWidget();
        if (const auto* row = qobject_cast<DeviceRow*>(focused))
            return row->device().udid;
        if (focused && view->findChild<DeviceListView*>()->isAncestorOf(focused))
            return focused->objectName();
        return std::nullopt;
    }
    // Presses Tab until the keyboard reaches the sidebar, as far as once round the window.
    bool tabToSidebar(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int presses = 0; presses < 12; ++presses) {
            press(Qt::Key_Tab, modifiers);
            if (focusedDeviceRow())
                return true;
        }
        return false;
    }
    // From the first device's row down to the second's, past the first row's storage button, to the
    // last item and back.
    void walkTheSidebar()
    {
        const std::pair<Qt::Key, QString> steps[] = { { Qt::Key_Down, QStringLiteral("storageInfoButton") },
            { Qt::Key_Down, udidB }, { Qt::Key_End, QStringLiteral("storageInfoButton") },
            { Qt::Key_Up, udidB }, { Qt::Key_Home, udidA } };
        for (const auto& [key, expected] : steps) {
            press(key);
            EXPECT_EQ(focusedDeviceRow(), expected) << QKeySequence(key).toString().toStdString();
        }
    }
    std::optional<QString> selectedUdid() const
    {
        const auto& device = view->selection().selectedDevice();
        return device ? std::optional(device->udid) : std::nullopt;
    }
    void selectDevice(const QString& udid)
    {
        for (const DeviceInfo& device : manager.devices()) {
            if (device.udid == udid)
                view->selection().setSelectedDevice(device);
        }
    }
    AppListView* appList() const { return qobject_cast<AppListView*>(view->detailView()); }
    FileBrowserView* browser() const { return qobject_cast<FileBrowserView*>(view->detailView()); }

    SimulatedDevices devices;
    SimulatedInstallationProxy apps { devices.ios() };
    SimulatedHouseArrestService houseArrest { devices.ios() };
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    DeviceManager manager { refreshingOften(devices.dependencies()) };
    FavoritesManager favorites { *settings };
    RecordingURLOpener opener;
    UpdateCheckerService updateChecker { *settings, opener };
    SyncManager syncManager { *settings };
    DeletionConfirmationQueue deletionConfirmations;
    AppContext context { manager, favorites, LanguageManager::shared(), updateChecker, syncManager,
        deletionConfirmations };
    std::unique_ptr<ContentView> view;
};

TEST_F(ContentViewKeyboardTest, FromTheAppListTheArrowsAndReturnAreTheSidebarsOnceItHasTheKeyboard)
{
    showActiveView();
    selectDevice(udidA);
    ASSERT_TRUE(appList());
    ASSERT_TRUE(waitUntil([&] { return appList()->currentStateName() == "list"; }));
    press(Qt::Key_Down);
    ASSERT_TRUE(appList()->viewModel().highlightedApp()) << "with no focus, the keys are the list's";

    ASSERT_TRUE(tabToSidebar());
    EXPECT_EQ(focusedDeviceRow(), udidA) << "Tab enters the sidebar at the selected device";
    const auto highlightedApp = [&]() -> std::optional<QString> {
        const std::optional<AppInfo>& app = appList()->viewModel().highlightedApp();
        return app ? std::optional(app->bundleIdentifier) : std::nullopt;
    };
    const std::optional<QString> highlighted = highlightedApp();
    walkTheSidebar();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedDeviceRow(), udidB);
    EXPECT_EQ(highlightedApp(), highlighted);
    EXPECT_FALSE(view->selection().selectedApp()) << "the list's Return opened nothing";
    EXPECT_EQ(selectedUdid(), udidA) << "moving is not choosing";

    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidB);
    EXPECT_FALSE(view->selection().selectedApp());
    ASSERT_TRUE(appList());
    EXPECT_EQ(appList()->title(), QStringLiteral("Test iPhone"));
}

TEST_F(ContentViewKeyboardTest, FromAFolderTabLeavesTheListForTheSidebarWhichTheArrowsAndReturnDrive)
{
    showActiveView();
    selectDevice(udidA);
    ASSERT_TRUE(waitUntil([&] { return appList() && appList()->currentStateName() == "list"; }));
    // Into the app and its folder by the keyboard alone.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(browser());
    FileBrowserViewModel& pane = browser()->viewModel();
    ASSERT_TRUE(waitUntil([&] { return !pane.isLoading() && pane.items().size() == 1; }));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return pane.currentPath() == "/Documents" && !pane.isLoading() && pane.items().size() == 2; }));
    FileTableView* table = browser()->tableView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    const QModelIndex first = browser()->listModel().index(0, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(first).center());
    ASSERT_EQ(QApplication::focusWidget(), table);
    const QSet<QString> selected = pane.selectedItems();
    ASSERT_EQ(selected, QSet<QString>({ "/Documents/a.txt" }));

    ASSERT_TRUE(tabToSidebar()) << "Tab leaves the list";
    EXPECT_EQ(pane.selectedItems(), selected) << "Tab walked no cells of the list";
    EXPECT_EQ(focusedDeviceRow(), udidA);
    walkTheSidebar();
    press(Qt::Key_Space);
    EXPECT_EQ(pane.selectedItems(), selected) << "the arrows moved the sidebar, not the list";
    EXPECT_EQ(pane.currentPath(), "/Documents") << "nor did Return open anything in it";
    EXPECT_TRUE(view->selection().selectedApp()) << "choosing the shown device keeps its app";

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidB);
    EXPECT_FALSE(view->selection().selectedApp());
    ASSERT_TRUE(appList());

    // And back the other way, from the new list.
    ASSERT_TRUE(waitUntil([&] { return appList()->currentStateName() == "list"; }));
    ASSERT_TRUE(tabToSidebar(Qt::ShiftModifier));
    EXPECT_EQ(focusedDeviceRow(), udidB);
}

} // namespace
