// The browser pane end to end, offscreen, on Android phones through the real Android file service: over
// MTP against the simulated phone and through the fake adb tool in Turbo Mode.

#include "BrowserViewTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Devices/ConflictingAppChecker.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/BreadcrumbItemView.h"
#include "Views/Browser/DeleteConfirmationBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

using namespace DeviceFileServiceTesting;
using namespace BrowserViewTesting;

namespace {

class FileBrowserViewAndroidTest : public TransferFixture {
protected:
    void SetUp() override
    {
        // A stand-in for pkill that counts its runs.
        ASSERT_TRUE(tools.isValid());
        pkillPath = tools.filePath("pkill");
        QFile script(pkillPath);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // "$0" is the script's own path, so each run appends one "run" line to pkillPath plus
        // ".log", which pkillRuns counts.
        script.write("#!/bin/sh\necho run >> \"$0.log\"\n");
        script.close();
        // Read, write and execute for the owner only; without ExeOwner the script could not be
        // started at all.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TransferFixture::SetUp();
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    // The teardown order matters: first the transfers finish, then the pane goes, then its pool
    // work drains, then the view model goes, and only then the base fixture.
    void TearDown() override
    {
        // A transfer still running here would keep using the service and phones that the base
        // TearDown removes.
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        // A finished transfer lists the folder again, on a pool thread through this fixture's service and
        // phones: that listing must end before they go.
        browser.reset();
        // Queued events may still refer to the pane, so they are delivered before the transfer
        // view model it points at goes.
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        // The pane holds a reference to *transfers, so transfers is reset only after browser.
        transfers.reset();
        TransferFixture::TearDown();
    }

    // This replaces any earlier pane in browser, and the returned reference stays valid until
    // browser is reset.
    FileBrowserView& openBrowser(const DeviceInfo& device)
    {
        browser = shownAndroidBrowser(service(), *transfers, panels, device);
        return *browser;
    }
    // Both conditions must hold, so a stale listing of the previous folder, or one still loading,
    // does not count as arrival.
    bool waitForPath(const QString& path)
    {
        return waitUntil(
            [&] { return browser->viewModel().currentPath() == path && !browser->viewModel().isLoading(); });
    }

    // Opens DCIM, selects its three pictures and downloads them; returns the folder they went into.
    QString browseAndDownloadThreePictures(FileBrowserView& view)
    {
        EXPECT_TRUE(waitForContent(view, "fileTableView"));
        EXPECT_FALSE(action(view, "backToAppsAction")->isVisible());
        doubleClickRow(view, "DCIM");
        EXPECT_TRUE(waitForPath("/sdcard/DCIM"));
        // Rows come in asynchronously; the count is waited for before the order of the names is
        // checked.
        EXPECT_TRUE(waitUntil([&] { return rowNames(view).size() == 4; }));
        EXPECT_EQ(rowNames(view), QStringList({ "Camera", "a.jpg", "b.jpg", "c.png" }));
        clickRow(view, "a.jpg");
        // The shift-click extends the selection from a.jpg to c.png, which gives three items;
        // Camera, listed first, stays out.
        clickRow(view, "c.png", Qt::ShiftModifier);
        EXPECT_EQ(view.viewModel().selectedItems().size(), 3);

        // The download panel answers with this folder, so it must exist before downloadAction is
        // triggered.
        panels.downloadFolder = local.filePath("downloads");
        QDir().mkpath(*panels.downloadFolder);
        action(view, "downloadAction")->trigger();
        // Triggering queues one job per selected item at once; only their completion is waited
        // for.
        EXPECT_EQ(transfers->jobs().size(), 3);
        EXPECT_TRUE(waitUntilEnded(*transfers));
        EXPECT_EQ(statusesOf(*transfers), QStringList({ "Completed", "Completed", "Completed" }));
        return *panels.downloadFolder;
    }

    // This returns 0 when the log was never created, that is when the script never ran. Otherwise
    // it counts the occurrences of "run", one per run.
    int pkillRuns() const
    {
        QFile log(pkillPath + QStringLiteral(".log"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("run")) : 0;
    }

    QTemporaryDir tools;
    std::unique_ptr<TransferViewModel> transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
    // These are three contents of different sizes, 5000, 200 000 and 7 bytes, each compared byte
    // for byte with its downloaded copy.
    const QByteArray a = pattern(5000), b = pattern(200'000), c = pattern(7);
};

TEST_F(FileBrowserViewAndroidTest, BrowseAndDownloadOverMTP)
{
    // The three pictures and the Camera folder go under the simulated phone's DCIM before the pane
    // lists it.
    phone.addFile(storage, dcim, "a.jpg", toBytes(a));
    phone.addFile(storage, dcim, "b.jpg", toBytes(b));
    phone.addFile(storage, dcim, "c.png", toBytes(c));
    phone.addFolder(storage, dcim, "Camera");
    DeviceInfo pixel = androidDevice(ProtocolMode::mtp);
    pixel.deviceName = QStringLiteral("Pixel 8");

    FileBrowserView& view = openBrowser(pixel);
    EXPECT_EQ(view.title(), "Pixel 8");
    const QString folder = browseAndDownloadThreePictures(view);
    EXPECT_EQ(contentOf(QDir(folder).filePath("a.jpg")), a);
    EXPECT_EQ(contentOf(QDir(folder).filePath("b.jpg")), b);
    EXPECT_EQ(contentOf(QDir(folder).filePath("c.png")), c);

    // Going up from the phone's storage root stays there: no app list on Android.
    action(view, "goUpAction")->trigger();
    // The first goUp leaves DCIM for the storage root.
    ASSERT_TRUE(waitForPath("/sdcard"));
    action(view, "goUpAction")->trigger();
    // The second goUp from the root is a no-op, and the path stays /sdcard.
    ASSERT_TRUE(waitForPath("/sdcard"));
    // Nor in the path bar, whose first crumb is the storage.
    EXPECT_TRUE(view.breadcrumbBar()->findChild<QToolButton*>("breadcrumbAppsButton")->isHidden());
    EXPECT_EQ(view.breadcrumbBar()->crumbViews().constFirst()->text(), "Internal Storage");
}

TEST_F(FileBrowserViewAndroidTest, BrowseAndDownloadInTurboMode)
{
    // In Turbo Mode the same layout is written into the fake adb tool's storage instead of the MTP
    // phone.
    ASSERT_TRUE(fake.makeFolder("DCIM/Camera"));
    ASSERT_TRUE(fake.writeFile("DCIM/a.jpg", a));
    ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", b));
    ASSERT_TRUE(fake.writeFile("DCIM/c.png", c));

    FileBrowserView& view = openBrowser(androidDevice(ProtocolMode::adbTurbo));
    // No device name is set here, so the title shows "Android Device".
    EXPECT_EQ(view.title(), "Android Device");
    const QString folder = browseAndDownloadThreePictures(view);
    EXPECT_EQ(contentOf(QDir(folder).filePath("a.jpg")), a);
    EXPECT_EQ(contentOf(QDir(folder).filePath("b.jpg")), b);
    EXPECT_EQ(contentOf(QDir(folder).filePath("c.png")), c);

    // And back: an upload lands in the folder on screen.
    panels.filesToUpload = { localFile("up/d.txt", "dd") };
    view.findChild<QAction*>("uploadFilesAction")->trigger();
    ASSERT_TRUE(waitUntilEnded(*transfers));
    EXPECT_EQ(transfers->jobs().last().status, TransferJob::TransferStatus::completed);
    // The new row appears only once the folder is listed again after the transfer ends.
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).contains("d.txt"); }));
}

