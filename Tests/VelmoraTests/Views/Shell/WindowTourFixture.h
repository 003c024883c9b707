#pragma once

// The whole window's content of ActiveContentViewFixture as a user goes through it, with an Android
// phone beside the two iPhones, a folder of documents in Notes and two sync pairs of it. Each step opens
// one more part of the window (the app list, the browser in list and in grid mode, its transfers panel,
// its dialogs, the sync menu and a pair's settings sheet, the settings window), so that a test can look
// at each as the user sees it.

#include "ActiveContentViewFixture.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Browser/ViewMode.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Sync/SyncMenuPopover.h"
#include "Views/Sync/SyncMenuView.h"
#include "Views/Sync/SyncSettingsSheet.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

class WindowTourFixture : public ActiveContentViewFixture {
protected:
    static inline const QString androidSerial = QStringLiteral("28161FDH2000CV");

    WindowTourFixture()
    {
        container->writeFile("/Documents/Holiday 2024.jpg", QByteArray(2'400'000, 'x'));
        container->writeFile("/Documents/Interview.m4a", QByteArray(12'500'000, 'x'));
        container->writeFile("/Documents/Notes.txt", QByteArray(1'200, 'x'));
        container->writeFile("/Documents/tiny.txt", QByteArray(6, 'x'));
        container->makeFolder("/Documents/Trips");
        devices.plugAndroidPhone(androidSerial, QStringLiteral("Pixel 7"),
            { 76,
                { { QStringLiteral("65537"), QStringLiteral("Internal shared storage"), 128'000'000'000,
                    41'500'000'000, false } } });
        syncManager.setSyncPairs({ notesPair("/Documents", "/home/anna/Notes"),
            notesPair("/Documents/Trips", "/home/anna/Pictures/Trips of the year") });
    }

    void TearDown() override
    {
        settingsWindow.reset();
        if (container->waitForHeldRead(std::chrono::milliseconds(0)))
            container->releaseRead();
        if (view)
            EXPECT_TRUE(waitUntil([&] { return !view->transferViewModel().hasWaitingOrRunningJobs(); }));
        ActiveContentViewFixture::TearDown();
    }

    // The window with every device in its sidebar, their details read.
    ContentView& showWindow()
    {
        view = std::make_unique<ContentView>(context);
        view->resize(1100, 750);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        manager.startListening();
        EXPECT_TRUE(waitUntil([&] {
            return manager.devices().size() == 3
                && std::none_of(
                    manager.devices().cbegin(), manager.devices().cend(), DeviceManager::lacksDetails);
        }));
        return *view;
    }

    // Notes of the first iPhone at /Documents in the browser, in list mode, with Notes.txt selected:
    // every command of the toolbar is enabled.
    FileBrowserView& openNotesDocuments()
    {
        EXPECT_TRUE(openAppList());
        view->selection().setSelectedApp(AppInfo { notes, "Notes", true, true });
        EXPECT_TRUE(waitUntil([&] { return browser() && !browser()->viewModel().isLoading(); }));
        FileBrowserViewModel& pane = browser()->viewModel();
        pane.navigateTo(QStringLiteral("/Documents"), true);
        EXPECT_TRUE(waitUntil([&] {
            return pane.currentPath() == "/Documents" && !pane.isLoading() && !pane.items().isEmpty()
                && browser()->currentContentName() == "fileTableView";
        }));
        pane.setSelectedItems({ "/Documents/Notes.txt" });
        return *browser();
    }

    void switchToGrid()
    {
        browser()->viewModel().setViewMode(ViewMode::grid);
        EXPECT_TRUE(waitUntil([&] { return browser()->currentContentName() == "fileGridView"; }));
    }

    // The transfers panel with a download done, one running (held at its first read) and one waiting.
    void runTransfers()
    {
        FileBrowserController& controller = browser()->controller();
        TransferViewModel& transfers = view->transferViewModel();
        controller.download({ "/Documents/tiny.txt" }, downloads.path());
        EXPECT_TRUE(waitUntil([&] { return !transfers.hasWaitingOrRunningJobs(); }));
        container->holdNextRead();
        controller.download({ "/Documents/Interview.m4a", "/Documents/Holiday 2024.jpg" }, downloads.path());
        EXPECT_TRUE(waitUntil([&] {
            return container->waitForHeldRead(std::chrono::milliseconds(0)) && transfers.jobs().size() == 3
                && transfers.jobs().at(1).status == TransferJob::TransferStatus::inProgress;
        }));
    }

    // The dialog of a toolbar command, open, with typed in its field.
    template <typename Dialog> Dialog& openNameDialog(const char* commandName, const QString& typed)
    {
        browser()->findChild<QAction*>(QString::fromLatin1(commandName))->trigger();
        Dialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = view->findChild<Dialog*>();
            return dialog && dialog->isVisible();
        }));
        dialog->nameField()->setText(typed);
        QCoreApplication::processEvents();
        return *dialog;
    }

    SyncMenuView& syncMenu() const { return *browser()->findChild<SyncMenuView*>(); }

    SyncMenuPopover& openSyncMenu()
    {
        syncMenu().showPopover();
        EXPECT_TRUE(waitUntil([&] { return syncMenu().popover() != nullptr; }));
        return *syncMenu().popover();
    }

    SyncSettingsSheet& openSyncSettings()
    {
        syncMenu().openSettings(syncManager.syncPairs().first().id);
        EXPECT_TRUE(
            waitUntil([&] { return syncMenu().settingsSheet() && syncMenu().settingsSheet()->isVisible(); }));
        return *syncMenu().settingsSheet();
    }

    SettingsWindow& openSettingsWindow()
    {
        settingsWindow = std::make_unique<SettingsWindow>(context);
        settingsWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(settingsWindow.get()));
        return *settingsWindow;
    }
    QTabWidget& settingsTabs() const { return *settingsWindow->findChild<SettingsView*>()->tabs(); }

    static SyncPair notesPair(const char* remote, const char* local)
    {
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = udidA;
        pair.deviceName = QStringLiteral("Anna's iPhone");
        pair.appBundleID = notes;
        pair.appName = QStringLiteral("Notes");
        pair.remoteFolderPath = QString::fromLatin1(remote);
        pair.localFolderPath = QString::fromLatin1(local);
        return pair;
    }

    QTemporaryDir downloads;
    std::unique_ptr<SettingsWindow> settingsWindow;
};
