// The browser pane's rules without a window, over an app container of the simulated iPhone: the
// browsing context it gives the sync manager, refreshing after a sync run, opening the selection or the
// only match of the filter, the title and the device tests.

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ContentState = FileBrowserController::ContentState;

// The simulated device's udid with a name; no platform is set here.
DeviceInfo iPhone()
{
    DeviceInfo device;
    device.udid = SimulatedAppDevice::udid;
    device.deviceName = QStringLiteral("Ana's iPhone");
    return device;
}

class FileBrowserControllerTest : public ::testing::Test {
protected:
    FileBrowserControllerTest()
    {
        // "note" later matches only notes.md, and Trips is the one folder to enter or rename.
        device.container->writeFile("/Documents/a.txt", "a");
        device.container->writeFile("/Documents/notes.md", "n");
        device.container->makeFolder("/Documents/Trips");
    }

    void TearDown() override
    {
        // The pane is destroyed first, then events it queued are run, so none reach the next test.
        controller.reset();
        QCoreApplication::processEvents();
    }

    // Builds the pane with only the sync manager in its environment. Assigning to controller
    // destroys any earlier pane first.
    FileBrowserController& make(FileBrowserController::Inputs inputs)
    {
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        browsing.notifications = &AppNotifications::shared();
        controller = std::make_unique<FileBrowserController>(std::move(inputs),
            FileBrowserController::Environment { nullptr, &sync, nullptr }, transfers, browsing);
        return *controller;
    }
    // A pane on the Journal container at /Documents, returned only after initializeConnection's
    // future has finished.
    FileBrowserController& connectedToJournal()
    {
        FileBrowserController::Inputs inputs;
        inputs.device = iPhone();
        inputs.app = journal;
        inputs.initialPath = QStringLiteral("/Documents");
        FileBrowserController& made = make(inputs);
        const QFuture<void> connecting = made.initializeConnection();
        EXPECT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        return made;
    }
    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }

    SimulatedAppDevice device;
    TemporarySettings store;
    // store must be declared before settings, and settings before sync, because each is
    // initialised from the one before.
    std::unique_ptr<QSettings> settings = store.open();
    SyncManager sync { *settings };
    TransferViewModel transfers;
    const AppInfo journal { SimulatedAppDevice::bundleId, QStringLiteral("Journal"), true, false };
    std::unique_ptr<FileBrowserController> controller;
};

// When shown, the pane publishes its device, app and path to the sync manager, and a navigation
// updates the path. When hidden, it clears them to nullopt and "/". It clears them only while they
// are still its own.
TEST_F(FileBrowserControllerTest, TheSyncManagerFollowsThePaneWhileItIsShown)
{
    FileBrowserController& pane = connectedToJournal();
    pane.handleAppear();
    ASSERT_TRUE(sync.activeDevice());
    EXPECT_EQ(sync.activeDevice()->udid, SimulatedAppDevice::udid);
    EXPECT_EQ(sync.activeApp(), journal);
    EXPECT_EQ(sync.activeRemotePath(), "/Documents");

    ASSERT_TRUE(settle(pane.viewModel().navigateTo("/Documents/Trips", true)));
    EXPECT_EQ(sync.activeRemotePath(), "/Documents/Trips");

    pane.handleDisappear();
    EXPECT_EQ(sync.activeDevice(), std::nullopt);
    EXPECT_EQ(sync.activeApp(), std::nullopt);
    EXPECT_EQ(sync.activeRemotePath(), "/");

    // Another pane's context is left alone.
    pane.handleAppear();
    DeviceInfo other = iPhone();
    other.udid = QStringLiteral("another");
    // Another pane now holds the context, so the later handleDisappear must not clear it.
    sync.setActiveDevice(other);
    pane.handleDisappear();
    EXPECT_EQ(sync.activeDevice(), other);
}

// The pane publishes the device's own storage as the app "device.storage", with both flags set. On
// iOS the app is always named "Device Storage"; on Android it takes the phone's name, or "Android
// Storage" when there is none.
TEST_F(FileBrowserControllerTest, ADevicesOwnStorageIsPublishedAsADeviceStorageApp)
{
    struct Case {
        DevicePlatform platform;
        std::optional<QString> name;
        const char* expected;
    };
    const Case cases[] = { { DevicePlatform::iOS, "Ana's iPhone", "Device Storage" },
        { DevicePlatform::android, "Pixel 8", "Pixel 8" },
        { DevicePlatform::android, std::nullopt, "Android Storage" } };
    for (const Case& test : cases) {
        FileBrowserController::Inputs inputs;
        inputs.device.udid = QStringLiteral("X1");
        inputs.device.platform = test.platform;
        inputs.device.deviceName = test.name;
        make(inputs).handleAppear();
        ASSERT_TRUE(sync.activeApp());
        EXPECT_EQ(sync.activeApp()->bundleIdentifier, "device.storage");
        EXPECT_EQ(sync.activeApp()->displayName, test.expected);
        EXPECT_TRUE(sync.activeApp()->fileSharingEnabled);
        EXPECT_TRUE(sync.activeApp()->documentsInPlace);
        // One pane per row, so the next handleAppear is not mixed with this one.
        controller.reset();
    }
}

