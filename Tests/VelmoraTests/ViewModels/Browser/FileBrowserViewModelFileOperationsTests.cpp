// The browser's file operations on an app container of the simulated iPhone: new folder, rename,
// delete and moving the selection into a folder, with the names refused before anything is sent and
// every failure left in sight.

#include "FileBrowserTestSupport.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

using FileBrowserTesting::namesOf;

namespace {

// The container is filled in the constructor, before SetUp connects, so the first listing of /
// holds Documents, Inbox, notes.txt and readme.txt; folders come first, so items().at(0) is
// Documents, at(1) Inbox and at(3) readme.txt, which the tests index directly.
class FileBrowserViewModelFileOperationsTest : public ::testing::Test {
protected:
    FileBrowserViewModelFileOperationsTest()
    {
        device.container->writeFile("/readme.txt", "hello");
        device.container->writeFile("/notes.txt", "notes");
        device.container->writeFile("/Documents/b.txt", "bb");
        device.container->writeFile("/Documents/Trips/a.txt", "a");
        device.container->makeFolder("/Inbox");
    }

    void SetUp() override
    {
        FileBrowserViewModel::Dependencies dependencies;
        dependencies.printLine = [this](const QString& line) { printed.append(line); };
        viewModel = std::make_unique<FileBrowserViewModel>(dependencies);
        // Counts runs of the deletion hook; the delete tests expect one run per deleteItems call.
        viewModel->setOnItemDeleted([this] { ++deletionHookRuns; });
        ASSERT_TRUE(settle(viewModel->connect(SimulatedAppDevice::udid, SimulatedAppDevice::bundleId,
            QStringLiteral("Journal"), std::nullopt, {})));
        // Cleared after the connect's listing, so requestPaths and listings() count only what each
        // test causes.
        device.container->clearRequests();
    }

    void TearDown() override
    {
        // processEvents after the reset lets pending events run before printed is checked, so a
        // late line still fails the test.
        viewModel.reset();
        QCoreApplication::processEvents();
        // The operations print nothing.
        EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
    }

    // A template so it settles both void futures and the QList<FileItem> futures of deleteItems.
    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    bool open(const QString& path) { return settle(viewModel->navigateTo(path, true)); }
    // A rename request reads "from -> to", any other only its path, in the order the container
    // received them.
    QStringList requestPaths(const QString& operation) const
    {
        QStringList paths;
        for (const SimulatedAFCServer::Request& request : device.container->requests(operation))
            paths.append(request.target.isEmpty() ? request.path : request.path + " -> " + request.target);
        return paths;
    }
    // Counts ReadDirectory requests since SetUp cleared them, that is, the listings made after an
    // operation.
    int listings() const { return device.container->requests("ReadDirectory").size(); }
    // Any request on that path is answered with permission denied, which the pane reports as "AFC
    // Error: permDenied (code 10)".
    void failPath(const QString& path)
    {
        device.container->changeFaults([&](SimulatedAFCFaults& faults) {
            faults.pathStatuses[path] = SimulatedAFCFaults::permissionDenied;
        });
    }

