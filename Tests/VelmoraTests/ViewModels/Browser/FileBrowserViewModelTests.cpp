// The browser's view model over an app container of the simulated iPhone: connecting, listing, opening
// folders, history, going up, crumbs, failures and the state every pane starts in.

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/AppNotifications.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Folders get a trailing "/", so one expected list checks both the kind and the order of the
// entries.
QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name + (item.isDirectory ? "/" : ""));
    return names;
}

// Each crumb becomes "name -> path", so a wrong label or a wrong target shows in one comparison.
QStringList crumbsOf(const FileBrowserViewModel& viewModel)
{
    QStringList crumbs;
    for (const PathComponent& crumb : viewModel.breadcrumbs())
        crumbs.append(crumb.name + QStringLiteral(" -> ") + crumb.path);
    return crumbs;
}

// Unlike the preview fixture, this one does not connect at construction. Each test connects when
// it needs to, so the untouched pane can also be tested.
class FileBrowserViewModelTest : public ::testing::Test {
protected:
    FileBrowserViewModelTest()
    {
        // /Documents and /Documents/Trips exist only through the files written into them. /Inbox
        // is made empty.
        device.container->writeFile("/readme.txt", "hello");
        device.container->writeFile("/Documents/b.txt", "bb");
        device.container->writeFile("/Documents/Trips/a.txt", "a");
        device.container->makeFolder("/Inbox");
    }