// Some computers leave hidden "Icon\r" files in folders; a CR may stand anywhere in a name, and the
// phone's ls ends its lines with LF alone. Each name is a row of its own, and what is done to a row is
// done to its file.
TEST_F(FileBrowserViewAndroidTest, ANameHoldingACarriageReturnIsARowOfItsOwnInTurboMode)
{
    // The CR stands in the middle of the name, so a listing split at CR would turn it into
    // "notes.txt" plus a stray "old" and clash with the real notes.txt.
    const QString old = QStringLiteral("notes.txt\rold");
    ASSERT_TRUE(fake.writeFile("Notes/notes.txt", "the notes"));
    ASSERT_TRUE(fake.writeFile("Notes/" + old, "old notes"));
    FileBrowserView& view = openBrowser(androidDevice(ProtocolMode::adbTurbo));
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    doubleClickRow(view, "Notes");
    ASSERT_TRUE(waitForPath("/sdcard/Notes"));
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).size() == 2; }));
    // There are exactly two rows, the second holding the whole name with its CR.
    EXPECT_EQ(rowNames(view), QStringList({ "notes.txt", old }));

    panels.downloadFolder = local.filePath("downloads");
    QDir().mkpath(*panels.downloadFolder);
    clickRow(view, "notes.txt");
    // The shift-click selects both rows, so the download covers both files.
    clickRow(view, old, Qt::ShiftModifier);
    action(view, "downloadAction")->trigger();
    ASSERT_TRUE(waitUntilEnded(*transfers));
    EXPECT_EQ(statusesOf(*transfers), QStringList({ "Completed", "Completed" }));
    EXPECT_EQ(contentOf(QDir(*panels.downloadFolder).filePath("notes.txt")), "the notes");
    EXPECT_EQ(contentOf(QDir(*panels.downloadFolder).filePath(old)), "old notes");

    // The transfers' end lists the folder again.
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel().isLoading(); }));
    clickRow(view, old);
    QMenu* menu = view.tableView()->openContextMenu(cellOf(view, old));
    ASSERT_NE(menu, nullptr);
    // The menu's last action here opens the delete confirmation for the clicked row.
    menu->actions().last()->trigger();
    menu->close();
    // Only the CR-named path is selected, so deleting it must not touch notes.txt.
    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/sdcard/Notes/" + old }));
    auto* box = view.findChild<DeleteConfirmationBox*>();
    ASSERT_TRUE(box && box->isVisible());
    box->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return rowNames(view) == QStringList({ "notes.txt" }); }));
    // Checking the fake's storage directly shows the file itself went, not just its row.
    EXPECT_FALSE(QFileInfo::exists(fake.storageFilePath("Notes/" + old)));
    EXPECT_EQ(contentOf(fake.storageFilePath("Notes/notes.txt")), "the notes");
    EXPECT_EQ(view.viewModel().operationFailures(), QStringList());
}