    SimulatedAppDevice device;
    QStringList printed;
    int deletionHookRuns = 0;
    std::unique_ptr<FileBrowserViewModel> viewModel;
};

TEST_F(FileBrowserViewModelFileOperationsTest, ANewFolderIsMadeInTheFolderOnScreenAndListed)
{
    // The name is trimmed, " \tPhotos \n" becoming Photos, and the folder is made in the folder on
    // screen; after the second one, in /Documents, X sorts among the folders and history is
    // unchanged.
    ASSERT_TRUE(settle(viewModel->createFolder(" \tPhotos \n")));
    EXPECT_EQ(requestPaths("MakeDirectory"), QStringList({ "/Photos" }));
    EXPECT_TRUE(device.container->exists("/Photos"));
    EXPECT_TRUE(namesOf(viewModel->items()).contains("Photos/"));

    ASSERT_TRUE(open("/Documents"));
    ASSERT_TRUE(settle(viewModel->createFolder("X")));
    EXPECT_EQ(requestPaths("MakeDirectory"), QStringList({ "/Photos", "/Documents/X" }));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/", "X/", "b.txt" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_EQ(viewModel->history(), QStringList({ "/", "/Documents" }));
}

TEST_F(FileBrowserViewModelFileOperationsTest, NamesAreRefusedBeforeAnythingIsSent)
{
    struct Row {
        QString name;
        QString message;
    };
    // Each name is refused locally, by createFolder and renameItem alike, without a single
    // request; operationFailures holds only the latest refusal each time, since every operation
    // starts afresh.
    const QList<Row> rows {
        { "", "A name cannot be empty" },
        { "   \n", "A name cannot be empty" },
        { ".", "\".\" cannot be used as a name" },
        { " .. ", "\"..\" cannot be used as a name" },
        { "a/b", "A name cannot contain \"/\": a/b" },
        { QStringLiteral("a") + QChar(u'\0') + "b", "A name cannot contain a null character" },
        { "Inbox", "An item named \"Inbox\" already exists" },
        { "readme.txt", "An item named \"readme.txt\" already exists" },
    };
    const FileItem readme = viewModel->items().at(3);
    ASSERT_EQ(readme.name, "readme.txt");
    viewModel->setSelectedItems({ readme.id() });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(viewModel->newNameProblem(row.name), row.message);
        ASSERT_TRUE(settle(viewModel->createFolder(row.name)));
        EXPECT_EQ(viewModel->operationFailures(), QStringList({ row.message }));
        // Renaming readme.txt to its own name is no change, not a refusal, so that row is checked
        // for createFolder only.
        if (row.name != "readme.txt") {
            ASSERT_TRUE(settle(viewModel->renameItem(readme, row.name)));
            EXPECT_EQ(viewModel->operationFailures(),
                QStringList({ "Failed to rename readme.txt: " + row.message }));
        }
        EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    }
    EXPECT_TRUE(device.container->requests().isEmpty());
    // Nothing was listed again: the selection stays.
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ readme.id() }));
    // The entry's own name is no problem: renaming to it changes nothing.
    EXPECT_EQ(viewModel->newNameProblem(" readme.txt ", readme), std::nullopt);
    // Given the entry, only other entries' names count as taken.
    EXPECT_EQ(viewModel->newNameProblem("fresh.txt", readme), std::nullopt);
}

TEST_F(FileBrowserViewModelFileOperationsTest, AFailedNewFolderShowsTheDescriptionOverTheFolderListedAgain)
{
    failPath("/Photos");
    viewModel->setSelectedItems({ "/Inbox" });
    ASSERT_TRUE(settle(viewModel->createFolder("Photos")));
    // The container's refusal lands in operationFailures while errorMessage stays clear.
    EXPECT_EQ(viewModel->operationFailures(), QStringList({ "AFC Error: permDenied (code 10)" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    // As after a failed delete: listed again, which empties the selection.
    EXPECT_EQ(listings(), 1);
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, RenameKeepsTheEntryInItsFolder)
{
    // Names are trimmed and the entry stays in its parent; in /Documents at(1) is b.txt, after the
    // folder Trips.
    ASSERT_TRUE(settle(viewModel->renameItem(viewModel->items().at(3), "  story.txt ")));
    ASSERT_TRUE(open("/Documents"));
    ASSERT_TRUE(settle(viewModel->renameItem(viewModel->items().at(1), "c.txt")));
    EXPECT_EQ(requestPaths("RenamePath"),
        QStringList({ "/readme.txt -> /story.txt", "/Documents/b.txt -> /Documents/c.txt" }));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/", "c.txt" }));
    EXPECT_EQ(device.container->readFile("/story.txt"), "hello");
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelFileOperationsTest, RenamingToTheSameNameSendsNothing)
{
    const FileItem readme = viewModel->items().at(3);
    // Both names trim to readme.txt, the entry's own, so neither call sends a request.
    ASSERT_TRUE(settle(viewModel->renameItem(readme, " readme.txt ")));
    ASSERT_TRUE(settle(viewModel->renameItem(readme, "readme.txt")));
    EXPECT_TRUE(device.container->requests().isEmpty());
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelFileOperationsTest, RenameNeverReplacesAnItemTheListingDidNotShowYet)
{
    // Made on the device after the listing: the container is asked before the rename is sent.
    device.container->writeFile("/story.txt", "keep me");
    viewModel->setSelectedItems({ "/readme.txt" });
    // The listing of / does not show story.txt, yet no RenamePath is sent: the clash is found by
    // asking the container, reported as a failure, and the folder listed again clears the
    // selection.
    ASSERT_TRUE(settle(viewModel->renameItem(viewModel->items().at(3), "story.txt")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to rename readme.txt: File I/O error: An item named \"story.txt\" already exists" }));
    EXPECT_TRUE(requestPaths("RenamePath").isEmpty());
    EXPECT_EQ(device.container->readFile("/story.txt"), "keep me");
    EXPECT_EQ(device.container->readFile("/readme.txt"), "hello");
    // Listed again, the folder shows the entry the rename ran into.
    EXPECT_TRUE(namesOf(viewModel->items()).contains("story.txt"));
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, AFailedRenameNamesTheEntryOverTheFolderListedAgain)
{
    failPath("/readme.txt");
    ASSERT_TRUE(settle(viewModel->renameItem(viewModel->items().at(3), "story.txt")));
    // The container's refusal is prefixed with the entry's name, as local refusals are.
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ "Failed to rename readme.txt: AFC Error: permDenied (code 10)" }));
    EXPECT_EQ(listings(), 2); // the look for a taken name, then the listing after the failure
}