    void TearDown() override
    {
        // Nothing of the view model may still run against the device when it goes.
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    // Only printLine is set here. A test that needs notifications builds its own pane from these
    // dependencies.
    FileBrowserViewModel::Dependencies dependencies()
    {
        FileBrowserViewModel::Dependencies result;
        result.printLine = [this](const QString& line) { printed.append(line); };
        return result;
    }

    // Waits until the operation's result has been applied on this thread.
    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // Used after goBack, goForward and notifications, which return no future. It waits on the
    // loading flag instead.
    bool waitUntilLoaded() const
    {
        return waitUntil([&] { return !viewModel->isLoading(); });
    }
    // The app name "Journal" becomes the label of the root crumb. With no target path the pane
    // opens "/".
    bool connectToApp(const std::optional<QString>& targetPath = std::nullopt)
    {
        return settle(viewModel->connect(SimulatedAppDevice::udid, SimulatedAppDevice::bundleId,
            QStringLiteral("Journal"), std::nullopt, targetPath));
    }

    SimulatedAppDevice device;
    QStringList printed;
    // This pane has no private root and no notifications.
    std::unique_ptr<FileBrowserViewModel> viewModel = std::make_unique<FileBrowserViewModel>(dependencies());
};

TEST_F(FileBrowserViewModelTest, ANewPaneIsLoadingAtTheRoot)
{
    // A new pane reports loading before any connect has been made. A navigation without a client
    // clears that flag (WithoutAClientNothingIsListed).
    EXPECT_TRUE(viewModel->isLoading());
    // Before a connect, the root crumb is labeled "Root". After a connect it takes the app name.
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Root -> /" }));
    EXPECT_EQ(viewModel->viewMode(), ViewMode::list);
    // The history index is -1 while the history is empty.
    EXPECT_EQ(viewModel->historyIndex(), -1);
    EXPECT_TRUE(viewModel->history().isEmpty());
    EXPECT_FALSE(viewModel->canGoForward());
    EXPECT_EQ(viewModel->sortOrder(), FileSortOrder({ { FileSortField::name, Qt::AscendingOrder } }));
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_EQ(viewModel->rootPath(), "/");
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
    EXPECT_EQ(viewModel->lastSelectedItemID(), std::nullopt);
    EXPECT_EQ(viewModel->searchText(), QString());
    // "Documents" is the app name until a connect supplies another one.
    EXPECT_EQ(viewModel->appName(), "Documents");
    EXPECT_EQ(viewModel->activeDevice(), std::nullopt);
    EXPECT_EQ(viewModel->afcClient(), nullptr);
    EXPECT_FALSE(viewModel->isAndroidPane());
    EXPECT_EQ(viewModel->typeaheadBuffer(), QString());
    EXPECT_EQ(viewModel->lastTypeaheadTime(), std::nullopt);
}

TEST(ViewModeTest, RawValuesInPickerOrder)
{
    // The picker lists its view modes in this order: list first, then grid.
    ASSERT_EQ(allViewModes.size(), 2u);
    EXPECT_EQ(rawValue(allViewModes[0]), "list");
    EXPECT_EQ(rawValue(allViewModes[1]), "grid");
    EXPECT_EQ(viewModeFromRaw("grid"), ViewMode::grid);
    // Parsing is case-sensitive, so "Grid" is not a view mode.
    EXPECT_EQ(viewModeFromRaw("Grid"), std::nullopt);
}

TEST_F(FileBrowserViewModelTest, ConnectListsTheContainersRoot)
{
    // The pane starts out loading, so a successful connect emits the change signal once, when
    // loading ends.
    QSignalSpy loading(viewModel.get(), &FileBrowserViewModel::isLoadingChanged);
    ASSERT_TRUE(connectToApp());

    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(loading.count(), 1);
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    // Folders are listed before files, each group by name.
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Documents/", "Inbox/", "readme.txt" }));
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_EQ(viewModel->rootPath(), "/");
    EXPECT_EQ(viewModel->history(), QStringList({ "/" }));
    EXPECT_EQ(viewModel->historyIndex(), 0);
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Journal -> /" }));
    ASSERT_NE(viewModel->afcClient(), nullptr);
    EXPECT_EQ(viewModel->afcClient()->bundleId(), SimulatedAppDevice::bundleId);
    // Without a device record the pane has a placeholder for the identifier.
    ASSERT_TRUE(viewModel->activeDevice());
    EXPECT_EQ(viewModel->activeDevice()->udid, SimulatedAppDevice::udid);
    EXPECT_EQ(viewModel->activeDevice()->platform, DevicePlatform::iOS);
    EXPECT_EQ(viewModel->activeDevice()->protocolMode, ProtocolMode::afc);
    // Without a device record the handle is 0 and the device name is empty.
    EXPECT_EQ(viewModel->activeDevice()->handle, 0u);
    EXPECT_EQ(viewModel->activeDevice()->deviceName, std::nullopt);
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelTest, ConnectOpensTheTargetFolderOfTheDevicesRecord)
{
    DeviceInfo phone;
    phone.udid = SimulatedAppDevice::udid;
    phone.handle = 7;
    phone.deviceName = QStringLiteral("Test iPhone");
    // A filter and a selection are set first, to show that connect clears them as soon as it is
    // called.
    viewModel->setSearchText("old filter");
    viewModel->setSelectedItems({ "/x" });

    const QFuture<void> connecting = viewModel->connect(SimulatedAppDevice::udid,
        SimulatedAppDevice::bundleId, QStringLiteral("Journal"), phone, "/Documents/Trips");
    // The filter and the selection go at once; the pane loads.
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_EQ(viewModel->searchText(), QString());
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
    ASSERT_TRUE(settle(connecting));

    // The device record is kept exactly as passed.
    EXPECT_EQ(viewModel->activeDevice(), phone);
    EXPECT_EQ(viewModel->currentPath(), "/Documents/Trips");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "a.txt" }));
    // The target folder starts the history, and the root is not added before it.
    EXPECT_EQ(viewModel->history(), QStringList({ "/Documents/Trips" }));
    EXPECT_EQ(crumbsOf(*viewModel),
        QStringList({ "Journal -> /", "Documents -> /Documents", "Trips -> /Documents/Trips" }));
}