TEST_F(FileBrowserViewAndroidTest, AMissingFavouriteOpenedFromTheSidebarOffersToRemoveIt)
{
    // Each mode builds its own settings, favourites and pane, and ends by dropping the pane and
    // draining pool work. That way the next round and TearDown start with no pane.
    for (const ProtocolMode mode : { ProtocolMode::mtp, ProtocolMode::adbTurbo }) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        const DeviceInfo device = androidDevice(mode);
        TemporarySettings store;
        const std::unique_ptr<QSettings> settings = store.open();
        FavoritesManager favorites(*settings);
        favorites.addFavorite(device.udid, "Gone", "/sdcard/Gone");
        FileBrowserController::Inputs inputs;
        inputs.device = device;
        // The pane is made for the favourite, whose folder is gone.
        inputs.initialPath = QStringLiteral("/sdcard/Gone");
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = &service();
        browsing.printLine = [](const QString&) {};
        // Of the environment only the favourites manager is given; the alert's remove button acts
        // on it.
        browser = std::make_unique<FileBrowserView>(inputs,
            FileBrowserController::Environment { nullptr, nullptr, &favorites }, *transfers, panels,
            browsing);
        browser->show();

        QMessageBox* alert = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (alert = browser->findChild<QMessageBox*>("staleFavoriteAlert")) != nullptr; }));
        EXPECT_EQ(alert->windowTitle(), L10n::text("browser.folderNotFound"));
        // The path is not replaced by the missing folder; the pane stays on it behind the alert.
        EXPECT_EQ(browser->viewModel().currentPath(), "/sdcard/Gone");
        QTest::mouseClick(alert->findChild<QPushButton*>("removeFavoriteButton"), Qt::LeftButton);
        // Removing the favourite takes effect at once, with no wait.
        EXPECT_TRUE(favorites.favorites().isEmpty());
        browser.reset();
        waitForBackgroundWork();
    }
}

