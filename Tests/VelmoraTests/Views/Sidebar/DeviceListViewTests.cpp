// The sidebar as the user sees it, over the simulated iPhone, the fake adb, the simulated MTP phone and
// fed USB records.

#include "DeviceListViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "ViewModels/Sidebar/FavoriteReorder.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Sidebar/DeviceRow.h"
#include "Views/Sidebar/DeviceStatusBanner.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Sidebar/FavoritesSection.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Sidebar/StorageUsageBar.h"
#include "Views/Sidebar/DeviceListView.h"

#include <QAction>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

using namespace DeviceSidebarTesting;

namespace {

// Before loadDevices no device is listed, so only the overlay and the devices header appear.
TEST_F(DeviceListViewTest, WithoutDevicesTheEmptyStateLiesOverTheList)
{
    ASSERT_TRUE(named("sidebarEmptyState"));
    EXPECT_TRUE(named("sidebarEmptyState")->isVisible());
    auto* emptyState = view->findChild<CustomEmptyStateView*>();
    ASSERT_TRUE(emptyState);
    EXPECT_EQ(emptyState->title(), "No Devices");
    EXPECT_EQ(emptyState->description(), "Connect an iOS or Android device via USB");
    EXPECT_EQ(emptyState->systemImage(), "cable.connector.slash");
    EXPECT_EQ(view->findChild<QLabel*>("devicesHeader")->text(), "Connected Devices");
    EXPECT_TRUE(all<DeviceRow>().isEmpty());
    // shown() rather than named(): these headers exist while hidden.
    for (const char* absent : { "favoritesHeader", "volumesHeader", "shortcutsHeader" })
        EXPECT_FALSE(shown(absent)) << absent;

    loadDevices();
    settle();
    EXPECT_FALSE(named("sidebarEmptyState")->isVisible()) << "gone as soon as a device is listed";
}

TEST_F(DeviceListViewTest, RowsShowNamesBatteryAndStorage)
{
    loadDevices();
    settle();
    // deviceNames follows layout order: the iPhone first, then the three Android phones.
    EXPECT_EQ(deviceNames(),
        QStringList({ "Test iPhone", "Google Pixel 7", "Google Galaxy A52", "Google Pixel 6a" }));
    // Compared with the row's own model, not a literal, so the simulated iPhone's figures can
    // change; the MTP phone's fixed figures are checked as text below.
    EXPECT_EQ(rowOf(iPhoneUdid)->findChild<QLabel*>("storageSummary")->text(),
        rowOf(iPhoneUdid)->model().storageSummary);
    EXPECT_TRUE(rowOf(iPhoneUdid)->model().usage);
    EXPECT_EQ(rowOf(turboPhoneUdid)->findChild<QLabel*>("batteryLevel")->text(), "15%");
    EXPECT_EQ(rowOf(turboPhoneUdid)->banner()->model().modeText, "Turbo Mode Active (ADB 100+ MB/s)");
    EXPECT_EQ(rowOf(chargingPhoneUdid)->banner()->model().kind, DeviceStatusBannerModel::Kind::chargingOnly);
    EXPECT_EQ(rowOf(mtpPhoneUdid)->banner()->model().modeText, "Standard MTP Mode Active");
    EXPECT_EQ(rowOf(mtpPhoneUdid)->findChild<QLabel*>("storageSummary")->text(), "16 GB free of 64 GB");
}

TEST_F(DeviceListViewTest, ClickingRowsCardsAndShortcutsSelects)
{
    loadDevices();
    settle();
    QSignalSpy selected(model.get(), &DeviceSidebarModel::deviceSelected);
    click(rowOf(iPhoneUdid));
    EXPECT_EQ(selection.selectedDevice(), iPhone());
    EXPECT_TRUE(rowOf(iPhoneUdid)->isSelected());
    // An iOS device has no volume cards and no shortcuts.
    EXPECT_TRUE(all<StorageUsageBar>().isEmpty());
    EXPECT_FALSE(shown("shortcutsHeader"));

    click(rowOf(turboPhoneUdid));
    // Two row clicks, two signals; the card clicks below are checked through the selected path.
    EXPECT_EQ(selected.size(), 2);
    EXPECT_FALSE(rowOf(iPhoneUdid)->isSelected());
    const QList<StorageUsageBar*> cards = all<StorageUsageBar>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(view->findChild<QLabel*>("volumesHeader")->text(), "Storage Volumes");
    // The Turbo phone's cards: index 0 is internal storage at /sdcard, index 1 the SD card at
    // /storage/sdcard.
    click(cards[1]);
    EXPECT_EQ(selection.selectedAndroidPath(), "/storage/sdcard");
    click(all<StorageUsageBar>()[0]);
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard");

    QStringList titles;
    for (QPushButton* button : view->findChildren<QPushButton*>("shortcutButton"))
        titles.append(button->findChild<QLabel*>("shortcutTitle")->text());
    EXPECT_EQ(titles,
        QStringList({ "Camera & Photos", "Downloads", "Pictures", "Music", "Movies & Videos", "Documents" }));
    // Index 1 is "Downloads", whose path is the singular /sdcard/Download.
    view->findChildren<QPushButton*>("shortcutButton")[1]->click();
    settle();
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/Download");

    // The charging phone has no volumes, yet its shortcuts.
    click(rowOf(chargingPhoneUdid));
    EXPECT_TRUE(all<StorageUsageBar>().isEmpty());
    EXPECT_EQ(view->findChildren<QPushButton*>("shortcutButton").size(), 6);
}

// Only the selected device's favourites are shown: of three added, two belong to the Turbo phone.
TEST_F(DeviceListViewTest, FavoritesStandAboveTheDevicesAndOpenAndRemove)
{
    loadDevices();
    const DeviceFavorite camera = addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    addFavorite(iPhoneUdid, "Reports", "/Documents/Reports", "com.example.notes", "Notes");
    addFavorite(turboPhoneUdid, "Music", "/sdcard/Music");
    model->selectDevice(turboPhone());
    settle();
    ASSERT_EQ(all<FavoriteRow>().size(), 2);
    // Comparing positions mapped into the view proves the favourites section lies above the
    // devices.
    EXPECT_LT(named("favoritesHeader")->mapTo(view.get(), QPoint()).y(),
        named("devicesHeader")->mapTo(view.get(), QPoint()).y());

    QSignalSpy opened(model.get(), &DeviceSidebarModel::favoriteOpened);
    click(all<FavoriteRow>()[0]);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().value<DeviceFavorite>(), camera);

