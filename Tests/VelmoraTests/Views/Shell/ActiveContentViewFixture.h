#pragma once

// A whole main window's content, offscreen but active, as a user drives it with the keyboard and the
// mouse: two simulated iPhones whose app Notes shares /Documents, and the device list's periodic
// rescans and storage refreshes running all through the test, as in the application, only sooner.

#include "ContentViewTearDown.h"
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
#include "Views/Shell/ContentView.h"
#include "Views/Sidebar/DeviceListView.h"
#include "Views/Sidebar/DeviceRow.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

class ActiveContentViewFixture : public testing::Test {
protected:
    static inline const QString udidA = QStringLiteral("00008030-001A2B3C4D5E6F70");
    static inline const QString udidB = QStringLiteral("00008110-000A1B2C3D4E5F60");
    static inline const QString notes = QStringLiteral("com.example.notes");

    static DeviceManagerDependencies refreshingOften(DeviceManagerDependencies dependencies)
    {
        dependencies.listRefreshInterval = std::chrono::milliseconds(20);
        dependencies.storageRefreshInterval = std::chrono::milliseconds(30);
        return dependencies;
    }

    ActiveContentViewFixture()
    {
        apps.setApps({ QVariantMap { { "CFBundleIdentifier", notes }, { "CFBundleDisplayName", "Notes" },
            { "UIFileSharingEnabled", true } } });
        container->writeFile("/Documents/a.txt", "a");
        container->writeFile("/Documents/b.txt", "b");
        houseArrest.addApp(notes, container);
        for (const auto& [udid, id] : { std::pair { udidA, 1u }, std::pair { udidB, 2u } })
            devices.ios().attach(SimulatedDeviceProfile::withUdid(udid, id));
    }

    void TearDown() override { closeContentView(view, manager); }

    ContentView& showActiveView()
    {
        view = std::make_unique<ContentView>(context);
        view->resize(1100, 750);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        manager.startListening();
        // Both rows with their storage figures, so with the button that tells more of them. The sidebar
        // shows the manager's list on a later turn of the event loop, so the rows on screen are waited
        // for, not the list alone.
        EXPECT_TRUE(waitUntil([&] {
            if (manager.devices().size() != 2)
                return false;
            return std::all_of(manager.devices().cbegin(), manager.devices().cend(), [&](const DeviceInfo& device) {
                const DeviceRow* row = device.freeStorageBytes ? rowOf(device.udid) : nullptr;
                const auto* button = row ? row->findChild<QWidget*>(QStringLiteral("storageInfoButton")) : nullptr;
                return button && button->isVisibleTo(row);
            });
        }));
        return *view;
    }

    // A key as the user types it: to the widget with the keyboard focus, else to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key, modifiers);
    }
    void type(const QString& text)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClicks(focused ? focused : view.get(), text);
    }
    DeviceListView* sidebar() const { return view->findChild<DeviceListView*>(); }
    // The sidebar's item that holds the keyboard: a device row by its device, a row's button by name.
    std::optional<QString> focusedDeviceRow() const
    {
        QWidget* focused = QApplication::focusWidget();
        if (const auto* row = qobject_cast<DeviceRow*>(focused))
            return row->device().udid;
        if (focused && sidebar()->isAncestorOf(focused))
            return focused->objectName();
        return std::nullopt;
    }
    DeviceRow* rowOf(const QString& udid) const
    {
        for (DeviceRow* row : sidebar()->findChildren<DeviceRow*>()) {
            if (row->device().udid == udid)
                return row;
        }
        return nullptr;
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

    // The first device's app list, loaded.
    bool openAppList()
    {
        selectDevice(udidA);
        return waitUntil([&] { return appList() && appList()->currentStateName() == "list"; });
    }
    // Notes of the first device open in the browser at /Documents, by the keyboard alone.
    bool openDocuments()
    {
        if (!openAppList())
            return false;
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        if (!browser())
            return false;
        FileBrowserViewModel& pane = browser()->viewModel();
        if (!waitUntil([&] { return !pane.isLoading() && !pane.items().isEmpty(); }))
            return false;
        pane.setSelectedItems({ "/Documents" });
        press(Qt::Key_Return);
        return waitUntil([&] {
            return pane.currentPath() == "/Documents" && !pane.isLoading() && !pane.items().isEmpty();
        });
    }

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
