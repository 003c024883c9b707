// The answers of the browser's dialogs over an app container of the simulated iPhone, and the
// favourites that a deletion removes.

#include "FileBrowserTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Browser/BrowserDialogActions.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A device and an app that differ from the simulated ones, so that their favourites can sit beside
// this pane's and be checked to survive a deletion.
const QString otherDevice = QStringLiteral("00008030-OTHER");
const QString otherApp = QStringLiteral("com.example.other");

class BrowserDialogActionsTest : public ::testing::Test {
protected:
    // The container is filled before SetUp connects the view model. "/AB" sits beside "/A" to show
    // that a mere name prefix is not treated as being below a folder.
    BrowserDialogActionsTest()
    {
        device.container->makeFolder("/A/x");
        device.container->makeFolder("/AB");
        device.container->makeFolder("/B/C/y");
        device.container->writeFile("/B/file.txt", "f");
        device.container->writeFile("/file.txt", "f");
    }

    // The actions are given the simulated device's udid and bundle id, which is what lets them
    // match the favourites added with the defaults of addFavorite.
    void SetUp() override
    {
        viewModel = FileBrowserTesting::connectedToSimulatedApp();
        actions = std::make_unique<BrowserDialogActions>(
            *viewModel, &favorites, SimulatedAppDevice::udid, SimulatedAppDevice::bundleId);
    }