    all<FavoriteRow>()[0]->removeAction()->trigger();
    settle();
    ASSERT_EQ(all<FavoriteRow>().size(), 1);
    EXPECT_EQ(all<FavoriteRow>()[0]->favorite().name, "Music");
    // A fresh FavoritesManager on the store shows the removal was written, not only held in the
    // model, and that the iPhone's favourite stays.
    EXPECT_EQ(namesOf(FavoritesManager(*store.open()).favorites()), QStringList({ "Reports", "Music" }));

    // A device without favourites has no section at all.
    click(rowOf(chargingPhoneUdid));
    EXPECT_FALSE(shown("favoritesHeader"));
}

TEST_F(DeviceListViewTest, TheKeyboardReachesAndChoosesRowsCardsAndShortcuts)
{
    loadDevices();
    addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    model->selectDevice(turboPhone());
    settle();
    QSignalSpy opened(model.get(), &DeviceSidebarModel::favoriteOpened);
    // Beside a field, as the sidebar stands beside the browser.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    auto* sidebar = new DeviceListView(*model, &window);
    layout->addWidget(sidebar);
    window.resize(600, 900);
    window.show();
    window.activateWindow();
    // Key events reach only the focus widget of the active window, so the window must be active
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
    field->setFocus(Qt::OtherFocusReason);
    // Each key goes to whatever holds focus now, as a user's keystroke would, and the view settles
    // before the next check.
    const auto press = [&](Qt::Key key) {
        QWidget* focused = window.focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, key);
        settle();
    };
    // Names the focused widget: a udid for device rows, a name for favourites and volume cards,
    // the "path" property for shortcuts, else the object name, such as storageInfoButton.
    const auto focusedRow = [&]() -> QString {
        QWidget* focused = window.focusWidget();
        if (auto* row = qobject_cast<DeviceRow*>(focused))
            return row->device().udid;
        if (auto* row = qobject_cast<FavoriteRow*>(focused))
            return row->favorite().name;
        if (auto* card = qobject_cast<StorageUsageBar*>(focused))
            return card->volume().name;
        if (!focused)
            return QString();
        const QString path = focused->property("path").toString();
        return path.isEmpty() ? focused->objectName() : path;
    };

    // Tab enters the sidebar at the selected device; the arrows go from row to row, and to the
    // buttons of a row right after it.
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedRow(), turboPhoneUdid);
    // From the Turbo row, Up reaches the iPhone row's storage button, then the iPhone row, then
    // the Camera favourite; a fourth Up stays on Camera, the first item.
    const QStringList upwards = { "storageInfoButton", iPhoneUdid, "Camera", "Camera" };
    for (const QString& expected : upwards) {
        press(Qt::Key_Up);
        EXPECT_EQ(focusedRow(), expected);
    }
    // Return on the focused favourite opens it.
    press(Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1);
    // Down retraces the path, and from the Turbo row goes straight to the charging phone's row.
    const QStringList downwards = { iPhoneUdid, "storageInfoButton", turboPhoneUdid, chargingPhoneUdid };
    for (const QString& expected : downwards) {
        press(Qt::Key_Down);
        EXPECT_EQ(focusedRow(), expected);
    }
    press(Qt::Key_Space);
    EXPECT_EQ(selection.selectedDevice(), chargingPhone()) << "Space chooses the device";
    EXPECT_EQ(focusedRow(), chargingPhoneUdid) << "and the focus stays on it";

    // Back to the phone with volumes: its cards and shortcuts follow the devices.
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    ASSERT_EQ(selection.selectedDevice(), turboPhone());
    press(Qt::Key_End);
    EXPECT_EQ(focusedRow(), "/sdcard/Documents") << "the last shortcut";
    press(Qt::Key_Return);
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/Documents");
    // Of six Ups from Documents, five pass through the shortcuts back to "Camera & Photos" and the
    // sixth reaches the SD card, the last volume card.
    for (int step = 0; step < 6; ++step)
        press(Qt::Key_Up);
    EXPECT_EQ(focusedRow(), sdCardVolume.name);
    press(Qt::Key_Return);
    EXPECT_EQ(selection.selectedAndroidPath(), "/storage/sdcard");

    // Away and back: Tab returns to the row the keyboard left.
    field->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedRow(), sdCardVolume.name);
}