TEST_F(FileBrowserViewModelTest, EmptyTargetAndAppNameOpenTheRootAsDocuments)
{
    // Empty strings for the app name and the target count as missing: the root opens and the label
    // is "Documents".
    ASSERT_TRUE(settle(viewModel->connect(
        SimulatedAppDevice::udid, SimulatedAppDevice::bundleId, QString(), std::nullopt, QString())));
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_EQ(viewModel->appName(), "Documents");
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Documents -> /" }));
}

TEST_F(FileBrowserViewModelTest, AnotherConnectStartsTheHistoryAfresh)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents", true)));
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents/Trips", true)));
    viewModel->goBack();
    ASSERT_TRUE(waitUntilLoaded());
    // After going back, the history still holds its three entries, with the index pointing at the
    // middle one.
    ASSERT_EQ(viewModel->history().size(), 3);

    // The new connect replaces the whole history with its target and drops the forward entries.
    ASSERT_TRUE(connectToApp("/Inbox"));
    EXPECT_EQ(viewModel->history(), QStringList({ "/Inbox" }));
    EXPECT_EQ(viewModel->historyIndex(), 0);
    EXPECT_FALSE(viewModel->canGoForward());
}

TEST_F(FileBrowserViewModelTest, AFailedConnectKeepsThePlaceAndEmptiesTheEntries)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents", true)));
    // The client and crumbs are saved so the test can show a failed connect keeps them.
    const std::shared_ptr<AFCClient> client = viewModel->afcClient();
    const QList<PathComponent> crumbs = viewModel->breadcrumbs();

    // The bundle identifier matches no app on the device, so House Arrest fails.
    ASSERT_TRUE(settle(viewModel->connect(
        SimulatedAppDevice::udid, "com.example.missing", std::nullopt, std::nullopt, std::nullopt)));

    EXPECT_FALSE(viewModel->isLoading());
    ASSERT_TRUE(viewModel->errorMessage());
    EXPECT_TRUE(viewModel->errorMessage()->startsWith("House Arrest error: "))
        << viewModel->errorMessage()->toStdString();
    // The entries are cleared while the place, the crumbs, the history and the old client stay.
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    EXPECT_EQ(viewModel->breadcrumbs(), crumbs);
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents" }));
    EXPECT_EQ(viewModel->afcClient(), client);
    // The printed line is a fixed prefix followed by the same message the pane shows.
    EXPECT_EQ(
        printed, QStringList({ "FileBrowserViewModel connect iOS error: " + *viewModel->errorMessage() }));
}

TEST_F(FileBrowserViewModelTest, ADeviceThatIsNotAttachedFailsTheConnect)
{
    // The device is detached before connect, so there is no device to open.
    device.simulator.detach(SimulatedAppDevice::udid);
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(viewModel->errorMessage());
    EXPECT_TRUE(viewModel->errorMessage()->startsWith("Device not found: "))
        << viewModel->errorMessage()->toStdString();
    // A failed lookup sets up nothing: no client, no history, and the crumb is still "Root".
    EXPECT_EQ(viewModel->afcClient(), nullptr);
    EXPECT_EQ(viewModel->historyIndex(), -1);
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Root -> /" }));
    EXPECT_FALSE(viewModel->isLoading());
}

TEST_F(FileBrowserViewModelTest, OpeningAFolderListsEntersAndRecordsIt)
{
    ASSERT_TRUE(connectToApp());
    // A selection and a filter are made so the test can show that opening a folder clears them at
    // once.
    viewModel->selectItem(viewModel->filteredItems().at(0), Qt::NoModifier);
    viewModel->setSearchText("o");
    QSignalSpy focus(viewModel.get(), &FileBrowserViewModel::keyboardFocusReleaseRequested);

    // Opening with record set to true clears the selection, its anchor and the search text right
    // away. Loading starts before the listing arrives.
    const QFuture<void> opening = viewModel->navigateTo("/Documents", true);
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
    EXPECT_EQ(viewModel->lastSelectedItemID(), std::nullopt);
    EXPECT_EQ(viewModel->searchText(), QString());
    EXPECT_EQ(focus.count(), 0); // asked for on the next turn of the event loop
    ASSERT_TRUE(settle(opening));

    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    // "Trips/" comes before "b.txt" because folders are listed first.
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/", "b.txt" }));
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents" }));
    EXPECT_EQ(viewModel->historyIndex(), 1);
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Journal -> /", "Documents -> /Documents" }));
}