// A sync completion notice lists the folder again, so the new file appears. History keeps its
// single /Documents entry, because the listing is not a navigation.
TEST_F(FileBrowserControllerTest, AFinishedSyncRunListsTheFolderAgainWithoutAHistoryEntry)
{
    FileBrowserController& pane = connectedToJournal();
    pane.handleAppear();
    device.container->writeFile("/Documents/synced.txt", "s");
    QSignalSpy listed(&pane.viewModel(), &FileBrowserViewModel::itemsChanged);
    // An empty SyncPair is enough to trigger the listing.
    AppNotifications::shared().postSyncDidComplete(SyncPair {});
    ASSERT_TRUE(waitForSignal(listed));
    QStringList names;
    for (const FileItem& item : pane.viewModel().items())
        names.append(item.name);
    EXPECT_TRUE(names.contains("synced.txt"));
    EXPECT_EQ(pane.viewModel().history(), QStringList({ "/Documents" }));

    // A pane that is not shown does not follow sync runs.
    pane.handleDisappear();
    listed.clear();
    // processEvents gives a wrongly subscribed pane its chance to relist before the count is
    // checked.
    AppNotifications::shared().postSyncDidComplete(SyncPair {});
    QCoreApplication::processEvents();
    EXPECT_EQ(listed.count(), 0);
}

// Two selected entries open nothing. With nothing selected and one match of the filter, that match
// is previewed through previewRequested. One selected folder is entered with a history entry.
TEST_F(FileBrowserControllerTest, OpenOpensTheSelectionOrTheFiltersOnlyMatch)
{
    FileBrowserController& pane = connectedToJournal();
    FileBrowserViewModel& model = pane.viewModel();
    QSignalSpy previews(&pane, &FileBrowserController::previewRequested);

    // Two selected and no filter: nothing.
    model.setSelectedItems({ "/Documents/a.txt", "/Documents/notes.md" });
    pane.openOrPreviewSelection();
    EXPECT_EQ(previews.count(), 0);

    // The filter leaves one file: it is previewed without being selected.
    model.setSearchText("note");
    model.setSelectedItems({});
    pane.openOrPreviewSelection();
    ASSERT_EQ(previews.count(), 1);
    EXPECT_EQ(previews.at(0).at(0).value<FileItem>().name, "notes.md");

    // One selected folder is entered and recorded.
    model.setSearchText("");
    model.setSelectedItems({ "/Documents/Trips" });
    pane.openOrPreviewSelection();
    ASSERT_TRUE(waitUntil([&] { return model.currentPath() == "/Documents/Trips" && !model.isLoading(); }));
    EXPECT_EQ(model.history(), QStringList({ "/Documents", "/Documents/Trips" }));
}

// Only entries the filter shows count towards a single selection. canRename, canDownload and
// renameSelected follow the same count.
TEST_F(FileBrowserControllerTest, SelectionLookupsGiveTheOneShownEntry)
{
    FileBrowserController& pane = connectedToJournal();
    FileBrowserViewModel& model = pane.viewModel();
    model.setSelectedItems({ "/Documents/Trips" });
    EXPECT_EQ(model.selectedSingleItem().value_or(FileItem()).name, "Trips");
    // The single selected entry is a folder, so there is no single file.
    EXPECT_EQ(model.selectedSingleFileItem(), std::nullopt);
    EXPECT_TRUE(pane.canRename());
    model.setSelectedItems({ "/Documents/a.txt" });
    EXPECT_EQ(model.selectedSingleFileItem().value_or(FileItem()).name, "a.txt");
    model.setSearchText("notes");
    EXPECT_EQ(model.selectedSingleItem(), std::nullopt) << "hidden by the filter";
    EXPECT_FALSE(pane.canRename()) << "what the filter hides is not renamed";
    EXPECT_FALSE(pane.canDownload()) << "nor downloaded";
    QSignalSpy renames(&pane, &FileBrowserController::renameRequested);
    pane.renameSelected();
    EXPECT_EQ(renames.count(), 0);
    // One shown of two selected entries is a single entry; the one the filter hides does not count.
    model.setSelectedItems({ "/Documents/a.txt", "/Documents/notes.md" });
    // "notes" hides a.txt, so notes.md is the only selected entry shown.
    EXPECT_EQ(model.selectedSingleItem().value_or(FileItem()).name, "notes.md");
    EXPECT_TRUE(pane.canRename());
    EXPECT_TRUE(pane.canDownload());
    model.setSearchText("");
    EXPECT_EQ(model.selectedSingleItem(), std::nullopt) << "both shown";
    EXPECT_FALSE(pane.canRename());
}