TEST_F(FileBrowserViewModelFileOperationsTest, DeleteGoesOnPastAFailureAndShowsItAfterTheListing)
{
    failPath("/Inbox");
    // /not-listed is not in the listing and is skipped, Inbox fails and the rest go on; the result
    // holds only what was deleted, and the hook runs once for the whole call.
    const QFuture<QList<FileItem>> deleting
        = viewModel->deleteItems({ "/Documents", "/Inbox", "/notes.txt", "/not-listed" });
    ASSERT_TRUE(settle(deleting));
    EXPECT_FALSE(device.container->exists("/Documents"));
    EXPECT_TRUE(device.container->exists("/Inbox"));
    EXPECT_FALSE(device.container->exists("/notes.txt"));
    EXPECT_EQ(namesOf(deleting.result()), QStringList({ "Documents/", "notes.txt" }));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Inbox", "readme.txt" }));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ "Failed to delete Inbox: AFC Error: permDenied (code 10)" }));
    // The listing that ended the delete stays on screen.
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_EQ(deletionHookRuns, 1);
}

TEST_F(FileBrowserViewModelFileOperationsTest, EveryFailedEntryIsShown)
{
    failPath("/Inbox");
    failPath("/notes.txt");
    ASSERT_TRUE(settle(viewModel->deleteItems({ "/Inbox", "/notes.txt" })));
    // Failures of one operation accumulate, one line per entry.
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ "Failed to delete Inbox: AFC Error: permDenied (code 10)",
            "Failed to delete notes.txt: AFC Error: permDenied (code 10)" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);

    // The next change starts afresh, and so does another folder; the user may dismiss them too.
    ASSERT_TRUE(settle(viewModel->deleteItems({ "/gone.txt" })));
    EXPECT_TRUE(viewModel->operationFailures().isEmpty());
    ASSERT_TRUE(settle(viewModel->deleteItems({ "/Inbox" })));
    EXPECT_EQ(viewModel->operationFailures().size(), 1);
    ASSERT_TRUE(settle(viewModel->navigateTo(viewModel->currentPath(), false)));
    EXPECT_EQ(viewModel->operationFailures().size(), 1);
    viewModel->dismissOperationFailures();
    EXPECT_TRUE(viewModel->operationFailures().isEmpty());
    ASSERT_TRUE(settle(viewModel->deleteItems({ "/Inbox" })));
    ASSERT_TRUE(open("/Documents"));
    EXPECT_TRUE(viewModel->operationFailures().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, DeleteLeavesWhatTheFilterHides)
{
    viewModel->setSelectedItems({ "/readme.txt", "/notes.txt" });
    viewModel->setSearchText("read");
    // The search hides notes.txt, so of the two selected only readme.txt is deleted; the selection
    // is emptied all the same.
    const QFuture<QList<FileItem>> deleting = viewModel->deleteItems(viewModel->selectedItems());
    ASSERT_TRUE(settle(deleting));
    EXPECT_EQ(namesOf(deleting.result()), QStringList({ "readme.txt" }));
    EXPECT_FALSE(device.container->exists("/readme.txt"));
    EXPECT_TRUE(device.container->exists("/notes.txt"));
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, DeletingNothingListedStillListsAndRunsTheHookOnce)
{
    // Nothing listed matches, so no RemovePath goes out, yet the folder is listed again and the
    // hook runs once.
    ASSERT_TRUE(settle(viewModel->deleteItems({ "/gone.txt" })));
    EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
    EXPECT_EQ(listings(), 1);
    EXPECT_EQ(deletionHookRuns, 1);
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelFileOperationsTest, MovesTheShownSelectionIntoAFolderEntry)
{
    const FileItem documents = viewModel->items().at(0);
    ASSERT_EQ(documents.name, "Documents");
    viewModel->setSelectedItems({ "/readme.txt", "/Inbox", "/notes.txt" });
    viewModel->setSearchText("e"); // hides Inbox
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(documents)));
    // Only selected entries the filter shows move, in listing order: notes.txt before readme.txt.
    EXPECT_EQ(requestPaths("RenamePath"),
        QStringList({ "/notes.txt -> /Documents/notes.txt", "/readme.txt -> /Documents/readme.txt" }));
    EXPECT_TRUE(device.container->exists("/Inbox"));
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelFileOperationsTest, DropsThatMoveNothing)
{
    const FileItem documents = viewModel->items().at(0);
    const FileItem readme = viewModel->items().at(3);
    viewModel->setSelectedItems({ "/Documents", "/readme.txt" });
    // Onto a file, onto a selected folder, onto the crumb of the folder on screen.
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(readme)));
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(documents)));
    ASSERT_TRUE(settle(viewModel->moveSelectedItemsToPath("/")));
    EXPECT_FALSE(viewModel->canMoveSelectedItemsToPath("/"));
    EXPECT_TRUE(device.container->requests().isEmpty());
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/Documents", "/readme.txt" }));
}