TEST_F(FileBrowserViewModelTest, ListingTheFolderOnScreenAgainKeepsTheFilterAndTheFocus)
{
    // The pane connects straight into /Documents, so that folder is both the current one and the
    // only history entry.
    ASSERT_TRUE(connectToApp("/Documents"));
    viewModel->setSearchText("b");
    QSignalSpy focus(viewModel.get(), &FileBrowserViewModel::keyboardFocusReleaseRequested);
    // The new file appears only in the fresh listing below.
    device.container->writeFile("/Documents/c.txt", "c");

    // Listing the current folder again without recording keeps the filter, does not request focus
    // release and adds no history.
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents", false)));
    // Any deferred focus request would be delivered here, so a count of zero means none was made.
    QCoreApplication::processEvents();

    EXPECT_EQ(viewModel->searchText(), "b");
    EXPECT_EQ(focus.count(), 0);
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/", "b.txt", "c.txt" }));
    // The kept filter "b" still hides the newly listed c.txt from the shown entries.
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "b.txt" }));
    EXPECT_EQ(viewModel->history(), QStringList({ "/Documents" }));
}

TEST_F(FileBrowserViewModelTest, BackForwardAndUp)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents", true)));
    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents/Trips", true)));

    // Both presses count at once, also while the first listing runs; the second one's folder shows.
    viewModel->goBack();
    // The index moves as soon as goBack is called, before the listing for it has arrived.
    EXPECT_EQ(viewModel->historyIndex(), 1);
    EXPECT_TRUE(viewModel->isLoading());
    viewModel->goBack();
    // The second press moves the index again while the first listing still runs. Only the folder
    // for index 0 ends up shown.
    EXPECT_EQ(viewModel->historyIndex(), 0);
    EXPECT_TRUE(viewModel->canGoForward());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Documents/", "Inbox/", "readme.txt" }));
    // Going back leaves every history entry in place.
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents", "/Documents/Trips" }));

    // goBack at index 0 does nothing and does not start loading.
    viewModel->goBack(); // at the first entry: nothing
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->historyIndex(), 0);

    viewModel->goForward();
    EXPECT_EQ(viewModel->historyIndex(), 1);
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Journal -> /", "Documents -> /Documents" }));

    // Opening another folder from the middle drops the entries after it.
    ASSERT_TRUE(settle(viewModel->navigateTo("/Inbox", true)));
    // Opening a new folder from index 1 drops "/Documents/Trips" and appends "/Inbox".
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents", "/Inbox" }));
    EXPECT_FALSE(viewModel->canGoForward());
    viewModel->goForward(); // at the last entry: nothing
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->historyIndex(), 2);
}

TEST_F(FileBrowserViewModelTest, UpOpensTheParentWithinTheContainer)
{
    // The target keeps its trailing slash, and that exact string becomes the first history entry.
    ASSERT_TRUE(connectToApp("/Documents/Trips/"));
    // Up from "/Documents/Trips/" opens "/Documents", so the trailing slash does not count as a
    // level.
    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_EQ(viewModel->currentPath(), "/");
    // Each step up is recorded in the history like an opened folder.
    EXPECT_EQ(viewModel->history(), QStringList({ "/Documents/Trips/", "/Documents", "/" }));

    // At the root nothing happens.
    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->history().size(), 3);
}