TEST_F(DeviceListViewTest, DroppingAFavoriteOnTheSectionReordersIt)
{
    loadDevices();
    for (const char* name : { "A", "B", "C" })
        addFavorite(turboPhoneUdid, name, QStringLiteral("/sdcard/") + name);
    model->selectDevice(turboPhone());
    settle();
    auto* section = view->findChild<FavoritesSection*>();
    ASSERT_TRUE(section);
    // The payload names the Turbo phone's favourite at offset 2, "C"; dropped one pixel into the
    // first row, it goes before "A".
    const std::unique_ptr<QMimeData> dragged(FavoriteReorder::makeMimeData({ turboPhoneUdid, 2 }));
    const QPoint top(10, section->rows()[0]->geometry().top() + 1);
    QDragEnterEvent enter(top, Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(section, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(top), Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(section, &drop);
    settle();
    EXPECT_EQ(namesOf(model->favorites()), QStringList({ "C", "A", "B" }));

    // Another device's favourite is not taken.
    const std::unique_ptr<QMimeData> foreign(FavoriteReorder::makeMimeData({ iPhoneUdid, 0 }));
    section = view->findChild<FavoritesSection*>();
    QDragEnterEvent refused(top, Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(section, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DeviceListViewTest, FilesDroppedOnAFavoriteAreUploadedIntoItsFolder)
{
    loadDevices();
    addFavorite(turboPhoneUdid, "Download", "/sdcard/Download");
    ASSERT_TRUE(adb.makeFolder("Download"));
    model->selectDevice(turboPhone());
    settle();
    const QString file = adb.writeScratchFile("holiday.jpg", "jpeg bytes");
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file) });
    FavoriteRow* row = all<FavoriteRow>().value(0);
    ASSERT_TRUE(row);
    // As a real drag does: the row takes the drag before the drop.
    QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &drop);

    ASSERT_EQ(queue->jobs().size(), 1);
    // The destination is the favourite's folder joined with the dropped file's name.
    EXPECT_EQ(queue->jobs()[0].destinationPath, "/sdcard/Download/holiday.jpg");
    ASSERT_TRUE(waitUntil([&] { return queue->jobs()[0].status == TransferJob::TransferStatus::completed; }))
        << queue->jobs()[0].error.value_or("").toStdString();
    // The file is read back from the fake adb's storage, where Download/holiday.jpg stands for
    // /sdcard/Download/holiday.jpg.
    QFile uploaded(adb.storageFilePath("Download/holiday.jpg"));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), "jpeg bytes");
}