    // The actions hold a reference to the view model, so they are reset first. Pending events are
    // then handled before the remaining members are destroyed.
    void TearDown() override
    {
        actions.reset();
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    // The result is whatever waitUntil reports, and tests assert on it, so an operation that never
    // finishes fails the test.
    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // The favourite is named after the last path section, e.g. "/B/C/y" gives "y".
    void addFavorite(const QString& path, const QString& udid = SimulatedAppDevice::udid,
        const std::optional<QString>& app = SimulatedAppDevice::bundleId)
    {
        favorites.addFavorite(udid, path.section('/', -1), path, app);
    }
    // "<device> <app> <path>", the device and app named "this", "other" or "-" (none).
    QStringList favoritePaths() const
    {
        QStringList paths;
        for (const DeviceFavorite& favorite : favorites.favorites()) {
            // For example, a favourite of the other device for this app at "/A" reads "other this
            // /A".
            const QString deviceName = favorite.deviceUDID == SimulatedAppDevice::udid ? "this" : "other";
            const QString appName = !favorite.appBundleId               ? "-"
                : *favorite.appBundleId == SimulatedAppDevice::bundleId ? "this"
                                                                        : "other";
            paths.append(deviceName + " " + appName + " " + favorite.path);
        }
        return paths;
    }
    // Deletion acts on the view model's selection, so the identities (the paths here) are selected
    // first.
    bool deleteSelection(const QSet<QString>& identities)
    {
        viewModel->setSelectedItems(identities);
        // Finishes once the favourites have been cleaned.
        return settle(actions->deleteSelection());
    }

    // Members are built in order: the device, the temporary store, the settings opened from it,
    // and then the favourites reading those settings.
    SimulatedAppDevice device;
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    std::unique_ptr<FileBrowserViewModel> viewModel;
    std::unique_ptr<BrowserDialogActions> actions;
};

TEST_F(BrowserDialogActionsTest, DeletingFoldersRemovesTheFavouritesAtAndBelowThem)
{
    // The pane ends on "/", where the three entries selected below are listed, after first
    // visiting "/B".
    ASSERT_TRUE(settle(viewModel->navigateTo("/B", true)));
    ASSERT_TRUE(settle(viewModel->navigateTo("/", true)));
    // "/A/" with a trailing slash counts as "/A" and goes with it. "/AB" only shares a prefix and
    // stays.
    for (const QString& path : { "/A", "/A/x", "/A/", "/AB", "/B", "/B/C/y" })
        addFavorite(path);
    // These three favourites at "/A" belong to another device, another app, or no app, so the
    // deletion keeps them.
    addFavorite("/A", otherDevice);
    addFavorite("/A", SimulatedAppDevice::udid, otherApp);
    addFavorite("/A", SimulatedAppDevice::udid, std::nullopt);

    ASSERT_TRUE(deleteSelection({ "/A", "/B", "/file.txt" }));
    EXPECT_FALSE(device.container->exists("/A"));
    EXPECT_FALSE(device.container->exists("/B"));
    EXPECT_FALSE(device.container->exists("/file.txt"));
    EXPECT_EQ(
        favoritePaths(), QStringList({ "this this /AB", "other this /A", "this other /A", "this - /A" }));
}

TEST_F(BrowserDialogActionsTest, AFolderThatCouldNotBeDeletedKeepsItsFavourites)
{
    addFavorite("/A/x");
    addFavorite("/B/C");
    // Deleting "/A/x" is refused, so "/A" survives with its favourite. "/B" goes and takes the
    // "/B/C" favourite below it, and the single failure names the selected folder.
    device.container->changeFaults([](SimulatedAFCFaults& faults) {
        faults.pathStatuses["/A/x"] = SimulatedAFCFaults::permissionDenied;
    });
    ASSERT_TRUE(deleteSelection({ "/A", "/B" }));
    EXPECT_TRUE(device.container->exists("/A"));
    EXPECT_FALSE(device.container->exists("/B"));
    EXPECT_EQ(favoritePaths(), QStringList({ "this this /A/x" }));
    ASSERT_EQ(viewModel->operationFailures().size(), 1);
    EXPECT_TRUE(viewModel->operationFailures().first().startsWith("Failed to delete A: "))
        << viewModel->operationFailures().first().toStdString();
}

TEST_F(BrowserDialogActionsTest, AFolderHiddenByTheFilterIsNeitherDeletedNorForgotten)
{
    addFavorite("/A");
    addFavorite("/AB");
    // The filter "AB" hides "/A": although selected, it is neither deleted nor forgotten.
    viewModel->setSearchText("AB");
    ASSERT_TRUE(deleteSelection({ "/A", "/AB" }));
    EXPECT_TRUE(device.container->exists("/A"));
    EXPECT_FALSE(device.container->exists("/AB"));
    EXPECT_EQ(favoritePaths(), QStringList({ "this this /A" }));
}

// A second manager over the same settings, paired with actions that have no bundle id. A favourite
// added without an app matches such a pane and is removed.
TEST_F(BrowserDialogActionsTest, AnAndroidPaneMatchesFavouritesWithoutAnApp)
{
    FavoritesManager androidFavorites(*settings);
    androidFavorites.addFavorite(SimulatedAppDevice::udid, "A", "/A");
    BrowserDialogActions androidActions(
        *viewModel, &androidFavorites, SimulatedAppDevice::udid, std::nullopt);
    viewModel->setSelectedItems({ "/A" });
    const QFuture<void> deleting = androidActions.deleteSelection();
    ASSERT_TRUE(settle(deleting));
    EXPECT_TRUE(androidFavorites.favorites().isEmpty());
}

TEST_F(BrowserDialogActionsTest, CreateAndRenameHandTheNamesAsTyped)
{
    // The untrimmed name still creates "/Trips", and an all-blank name ends as the empty-name
    // failure.
    ASSERT_TRUE(settle(actions->createFolder("  Trips ")));
    EXPECT_TRUE(device.container->exists("/Trips"));
    ASSERT_TRUE(settle(actions->createFolder("   ")));
    EXPECT_EQ(viewModel->operationFailures(), QStringList({ "A name cannot be empty" }));

    ASSERT_TRUE(settle(viewModel->navigateTo("/", false)));
    // At the root the folders come first, so the last entry listed is the file.
    const FileItem file = viewModel->filteredItems().last();
    ASSERT_EQ(file.name, "file.txt");
    // Renaming onto the existing "AB" is recorded as a failure. The next rename, with a trailing
    // space, lands as "/renamed.txt".
    ASSERT_TRUE(settle(actions->rename(file, "AB")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ "Failed to rename file.txt: An item named \"AB\" already exists" }));
    ASSERT_TRUE(settle(actions->rename(file, "renamed.txt ")));
    EXPECT_TRUE(device.container->exists("/renamed.txt"));
}

} // namespace