TEST_F(FileBrowserViewModelTest, AFailedListingEntersTheFolderWithNoEntriesBehindTheError)
{
    ASSERT_TRUE(connectToApp());
    ASSERT_FALSE(viewModel->items().isEmpty());

    // /Missing does not exist in the container, so its listing fails.
    ASSERT_TRUE(settle(viewModel->navigateTo("/Missing", true)));
    ASSERT_TRUE(viewModel->errorMessage());
    EXPECT_TRUE(viewModel->errorMessage()->startsWith("AFC Error: objectNotFound"))
        << viewModel->errorMessage()->toStdString();
    // The failed folder still becomes the current path and is recorded in the history.
    EXPECT_EQ(viewModel->currentPath(), "/Missing");
    // None of the folder listed before is left to act on in the folder entered.
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Missing" }));
    EXPECT_FALSE(viewModel->isLoading());
    // The printed line uses a different prefix from a failed connect, followed by the shown
    // message.
    EXPECT_EQ(
        printed, QStringList({ "FileBrowserViewModel navigateTo error: " + *viewModel->errorMessage() }));

    // Without recording, a failure leaves the history as it was.
    ASSERT_TRUE(settle(viewModel->navigateTo("/Gone", false)));
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Missing" }));
    EXPECT_EQ(viewModel->historyIndex(), 1);

    // The next listing clears the error.
    ASSERT_TRUE(settle(viewModel->navigateTo("/Inbox", true)));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    // /Inbox is empty, so no entries appear even though the listing succeeded.
    EXPECT_TRUE(viewModel->items().isEmpty());
}

