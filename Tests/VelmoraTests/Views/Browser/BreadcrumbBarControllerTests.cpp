// The path bar's rules over a pane of the simulated iPhone: history, crumbs, favourites, view mode and
// the filter field.

#include "BrowserPaneFixture.h"

#include "Fixtures/EventWait.h"
#include "Views/Browser/BreadcrumbBarController.h"

namespace {

class BreadcrumbBarControllerTest : public BrowserPaneFixture {
protected:
    void SetUp() override
    {
        // Each requested path is recorded and then opened through the view model with true as the
        // second argument, so crumb clicks really change the folder and the tests can check both
        // the request and its effect.
        controller.setOnNavigate([this](const QString& path) {
            navigations.append(path);
            viewModel->navigateTo(path, true);
        });
        // Placing the controller on the simulated iPhone and the journal app gives it a device and
        // an app, which favourites and the apps button need.
        controller.setLocation(iPhone(), journal());
    }

    // Flattens each stored favourite into "udid|name|path|bundle|app", with "-" for an absent app
    // field, so a test compares the whole store as a single list.
    QStringList favoriteEntries() const
    {
        QStringList entries;
        for (const DeviceFavorite& favorite : favorites.favorites())
            entries.append(QStringList { favorite.deviceUDID, favorite.name, favorite.path,
                favorite.appBundleId.value_or("-"), favorite.appName.value_or("-") }
                               .join(QLatin1Char('|')));
        return entries;
    }

    QStringList navigations;
    // Built over the fixture's view model and favourites store; the navigate hook set in SetUp
    // captures this, so it runs against these same members.
    BreadcrumbBarController controller { *viewModel, &favorites };
};

// Renders each crumb as "name -> path", marking the current one, so the whole trail is compared in
// one expectation.
QStringList crumbsOf(const QList<BreadcrumbBarController::Crumb>& crumbs)
{
    QStringList shown;
    for (const auto& crumb : crumbs)
        shown.append(crumb.name + " -> " + crumb.path + (crumb.isCurrent ? " (current)" : ""));
    return shown;
}

} // namespace

TEST_F(BreadcrumbBarControllerTest, CrumbsFollowTheFolderOnScreenWithTheLastCurrent)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(open({ "/Documents", "/Documents/Trips" }));
    // The root crumb takes the app's name rather than the path's, and only the last crumb is
    // current.
    EXPECT_EQ(crumbsOf(controller.crumbs()),
        QStringList({ "Journal -> /", "Documents -> /Documents", "Trips -> /Documents/Trips (current)" }));
}

TEST_F(BreadcrumbBarControllerTest, BackAndForwardFollowTheHistory)
{
    ASSERT_TRUE(connectToApp());
    // Connecting opens the root, which becomes the first history entry at index 0.
    EXPECT_EQ(viewModel->historyIndex(), 0);
    EXPECT_FALSE(controller.canGoBack());
    EXPECT_FALSE(controller.canGoForward());

    ASSERT_TRUE(open({ "/Documents", "/Documents/Trips" }));
    EXPECT_TRUE(controller.canGoBack());
    controller.goBack();
    ASSERT_TRUE(
        waitUntil([&] { return viewModel->currentPath() == "/Documents" && !viewModel->isLoading(); }));
    EXPECT_TRUE(controller.canGoForward());
    controller.goForward();
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentPath() == "/Documents/Trips"; }));
    EXPECT_FALSE(controller.canGoForward());
}

TEST_F(BreadcrumbBarControllerTest, BackIsDisabledBeforeTheFirstFolder)
{
    // Nothing has been opened without a connection, so the index is -1 and back stays disabled.
    EXPECT_EQ(viewModel->historyIndex(), -1);
    EXPECT_FALSE(controller.canGoBack());
}