TEST_F(FileBrowserViewModelFileOperationsTest, AFolderIsNeverMovedIntoItself)
{
    ASSERT_TRUE(open("/Documents"));
    viewModel->setSelectedItems({ "/Documents/Trips", "/Documents/b.txt" });
    // True while any selected entry may go: with b.txt selected too, Deep inside Trips is allowed,
    // and the move then sends b.txt alone, leaving Trips where it is.
    EXPECT_TRUE(viewModel->canMoveSelectedItemsToPath("/Documents/Trips/Deep"));
    viewModel->setSelectedItems({ "/Documents/Trips" });
    EXPECT_FALSE(viewModel->canMoveSelectedItemsToPath("/Documents/Trips"));
    EXPECT_FALSE(viewModel->canMoveSelectedItemsToPath("/Documents/Trips/Deep"));

    device.container->makeFolder("/Documents/Trips/Deep");
    viewModel->setSelectedItems({ "/Documents/Trips", "/Documents/b.txt" });
    ASSERT_TRUE(settle(viewModel->moveSelectedItemsToPath("/Documents/Trips/Deep")));
    EXPECT_EQ(requestPaths("RenamePath"), QStringList({ "/Documents/b.txt -> /Documents/Trips/Deep/b.txt" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/" }));
}

TEST_F(FileBrowserViewModelFileOperationsTest, ACrumbDropMovesIntoThatFolder)
{
    ASSERT_TRUE(open("/Documents"));
    viewModel->setSelectedItems({ "/Documents/b.txt" });
    EXPECT_TRUE(viewModel->canMoveSelectedItemsToPath("/"));
    // The crumb for / takes b.txt up out of /Documents; the pane stays in /Documents, listed
    // again.
    ASSERT_TRUE(settle(viewModel->moveSelectedItemsToPath("/")));
    EXPECT_EQ(device.container->readFile("/b.txt"), "bb");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Trips/" }));
}

TEST_F(FileBrowserViewModelFileOperationsTest, ACrumbDropMovesTheEntriesTheDragCarries)
{
    EXPECT_TRUE(viewModel->canMoveToFolderPaths());
    viewModel->setSelectedItems({ "/readme.txt" });
    // The paths the drag carries are judged, not the selection: an unlisted path or a folder onto
    // itself is refused; moving notes.txt leaves the selected readme.txt in place, yet the
    // selection is emptied.
    EXPECT_TRUE(viewModel->canMoveItemsToPath({ "/notes.txt" }, "/Inbox"));
    EXPECT_FALSE(viewModel->canMoveItemsToPath({ "/gone.txt" }, "/Inbox"));
    EXPECT_FALSE(viewModel->canMoveItemsToPath({ "/Inbox" }, "/Inbox"));
    ASSERT_TRUE(settle(viewModel->moveItemsToPath({ "/notes.txt" }, "/Inbox")));
    EXPECT_EQ(device.container->readFile("/Inbox/notes.txt"), "notes");
    EXPECT_TRUE(device.container->exists("/readme.txt"));
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, AMoveNeverReplacesAnItemOfTheSameName)
{
    device.container->writeFile("/Inbox/notes.txt", "older notes");
    viewModel->setSelectedItems({ "/notes.txt", "/readme.txt" });
    // items().at(1) is Inbox; notes.txt clashes with Inbox/notes.txt and stays, readme.txt moves,
    // and the clash is reported per entry.
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(viewModel->items().at(1))));
    EXPECT_EQ(device.container->readFile("/Inbox/notes.txt"), "older notes");
    EXPECT_EQ(device.container->readFile("/notes.txt"), "notes");
    EXPECT_EQ(device.container->readFile("/Inbox/readme.txt"), "hello");
    // Shown after the listing that ended the move.
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to move notes.txt: File I/O error: An item named \"notes.txt\" already exists" }));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Documents/", "Inbox/", "notes.txt" }));
}