TEST_F(FileBrowserViewModelTest, ADeviceThatVanishesFailsTheNextListing)
{
    ASSERT_TRUE(connectToApp());
    // The device is detached after a successful connect, so the existing client fails on its next
    // use.
    device.simulator.detach(SimulatedAppDevice::udid);

    ASSERT_TRUE(settle(viewModel->navigateTo("/Documents", true)));
    EXPECT_TRUE(viewModel->errorMessage());
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    EXPECT_FALSE(viewModel->isLoading());
    // Exactly one line is printed for the one failed listing.
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(FileBrowserViewModelTest, TheLastNavigationWinsAndAnAbandonedFailureIsNotShown)
{
    ASSERT_TRUE(connectToApp());
    // The two navigations start back to back without waiting. The first one fails, and the second
    // one succeeds.
    const QFuture<void> abandoned = viewModel->navigateTo("/Missing", true);
    const QFuture<void> latest = viewModel->navigateTo("/Documents", true);
    ASSERT_TRUE(settle(abandoned));
    ASSERT_TRUE(settle(latest));

    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_EQ(viewModel->currentPath(), "/Documents");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/", "b.txt" }));
    // The abandoned "/Missing" is not recorded: its failure shows no error, prints no line, and
    // leaves no history entry.
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents" }));
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelTest, WithoutAClientNothingIsListed)
{
    // With no client, navigateTo hands back a future that is already finished and changes nothing
    // but the loading flag.
    const QFuture<void> opening = viewModel->navigateTo("/Documents", true);
    EXPECT_TRUE(opening.isFinished());
    // The pane started out loading (ANewPaneIsLoadingAtTheRoot), and this navigation clears that
    // flag.
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_TRUE(viewModel->history().isEmpty());
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Root -> /" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelTest, AConnectUnderWayKeepsLoadingThroughANavigationWithoutClient)
{
    const QFuture<void> connecting = viewModel->connect(SimulatedAppDevice::udid,
        SimulatedAppDevice::bundleId, QStringLiteral("Journal"), std::nullopt, std::nullopt);
    // The navigation comes while the connect is under way and there is still no client. Unlike the
    // case above, it leaves loading on.
    viewModel->navigateTo("/Documents", true);
    EXPECT_TRUE(viewModel->isLoading());
    ASSERT_TRUE(settle(connecting));
    EXPECT_FALSE(viewModel->isLoading());
    // The dropped navigation does not move the pane, and the connect's root stays current.
    EXPECT_EQ(viewModel->currentPath(), "/");
    EXPECT_NE(viewModel->afcClient(), nullptr);
}

TEST_F(FileBrowserViewModelTest, FollowsRequestsToOpenAFolder)
{
    FileBrowserViewModel::Dependencies withNotices = dependencies();
    // Only this pane follows the shared notifications. The fixture's default pane has none.
    withNotices.notifications = &AppNotifications::shared();
    // The fixture's pane is replaced before connecting, so only the new one is connected.
    viewModel = std::make_unique<FileBrowserViewModel>(withNotices);
    ASSERT_TRUE(connectToApp());

    // A string payload opens the folder and records it in the history, like navigateTo with record
    // set to true.
    AppNotifications::shared().postNavigateToPath(QStringLiteral("/Documents/Trips"));
    EXPECT_TRUE(viewModel->isLoading());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(viewModel->currentPath(), "/Documents/Trips");
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents/Trips" }));

    // Anything but a string is no request.
    AppNotifications::shared().postNavigateToPath(42);
    // A QByteArray holding a path is ignored too, so the payload must be a string.
    AppNotifications::shared().postNavigateToPath(QByteArray("/Inbox"));
    AppNotifications::shared().postNavigateToPath(QVariant());
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->currentPath(), "/Documents/Trips");
}

TEST_F(FileBrowserViewModelTest, ShowsSelectsAndTypesOverTheListing)
{
    device.container->writeFile("/file10.txt", "1234567890");
    device.container->writeFile("/file2.txt", "12");
    device.container->writeFile("/Zebra.txt", "z");
    ASSERT_TRUE(connectToApp());
    QSignalSpy shown(viewModel.get(), &FileBrowserViewModel::filteredItemsChanged);

    EXPECT_EQ(namesOf(viewModel->filteredItems()),
        QStringList({ "Documents/", "Inbox/", "file2.txt", "file10.txt", "readme.txt", "Zebra.txt" }));
    // Under descending size the folders still come first. The files then follow by byte count:
    // file10 (10 bytes), readme (5), file2 (2), Zebra (1).
    viewModel->setSortOrder({ { FileSortField::size, Qt::DescendingOrder } });
    EXPECT_EQ(namesOf(viewModel->filteredItems()),
        QStringList({ "Documents/", "Inbox/", "file10.txt", "readme.txt", "file2.txt", "Zebra.txt" }));
    // The search text is trimmed and matched without regard to case. The shown entries keep the
    // size order: file10, then file2.
    viewModel->setSearchText(" FILE ");
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "file10.txt", "file2.txt" }));
    // Two signals are counted, one for the sort change and one for the search change.
    EXPECT_EQ(shown.count(), 2);

    // Arrows and clicks walk the entries as shown.
    viewModel->selectNextItem();
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/file10.txt" }));
    viewModel->selectNextItem();
    // There are only two shown entries, so the third call stays on the last one, file2.
    viewModel->selectNextItem();
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/file2.txt" }));
    // A Shift-click on file10 selects the range from the anchor file2 to file10. The anchor stays
    // on file2.
    viewModel->selectItem(viewModel->filteredItems().at(0), Qt::ShiftModifier);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/file10.txt", "/file2.txt" }));
    EXPECT_EQ(viewModel->lastSelectedItemID(), "/file2.txt");

    viewModel->setSearchText({});
    // After the filter is cleared, "z" selects Zebra.txt, the only entry starting with z,
    // regardless of case. It also becomes the anchor.
    viewModel->handleTypeahead("z");
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/Zebra.txt" }));
    EXPECT_EQ(viewModel->lastSelectedItemID(), "/Zebra.txt");
    EXPECT_EQ(viewModel->typeaheadBuffer(), "z");
    EXPECT_TRUE(viewModel->lastTypeaheadTime());
}

