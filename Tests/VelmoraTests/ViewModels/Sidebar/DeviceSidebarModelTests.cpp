/*
 * Drives DeviceSidebarModel over the DeviceSidebarTest fixture, where a real DeviceManager lists a
 * simulated iPhone and three phones, and a ContentSelection stands in for the window's selection.
 * Tests load the list with loadDevices(), then select devices, volumes, shortcuts and favourites
 * through the model. They check what the model exposes, what it writes into the selection, which
 * signals it emits and what FavoritesManager saves. Later tests reach the manager's fetch paths: a
 * rescan fetches details again, the USB lock goes through an injected releaser, and an upload held
 * by the simulated MTP phone shows that refreshes leave that phone's figures alone.
 */
#include "DeviceSidebarTestSupport.h"

#include "ViewModels/Sidebar/DeviceRowModel.h"

#include <OstraMTP/MTPOperationCode.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace DeviceSidebarTesting;

namespace {

using DeviceSidebarModelTest = DeviceSidebarTest;

TEST_F(DeviceSidebarModelTest, WithoutDevicesOnlyTheEmptyDeviceSectionShows)
{
    // Before any list is loaded there are no devices, so the model shows the empty state with no
    // sections and no shortcuts.
    EXPECT_TRUE(model->showsEmptyState());
    EXPECT_TRUE(model->devices().isEmpty());
    EXPECT_TRUE(model->favorites().isEmpty());
    EXPECT_TRUE(model->volumes().isEmpty());
    EXPECT_FALSE(model->showsQuickShortcuts());
}

TEST_F(DeviceSidebarModelTest, SectionsFollowTheSelectedDevice)
{
    // The spy is set up before loading, so the contentChanged emitted for the first published list
    // is caught.
    QSignalSpy changes(model.get(), &DeviceSidebarModel::contentChanged);
    loadDevices();
    EXPECT_FALSE(changes.isEmpty()) << "a published list changes the sidebar";
    EXPECT_FALSE(model->showsEmptyState());
    EXPECT_EQ(model->devices(), manager->devices());
    // These first checks confirm the fixture's records, so later failures cannot come from a
    // different device order or setup. The MTP phone's battery and single volume come live from
    // the simulated phone.
    EXPECT_EQ(iPhone().deviceName, "Test iPhone");
    EXPECT_EQ(turboPhone().protocolMode, ProtocolMode::adbTurbo);
    EXPECT_EQ(mtpPhoneRecord().protocolMode, ProtocolMode::mtp);
    EXPECT_EQ(mtpPhoneRecord().batteryLevel, 72);
    ASSERT_EQ(mtpPhoneRecord().volumes.size(), 1);
    EXPECT_EQ(mtpPhoneRecord().volumes[0].name, "Internal shared storage");

    // An iOS device shows neither volumes nor shortcuts, whatever its record holds.
    DeviceInfo iPhoneWithVolumes = iPhone();
    // Gives the iPhone a volume that the model must ignore.
    iPhoneWithVolumes.volumes = { sdCardVolume };
    model->selectDevice(iPhoneWithVolumes);
    EXPECT_TRUE(model->volumes().isEmpty());
    EXPECT_FALSE(model->showsQuickShortcuts());
    EXPECT_TRUE(model->isSelected(iPhoneWithVolumes));
    // isSelected compares the whole record, so the unmodified iPhone record does not match once
    // the record with the extra volume is selected.
    EXPECT_FALSE(model->isSelected(iPhone())) << "selection is the whole record";

    model->selectDevice(turboPhone());
    // The turbo phone's volumes appear in the order the fixture recorded them.
    EXPECT_EQ(model->volumes(), QList<StorageVolume>({ phoneInternalVolume, sdCardVolume }));
    EXPECT_TRUE(model->showsQuickShortcuts());

    // A phone without volumes still has its shortcuts.
    model->selectDevice(chargingPhone());
    EXPECT_TRUE(model->volumes().isEmpty());
    EXPECT_TRUE(model->showsQuickShortcuts());
}

TEST_F(DeviceSidebarModelTest, ClicksWriteTheWindowsSelection)
{
    loadDevices();
    QSignalSpy devicesSelected(model.get(), &DeviceSidebarModel::deviceSelected);
    QSignalSpy folders(model.get(), &DeviceSidebarModel::androidFolderSelected);
    model->selectDevice(turboPhone());
    // Selecting a device writes the full record into the shared selection and emits deviceSelected
    // exactly once.
    EXPECT_EQ(selection.selectedDevice(), turboPhone());
    ASSERT_EQ(devicesSelected.size(), 1);

    model->selectVolume(sdCardVolume);
    // The removable SD card opens at /storage/sdcard and the internal volume at /sdcard.
    EXPECT_EQ(selection.selectedAndroidPath(), "/storage/sdcard");
    model->selectVolume(phoneInternalVolume);
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard");

    QStringList paths;
    // Each shortcut is a folder under /sdcard, applied in the order QuickShortcut::all returns.
    for (const QuickShortcut& shortcut : QuickShortcut::all()) {
        model->selectShortcut(shortcut);
        paths.append(selection.selectedAndroidPath());
    }
    EXPECT_EQ(paths,
        QStringList({ "/sdcard/DCIM/Camera", "/sdcard/Download", "/sdcard/Pictures", "/sdcard/Music",
            "/sdcard/Movies", "/sdcard/Documents" }));
    // androidFolderSelected fires once for each of the two volume clicks and each of the six
    // shortcut clicks. The last emission carries the Documents path.
    EXPECT_EQ(folders.size(), 2 + 6);
    EXPECT_EQ(folders.last().first().toString(), "/sdcard/Documents");
}

TEST_F(DeviceSidebarModelTest, QuickShortcutsInTheirOrder)
{
    // Pins the order, the title keys and the symbols of the six shortcuts; no device is needed.
    QStringList keys;
    QStringList symbols;
    for (const QuickShortcut& shortcut : QuickShortcut::all()) {
        keys.append(shortcut.titleKey);
        symbols.append(shortcut.symbol);
    }
    EXPECT_EQ(keys,
        QStringList({ "sidebar.cameraPhotos", "sidebar.downloads", "sidebar.pictures", "sidebar.music",
            "sidebar.moviesVideos", "sidebar.documents" }));
    EXPECT_EQ(symbols,
        QStringList({ "camera.fill", "arrow.down.circle.fill", "photo.stack.fill", "music.note.list",
            "film.stack.fill", "folder.badge.gearshape" }));
}

TEST_F(DeviceSidebarModelTest, FavoritesOfTheSelectedDeviceOnly)
{
    loadDevices();
    // Favourites exist for two devices and none for the charging phone, and the model filters them
    // by the selected device's udid.
    addFavorite(iPhoneUdid, "Reports", "/Documents/Reports", "com.example.notes", "Notes");
    addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    EXPECT_TRUE(model->favorites().isEmpty()) << "no device selected";
    model->selectDevice(chargingPhone());
    EXPECT_TRUE(model->favorites().isEmpty());
    model->selectDevice(iPhone());
    EXPECT_EQ(namesOf(model->favorites()), QStringList({ "Reports" }));
}

TEST_F(DeviceSidebarModelTest, MovingAFavoriteReordersOnlyThatDevicesEntries)
{
    loadDevices();
    addFavorite(turboPhoneUdid, "A", "/sdcard/A");
    addFavorite(turboPhoneUdid, "B", "/sdcard/B");
    addFavorite(iPhoneUdid, "Other", "/Documents", "com.example.notes");
    addFavorite(turboPhoneUdid, "C", "/sdcard/C");
    model->selectDevice(turboPhone());

    // Indices count within the selected device's own list: moving 1 to 0 swaps A and B, while the
    // other device's entry keeps its place in the shared list.
    EXPECT_TRUE(model->moveFavorite(1, 0));

    EXPECT_EQ(namesOf(model->favorites()), QStringList({ "B", "A", "C" }));
    EXPECT_EQ(namesOf(favorites.favorites()), QStringList({ "B", "A", "Other", "C" }));
    // A fresh FavoritesManager over a new settings handle reads the store, so the new order must
    // already have been written.
    EXPECT_EQ(namesOf(FavoritesManager(*store.open()).favorites()), QStringList({ "B", "A", "Other", "C" }))
        << "saved at once";
}

TEST_F(DeviceSidebarModelTest, RemovingAFavoriteRemovesExactlyThatOneAndSaves)
{
    loadDevices();
    const DeviceFavorite first = addFavorite(turboPhoneUdid, "Music", "/sdcard/Music");
    addFavorite(turboPhoneUdid, "Movies", "/sdcard/Movies");
    model->selectDevice(turboPhone());

    // Removal is by id, so the device's other favourite stays.
    model->removeFavorite(first.id);

    EXPECT_EQ(namesOf(model->favorites()), QStringList({ "Movies" }));
    EXPECT_EQ(namesOf(FavoritesManager(*store.open()).favorites()), QStringList({ "Movies" }));
}

TEST_F(DeviceSidebarModelTest, OpeningAFavoriteAsksTheWindow)
{
    loadDevices();
    const DeviceFavorite camera = addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    model->selectDevice(turboPhone());
    // Nobody listening: nothing happens.
    model->openFavorite(camera);
    // The selection is still at /sdcard from selecting the device, so the model does not navigate
    // by itself.
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard");

    QSignalSpy opened(model.get(), &DeviceSidebarModel::favoriteOpened);
    model->openFavorite(camera);
    ASSERT_EQ(opened.size(), 1);
    // With a listener connected, the favourite reaches favoriteOpened unchanged.
    EXPECT_EQ(opened.first().first().value<DeviceFavorite>(), camera);
}

TEST_F(DeviceSidebarModelTest, RescanFetchesEveryDetailAgain)
{
    loadDevices();
    // Counts the recorded Android fetches first, so the assertion below measures only the rescan's
    // own fetches.
    const qsizetype fetchesBefore = androidFetchesSoFar().size();
    QSignalSpy rescans(model.get(), &DeviceSidebarModel::rescanRequested);

    model->rescan();

    EXPECT_EQ(rescans.size(), 1);
    ASSERT_TRUE(waitUntilIdle(*manager));
    // The rescan adds two Android fetches, one for each phone whose details the fixture records.
    // The MTP phone is fetched through the file service instead.
    EXPECT_EQ(androidFetchesSoFar().size(), fetchesBefore + 2) << "both phones with recorded details";
    // The last iOS fetch must be for the iPhone with the second flag off and the third on, which
    // the message ties to asking for the storage figures again.
    EXPECT_EQ(iosFetchesSoFar().last(), (IOSFetch { iPhoneUdid, false, true }))
        << "the storage figures again";
}

TEST_F(DeviceSidebarModelTest, ReleasingTheUSBLockGoesThroughTheReleaser)
{
    loadDevices();
    manager->setHasUSBConflict(true);
    int kills = 0;
    // A releaser whose first callback counts its calls and whose second always returns false.
    model->setUSBLockReleaser(USBLockReleaser([&] { ++kills; }, [] { return false; }));

    model->releaseUSBLock();

    EXPECT_EQ(kills, 1);
    // Releasing clears the manager's conflict flag. The wait lets any work started by the release
    // finish before teardown.
    EXPECT_FALSE(manager->hasUSBConflict());
    ASSERT_TRUE(waitUntilIdle(*manager));
}

} // namespace