TEST_F(FileBrowserViewModelFileOperationsTest, APaneWithoutDeviceAccessDoesNothing)
{
    // Constructed without dependencies and never connected: its operations finish with neither an
    // error nor a failure.
    FileBrowserViewModel unconnected;
    ASSERT_TRUE(settle(unconnected.createFolder("X")));
    ASSERT_TRUE(settle(unconnected.renameItem(FileItem { "a", "/a" }, "b")));
    EXPECT_FALSE(unconnected.canMoveSelectedItemsToPath("/x"));
    EXPECT_FALSE(unconnected.canMoveToFolderPaths());
    EXPECT_EQ(unconnected.errorMessage(), std::nullopt);
    EXPECT_TRUE(unconnected.operationFailures().isEmpty());
}

TEST_F(FileBrowserViewModelFileOperationsTest, ANewFolderIsMadeOnlyInAFolderThatStillExists)
{
    ASSERT_TRUE(open("/Documents/Trips"));
    // Deleted from another window while this one shows it.
    ASSERT_TRUE(QDir(device.container->localPath("/Documents")).removeRecursively());
    // The parent is checked before anything is made, so no MakeDirectory is sent.
    ASSERT_TRUE(settle(viewModel->createFolder("Ghost")));
    EXPECT_FALSE(device.container->exists("/Documents"));
    EXPECT_TRUE(requestPaths("MakeDirectory").isEmpty());
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ L10n::text("browser.parentFolderMissing") + ": /Documents/Trips" }));
    EXPECT_EQ(viewModel->operationFailures().first(),
        "The folder no longer exists on the device: /Documents/Trips");
    // Listed again, the folder shows as missing, not as empty; that listing prints its own line.
    EXPECT_TRUE(viewModel->errorMessage());
    EXPECT_EQ(viewModel->currentPath(), "/Documents/Trips");
    // std::exchange empties printed, so TearDown's check sees only lines printed afterwards.
    EXPECT_EQ(std::exchange(printed, {}),
        QStringList({ "FileBrowserViewModel navigateTo error: AFC Error: objectNotFound (code 8)" }));
    // A file in place of the folder is no folder either.
    device.container->writeFile("/Documents", "a file now");
    // With a file at /Documents, /Documents/Trips is still no folder: refused the same way, and
    // the file is left as it was.
    ASSERT_TRUE(settle(viewModel->createFolder("Ghost")));
    EXPECT_TRUE(requestPaths("MakeDirectory").isEmpty());
    EXPECT_EQ(device.container->readFile("/Documents"), "a file now");
    EXPECT_TRUE(viewModel->errorMessage());
    EXPECT_EQ(std::exchange(printed, {}).size(), 1);
}

} // namespace