TEST_F(FileBrowserViewModelTest, TheGridClicksAroundItsOwnAnchor)
{
    for (const char* name : { "a", "b", "c", "d", "e", "f" })
        device.container->writeFile(QStringLiteral("/Grid/%1.txt").arg(QLatin1String(name)), "x");
    ASSERT_TRUE(connectToApp("/Grid"));
    FileBrowserViewModel& model = *viewModel;
    // Finds the shown entry by its id. The grid's own anchor is passed by reference, so selectItem
    // can read it and move it.
    const auto click = [&](const char* name, std::optional<QString>& anchor,
                           Qt::KeyboardModifiers modifiers) {
        const QString id = QStringLiteral("/Grid/%1.txt").arg(QLatin1String(name));
        model.selectItem(model.filteredItems().at(indexOfId(model.filteredItems(), id)), modifiers, anchor);
    };
    // Returns the first letter of each selected entry in the order shown. "bcde" means b through e
    // are selected.
    const auto selected = [&] {
        QStringList names;
        for (const FileItem& item : model.shownItems(model.selectedItems()))
            names.append(item.name.left(1));
        return names.join(QString());
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;

    // Without an anchor of its own a Shift-click is a plain click, though the view model has an anchor.
    std::optional<QString> grid;
    model.selectNextItem();
    ASSERT_EQ(model.lastSelectedItemID(), "/Grid/a.txt");
    // grid is still empty, so this Shift-click acts as a plain click even though the view model's
    // anchor is on a. Both anchors move to c.
    click("c", grid, shift);
    EXPECT_EQ(selected(), "c");
    EXPECT_EQ(grid, "/Grid/c.txt");
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/c.txt");

    click("b", grid, Qt::NoModifier);
    // From the anchor b, this gives the range b to e.
    click("e", grid, shift);
    EXPECT_EQ(selected(), "bcde");
    // From the same anchor b, the range now runs backwards to a, and neither anchor moves.
    click("a", grid, shift);
    EXPECT_EQ(selected(), "ab");
    EXPECT_EQ(grid, "/Grid/b.txt");
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/b.txt");

    // The ranges run from the grid's anchor, not from the view model's (which arrows moved).
    model.selectNextItem();
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/c.txt");
    // The range runs from the grid's anchor b, even though the arrow moved the view model's anchor
    // to c.
    click("e", grid, shift);
    EXPECT_EQ(selected(), "bcde");
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/c.txt") << "a range leaves the anchors alone";

    click("b", grid, Qt::NoModifier);
    // Ctrl on an unselected entry adds it and moves the grid's anchor to it.
    click("f", grid, ctrl);
    EXPECT_EQ(grid, "/Grid/f.txt");
    // Shift together with Ctrl adds the range from f back to d to the existing selection: b plus
    // d, e and f.
    click("d", grid, shift | ctrl);
    EXPECT_EQ(selected(), "bdef");

    // Ctrl on a selected entry removes it and leaves both anchors; on another one adds and anchors it.
    click("e", grid, ctrl);
    EXPECT_EQ(selected(), "bdf");
    EXPECT_EQ(grid, "/Grid/f.txt");
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/f.txt");
    click("a", grid, ctrl);
    EXPECT_EQ(selected(), "abdf");
    EXPECT_EQ(grid, "/Grid/a.txt");
    EXPECT_EQ(model.lastSelectedItemID(), "/Grid/a.txt");

    // An anchor that the filter hides: a Shift-click is a plain click again.
    model.setSearchText("e");
    // The filter "e" leaves only e.txt shown, so the anchor a is hidden. The click selects e alone
    // and anchors there.
    click("e", grid, shift);
    EXPECT_EQ(model.selectedItems(), QSet<QString>({ "/Grid/e.txt" }));
    EXPECT_EQ(grid, "/Grid/e.txt");
}

} // namespace