namespace {

TEST_F(DeviceSidebarModelTest, ChoosingAnotherDeviceDropsTheAppAndOpensAPhoneAtItsTop)
{
    loadDevices();
    const AppInfo notes { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, false };
    model->selectDevice(turboPhone());
    // The first shortcut opens the camera folder on the turbo phone.
    model->selectShortcut(QuickShortcut::all().first());
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/DCIM/Camera");

    model->selectDevice(mtpPhoneRecord());
    // Switching to a different phone resets the Android path to /sdcard instead of keeping the
    // previous phone's folder.
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard");

    model->selectShortcut(QuickShortcut::all().last());
    selection.setSelectedApp(notes);
    model->selectDevice(iPhone());
    // Switching to the iPhone clears the selected app but leaves the Android path text as it was.
    EXPECT_FALSE(selection.selectedApp());
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/Documents") << "an iOS device keeps the folder text";

    selection.setSelectedApp(notes);
    model->selectDevice(iPhone());
    // Selecting the device that is already selected keeps its app.
    EXPECT_EQ(selection.selectedApp(), notes) << "the same device keeps its app";
}

} // namespace

namespace {

// The phone's figures are refreshed while an upload holds it (the phone keeps the upload's data at a
// gate): the periodic refresh and a device event's refresh skip it and the row keeps its battery level and
// storage; once the upload has ended, the next refresh reads the phone again.
TEST_F(DeviceSidebarModelTest, ARefreshWhileAnUploadHoldsThePhoneKeepsItsFigures)
{
    loadDevices();
    // The row as shown before the upload, with a battery level of 72 read from the simulated
    // phone.
    const DeviceRowModel shown = DeviceRowModel::make(mtpPhoneRecord());
    ASSERT_EQ(shown.battery, BatteryIndicator::forLevel(72));
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    // A small local file to upload.
    QFile photo(local.filePath("photo.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg");
    photo.close();

    // The simulated phone stops before answering the sendObject command, so the upload stays in
    // progress for as long as the hold lasts.
    mtpPhone.holdCommand(
        [](const SimulatedMTPResponder::Command& command) {
            return command.code == rawValue(MTPOperationCode::sendObject);
        },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);
    const QUuid upload
        = queue->enqueueUpload(photo.fileName(), QStringLiteral("/sdcard"), nullptr, true, mtpPhoneRecord());
    // Waits until the upload has actually reached the held command.
    ASSERT_TRUE(waitUntil([&] { return mtpPhone.isHolding(); }));
    // Changes the battery during the hold; a refresh that read the phone would show 70.
    mtpPhone.setBatteryLevel(70);
    manager->refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(*manager));
    manager->refreshDeviceList(true);
    ASSERT_TRUE(waitUntilIdle(*manager));
    // After both kinds of refresh, the row still equals the one shown before the upload.
    EXPECT_EQ(DeviceRowModel::make(mtpPhoneRecord()), shown);
    // No command reached the phone and was refused while the hold lasted.
    EXPECT_EQ(mtpPhone.refusedCommands().size(), 0u);

    mtpPhone.releaseHold();
    // A job missing from the queue reads as the status of a default TransferJob.
    const auto status = [&] { return queue->job(upload).value_or(TransferJob()).status; };
    // Waits for any end state, then requires that it is completion.
    ASSERT_TRUE(waitUntil([&] {
        return status() != TransferJob::TransferStatus::queued
            && status() != TransferJob::TransferStatus::inProgress;
    }));
    EXPECT_EQ(status(), TransferJob::TransferStatus::completed);
    manager->refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(*manager));
    // With the upload over, the next refresh reads the phone again and picks up 70.
    EXPECT_EQ(mtpPhoneRecord().batteryLevel, 70);
    EXPECT_EQ(mtpPhoneRecord().volumes.size(), 1);
}

} // namespace