TEST_F(DeviceListViewTest, AnIOSFavoriteThatCannotBeOpenedIsToldInAnAlert)
{
    // The simulated iPhone here offers no house_arrest service.
    loadDevices();
    addFavorite(iPhoneUdid, "Reports", "/Documents/Reports", "com.example.notes", "Notes");
    model->selectDevice(iPhone());
    settle();
    const QString file = adb.writeScratchFile("report.pdf", "pdf");
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file) });
    FavoriteRow* row = all<FavoriteRow>().value(0);
    ASSERT_TRUE(row);
    QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &enter);
    QDropEvent drop(QPointF(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &drop);
    // The drop is accepted even though the upload cannot start; the failure is told afterwards.
    EXPECT_TRUE(drop.isAccepted());

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = view->findChild<QMessageBox*>("favoriteDropFailedAlert");
        return alert && alert->isVisible();
    }));
    // The alert names the favourite in curly quotes before the reason, which varies, so only the
    // start is compared.
    EXPECT_TRUE(alert->text().startsWith(
        QString::fromUtf8("The files could not be uploaded to \u201CReports\u201D: ")))
        << alert->text().toStdString();
    // Nothing is queued when the favourite's folder cannot be opened.
    EXPECT_TRUE(queue->jobs().isEmpty());
    // Accepting the alert closes it before teardown.
    alert->accept();
}

TEST_F(DeviceListViewTest, RefreshRescansAndThePortBannerReleasesTheLock)
{
    loadDevices();
    settle();
    EXPECT_EQ(view->refreshAction()->toolTip(), "Refresh device list");
    QSignalSpy rescans(model.get(), &DeviceSidebarModel::rescanRequested);
    view->refreshAction()->trigger();
    // The action only asks the model; the rescan runs in the manager, awaited next.
    EXPECT_EQ(rescans.size(), 1);
    ASSERT_TRUE(waitUntilIdle(*manager));

    int kills = 0;
    // The releaser counts calls of its first function, showing whether the release button reached
    // it.
    model->setUSBLockReleaser(USBLockReleaser([&] { ++kills; }, [] { return false; }));
    manager->setHasUSBConflict(true);
    settle();
    int portBanners = 0;
    for (DeviceRow* row : all<DeviceRow>())
        portBanners += row->banner()->model().kind == DeviceStatusBannerModel::Kind::usbPortLocked;
    // Three Android rows (Turbo, charging, MTP) get the locked-port banner; the iPhone row does
    // not.
    EXPECT_EQ(portBanners, 3) << "every Android row, no iOS row";

    auto* release = rowOf(mtpPhoneUdid)->findChild<QPushButton*>("releaseUSBLockButton");
    ASSERT_TRUE(release);
    release->click();
    settle();
    EXPECT_EQ(kills, 1);
    // After the release the row's banner goes back to showing its transfer mode.
    EXPECT_EQ(rowOf(mtpPhoneUdid)->banner()->model().kind, DeviceStatusBannerModel::Kind::mode);
    ASSERT_TRUE(waitUntilIdle(*manager));
}

} // namespace