TEST_F(FileBrowserViewAndroidTest, APhoneInChargingOnlyModeShowsTheGuideUntilRefreshFindsItsFiles)
{
    SimulatedMTPResponder charging;
    // The phone offers a storage, but it has no files yet.
    const std::uint32_t internal = charging.addStorage("Internal shared storage", 1'000'000, 500'000);
    // Registered under its own serial, it is found by the service; because charging is a local, it
    // is erased at the end.
    phones["PHONE0002"] = &charging;
    FileBrowserView& view = openBrowser(androidDevice(ProtocolMode::mtp, "PHONE0002"));
    ASSERT_TRUE(waitForContent(view, "dataInaccessibleState"));
    EXPECT_TRUE(view.controller().isDataInaccessible());
    // The same in grid mode, and whatever the filter.
    view.viewModel().setViewMode(ViewMode::grid);
    // The guide stays in grid mode and with a non-empty filter; the filter is then cleared so the
    // later listing is not filtered.
    view.viewModel().setSearchText("x");
    EXPECT_EQ(view.currentContentName(), "dataInaccessibleState");
    view.viewModel().setSearchText({});

    QStringList steps;
    for (const QLabel* step : view.findChildren<QLabel*>("guideStepText"))
        steps.append(step->text());
    EXPECT_EQ(steps,
        QStringList({ "Unlock your Android phone screen.", "Swipe down from the top to open notifications.",
            "Tap \"Charging this device via USB\" (or USB Preferences).",
            "Under \"Use USB for\", select \"File Transfer\" (or MTP)." }));
    EXPECT_EQ(view.findChild<QLabel*>("guideTitle")->text(), "Enable File Transfer on Android");

    // Switched to file transfer, the phone shows its files; Refresh Connection ends the applications
    // that may hold the phone, then lists the folder again.
    charging.addFile(
        internal, SimulatedMTPResponder::rootHandle, "photo.jpg", std::vector<std::uint8_t>(10, 'p'));
    auto* refresh = view.findChild<QPushButton*>("refreshConnectionButton");
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(pkillRuns(), int(ConflictingAppChecker::killArgumentLists().size()));
    // This is the grid view, since grid mode was chosen earlier in this test.
    ASSERT_TRUE(waitForContent(view, "fileGridView"));
    EXPECT_EQ(rowNames(view), QStringList({ "photo.jpg" }));
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/sdcard" })) << "listed again, not recorded";
    // Nothing may list the phone of this test once it is gone.
    browser.reset();
    waitForBackgroundWork();
    // The phone is erased only after pool work has drained, so no listing can reach the destroyed
    // local responder.
    phones.erase("PHONE0002");
}

TEST_F(FileBrowserViewAndroidTest, ALockedPhoneShowsTheGuideThoughItOffersStorage)
{
    DeviceInfo locked = androidDevice(ProtocolMode::mtp);
    locked.isLocked = true;
    // The phone reports a storage volume, yet the lock flag alone decides the guide.
    locked.volumes = { { "65537", "Internal shared storage", 64'000'000'000, 32'000'000'000, false } };
    FileBrowserView& view = openBrowser(locked);
    ASSERT_TRUE(waitForContent(view, "dataInaccessibleState"));
    // Items are listed even though the guide is shown over them.
    EXPECT_FALSE(view.viewModel().items().isEmpty());
}

} // namespace