// An iOS pane with no name or an empty one is titled "iOS Device". A locked iOS device, and both
// Android rows here, report inaccessible data. Only iOS offers the way back to the app list.
TEST_F(FileBrowserControllerTest, TitlesAndTheDeviceTests)
{
    struct Case {
        DevicePlatform platform;
        std::optional<QString> name;
        bool locked;
        const char* title;
        bool inaccessible;
    };
    const Case cases[] = { { DevicePlatform::iOS, std::nullopt, false, "iOS Device", false },
        { DevicePlatform::iOS, "", true, "iOS Device", true },
        { DevicePlatform::android, std::nullopt, false, "Android Device", true },
        { DevicePlatform::android, "Pixel", true, "Pixel", true } };
    for (const Case& test : cases) {
        FileBrowserController::Inputs inputs;
        inputs.device.udid = QStringLiteral("X1");
        inputs.device.platform = test.platform;
        inputs.device.deviceName = test.name;
        inputs.device.isLocked = test.locked;
        FileBrowserController& pane = make(inputs);
        EXPECT_EQ(pane.windowTitle(), test.title);
        EXPECT_EQ(pane.isDataInaccessible(), test.inaccessible) << test.title;
        EXPECT_EQ(pane.showsBackToApps(), test.platform == DevicePlatform::iOS);
        // A new pane is loading until its first listing ends.
        EXPECT_EQ(pane.contentState(), ContentState::loading);
        controller.reset();
    }
}

} // namespace

namespace {

// The same path is a favourite both under the Journal app and in the device's own storage, beside
// a favourite folder that exists.
TEST(FileBrowserStaleFavoriteTest, AFailedFavouriteFolderOffersToRemoveOnlyItsFavourite)
{
    SimulatedAppDevice device;
    device.container->makeFolder("/Documents");
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites(*settings);
    const QString udid = SimulatedAppDevice::udid;
    favorites.addFavorite(udid, "Gone", "/Documents/Gone", SimulatedAppDevice::bundleId, "Journal");
    favorites.addFavorite(udid, "Gone", "/Documents/Gone"); // the device's own storage
    favorites.addFavorite(udid, "Docs", "/Documents", SimulatedAppDevice::bundleId, "Journal");
    TransferViewModel transfers;
    FileBrowserController::Inputs inputs;
    inputs.device = iPhone();
    inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
    inputs.initialPath = QStringLiteral("/Documents");
    FileBrowserViewModel::Dependencies browsing;
    browsing.printLine = [](const QString&) {};
    // The environment holds only the favourites manager.
    FileBrowserController pane(inputs, { nullptr, nullptr, &favorites }, transfers, browsing);
    QSignalSpy stale(&pane, &FileBrowserController::staleFavoriteFound);
    const QFuture<void> connecting = pane.initializeConnection();
    ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));

    // A folder that is not a favourite raises nothing; a favourite one does.
    const QFuture<void> missing = pane.viewModel().navigateTo("/Documents/Nowhere", true);
    ASSERT_TRUE(waitUntil([&] { return missing.isFinished(); }));
    ASSERT_TRUE(pane.viewModel().errorMessage());
    QCoreApplication::processEvents();
    EXPECT_EQ(stale.count(), 0);
    const QFuture<void> gone = pane.viewModel().navigateTo("/Documents/Gone", true);
    // Waits for the signal itself, which may come after the future finishes. processEvents then
    // lets a second emission arrive before exactly one is required.
    ASSERT_TRUE(waitUntil([&] { return gone.isFinished() && stale.count() > 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(stale.count(), 1);
    EXPECT_EQ(stale.at(0).at(0).toString(), "/Documents/Gone");

    // Only the Journal app's favourite of the path is removed. The device-storage favourite of the
    // same path and the /Documents favourite stay.
    pane.removeStaleFavorite("/Documents/Gone");
    EXPECT_FALSE(favorites.isFavorite(udid, "/Documents/Gone", SimulatedAppDevice::bundleId));
    EXPECT_TRUE(favorites.isFavorite(udid, "/Documents/Gone")) << "another app's favourite stays";
    EXPECT_TRUE(favorites.isFavorite(udid, "/Documents", SimulatedAppDevice::bundleId));
}

} // namespace