TEST_F(BreadcrumbBarControllerTest, ACrumbClickNavigatesAndOnlyTheCurrentFoldersClearsTheFilter)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(open({ "/Documents" }));
    viewModel->setSearchText("b");

    // A click on the current folder's crumb clears the filter at once and still reports the
    // navigation.
    controller.clickCrumb("/Documents");
    EXPECT_EQ(viewModel->searchText(), QString());
    EXPECT_EQ(navigations, QStringList({ "/Documents" }));

    viewModel->setSearchText("b");
    // A click on another crumb leaves the filter alone; the view model clears it once the other
    // folder has opened.
    controller.clickCrumb("/");
    EXPECT_EQ(navigations, QStringList({ "/Documents", "/" }));
    // The view model empties the filter itself once it has opened another folder.
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentPath() == "/" && !viewModel->isLoading(); }));
    // Going back to the current folder added no second "/Documents", while the crumb click on "/"
    // appends a new entry rather than stepping back through history.
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents", "/" }));
}

TEST_F(BreadcrumbBarControllerTest, TheAppsButtonShowsWhenSetAndNotOnAnAndroidPhone)
{
    // The button needs its callback, so it stays hidden until setOnBackToApps has given one.
    EXPECT_FALSE(controller.showsAppsButton());
    int backToApps = 0;
    controller.setOnBackToApps([&] { ++backToApps; });
    // No device yet counts as not Android.
    EXPECT_TRUE(controller.showsAppsButton());
    ASSERT_TRUE(connectToApp());
    // The simulated iPhone is not Android, so connecting keeps the button.
    EXPECT_TRUE(controller.showsAppsButton());
    controller.backToApps();
    EXPECT_EQ(backToApps, 1);
}

TEST_F(BreadcrumbBarControllerTest, TheStarTogglesTheFavouriteOfTheFolderOnScreen)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(open({ "/Documents", "/Documents/Trips" }));
    EXPECT_TRUE(controller.showsFavorites());
    EXPECT_FALSE(controller.isCurrentFolderFavorite());
    // The key names the translated text for the star or menu action, here the add action because
    // the folder is not yet a favourite.
    EXPECT_EQ(controller.favoriteActionKey("/Documents/Trips"), "browser.addToFavorites");

    // The new favourite takes the last path component as its name and the journal app's bundle id
    // and name.
    controller.toggleCurrentFolderFavorite();
    EXPECT_EQ(favoriteEntries(),
        QStringList({ SimulatedAppDevice::udid + "|Trips|/Documents/Trips|" + SimulatedAppDevice::bundleId
            + "|Journal" }));
    EXPECT_TRUE(controller.isCurrentFolderFavorite());
    EXPECT_EQ(controller.favoriteActionKey("/Documents/Trips"), "browser.removeFromFavorites");
    // Stored at once.
    EXPECT_EQ(FavoritesManager(*settingsFile.open()).favorites().size(), 1);

    controller.toggleCurrentFolderFavorite();
    EXPECT_TRUE(favoriteEntries().isEmpty());
    EXPECT_TRUE(FavoritesManager(*settingsFile.open()).favorites().isEmpty());
}

TEST_F(BreadcrumbBarControllerTest, RemovingTakesEveryDuplicateAndKeepsTheOthersInOrder)
{
    const QString udid = SimulatedAppDevice::udid;
    const QString app = SimulatedAppDevice::bundleId;
    // Four favourites on the same device and app, two of which share the path "/Trips" under
    // different names.
    favorites.setFavorites({
        { QUuid::createUuid(), udid, "A", "/A", app, "Journal", QDateTime::currentDateTimeUtc() },
        { QUuid::createUuid(), udid, "Trips", "/Trips", app, "Journal", QDateTime::currentDateTimeUtc() },
        { QUuid::createUuid(), udid, "B", "/B", app, "Journal", QDateTime::currentDateTimeUtc() },
        { QUuid::createUuid(), udid, "Trips again", "/Trips", app, "Journal",
            QDateTime::currentDateTimeUtc() },
    });
    // Toggling a path that is already a favourite removes every entry with that path, both Trips
    // entries here, and keeps A and B in their order.
    controller.toggleFavorite("/Trips", "Trips");
    QStringList names;
    for (const DeviceFavorite& favorite : favorites.favorites())
        names.append(favorite.name);
    EXPECT_EQ(names, QStringList({ "A", "B" }));

    // Three toggles add, remove and add again, which leaves A, B and one Trips entry, three in
    // all.
    controller.toggleFavorite("/Trips", "Trips");
    controller.toggleFavorite("/Trips", "Trips");
    controller.toggleFavorite("/Trips", "Trips");
    EXPECT_EQ(favorites.favorites().size(), 3);
}

TEST_F(BreadcrumbBarControllerTest, FavouritesOfOnePathDifferByApp)
{
    // This controller sits on the iPhone under the journal app, so the favourite records that app.
    controller.toggleFavorite("/Inbox", "Inbox");
    EXPECT_TRUE(controller.isFavorite("/Inbox"));

    // The same device and path under another app, and under the device's own storage.
    BreadcrumbBarController otherApp(*viewModel, &favorites);
    // The same device and path under another bundle id is not a match, since the app is part of a
    // favourite's identity.
    otherApp.setLocation(iPhone(), AppInfo { "com.example.other", "Other", true, true });
    EXPECT_FALSE(otherApp.isFavorite("/Inbox"));
    BreadcrumbBarController ownStorage(*viewModel, &favorites);
    // No app means the device's own storage, which is a separate place from any app's folder.
    ownStorage.setLocation(iPhone(), std::nullopt);
    EXPECT_FALSE(ownStorage.isFavorite("/Inbox"));

    // The favourite for the device's storage stores no app fields, and the app's favourite of the
    // same path stays.
    ownStorage.toggleFavorite("/Inbox", "Inbox");
    ASSERT_EQ(favorites.favorites().size(), 2);
    EXPECT_EQ(favorites.favorites().constLast().appBundleId, std::nullopt);
    EXPECT_EQ(favorites.favorites().constLast().appName, std::nullopt);
    EXPECT_TRUE(controller.isFavorite("/Inbox"));
}

TEST_F(BreadcrumbBarControllerTest, WithoutADeviceThereAreNoFavourites)
{
    // With no setLocation call the controller has no device, so it offers no star and no action
    // key.
    BreadcrumbBarController noDevice(*viewModel, &favorites);
    EXPECT_FALSE(noDevice.showsFavorites());
    EXPECT_EQ(noDevice.favoriteActionKey("/"), std::nullopt);
    // Toggling without a device leaves the store empty.
    noDevice.toggleCurrentFolderFavorite();
    EXPECT_TRUE(favorites.favorites().isEmpty());
}

TEST_F(BreadcrumbBarControllerTest, TheViewModeSwitchWritesTheViewModel)
{
    // The controller reads the view model's mode, which starts as list.
    EXPECT_EQ(controller.viewMode(), ViewMode::list);
    controller.setViewMode(ViewMode::grid);
    EXPECT_EQ(viewModel->viewMode(), ViewMode::grid);
}

TEST_F(BreadcrumbBarControllerTest, TheFilterFieldFiltersTheListingAndMovesItsSelection)
{
    ASSERT_TRUE(connectToApp());
    int submitted = 0;
    controller.setOnSubmitFilter([&] { ++submitted; });
    // These are the callbacks a search field uses to write its text, move the selection and
    // submit.
    const SearchFieldController::Actions actions = controller.filterFieldActions();

    actions.writeText("read");
    EXPECT_EQ(viewModel->searchText(), "read");
    // Only one entry of the root listing matches "read".
    ASSERT_EQ(viewModel->filteredItems().size(), 1);
    // Moving down from the field selects the first filtered entry.
    actions.onMoveDown();
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/readme.txt" }));
    // With the filter emptied, a move down and then up still leaves exactly one entry selected.
    actions.writeText("");
    actions.onMoveDown();
    actions.onMoveUp();
    EXPECT_EQ(viewModel->selectedItems().size(), 1);
    // Submitting is forwarded to the callback given by setOnSubmitFilter.
    actions.onSubmit();
    EXPECT_EQ(submitted, 1);
}

TEST_F(BreadcrumbBarControllerTest, WithoutAFavouritesStoreThereAreNoFavourites)
{
    // A null store turns favourites off even though the controller has a device and an app.
    BreadcrumbBarController noStore(*viewModel, nullptr);
    noStore.setLocation(iPhone(), journal());
    EXPECT_FALSE(noStore.showsFavorites());
    EXPECT_FALSE(noStore.isFavorite("/"));
    EXPECT_EQ(noStore.favoriteActionKey("/"), std::nullopt);
    // Toggling without a store must simply return; the test passes if nothing crashes.
    noStore.toggleCurrentFolderFavorite();
}
