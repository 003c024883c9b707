// The browser's file operations on Android phones, through the real Android file service: over MTP
// against the simulated phone, and through the fake adb tool in Turbo Mode.

#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"
#include "FileBrowserTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <utility>

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

// Each test gets one pane over a DeviceFileService that reaches the simulated MTP phone and the
// fake adb tool. gtest runs the constructor before SetUp, so the phone's tree exists before the
// service is made and before any connect lists it.
class FileBrowserViewModelAndroidFileOperationsTest : public ServiceFixture {
protected:
    FileBrowserViewModelAndroidFileOperationsTest()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        phone.addFile(storage, dcim, "IMG_1.jpg", bytes(10));
        // Music gets its own notes.txt, so moving the root notes.txt into Music runs into a taken
        // name.
        music = phone.addFolder(storage, root, "Music");
        phone.addFile(storage, music, "notes.txt", bytes(3, 'm'));
        // The root notes.txt handle is kept, so a test can check that a refused move left that
        // same object in place.
        notes = phone.addFile(storage, root, "notes.txt", bytes(1));
        phone.addFile(storage, root, "todo.txt", bytes(2));
    }

    void SetUp() override
    {
        // A failed assertion here ends the test before any service or pane exists.
        ASSERT_TRUE(fake.isValid());
        // The tool locator is given only the fake's adb path, so Turbo Mode commands run the fake
        // tool.
        service = std::make_unique<DeviceFileService>(
            dependencies(ADBToolLocator(QStringList { fake.adbPath() })));
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = service.get();
        // Every printed line is collected here. TearDown fails the test if any are left, so a test
        // that expects lines must empty the list itself, as the last test does.
        browsing.printLine = [this](const QString& line) { printed.append(line); };
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
        // Counts hook runs. In the tests, one deleteItems call over two items gives 1.
        viewModel->setOnItemDeleted([this] { ++deletionHookRuns; });
    }

    void TearDown() override
    {
        // The pane is destroyed before allTransportsReleased checks, so any transports the pane
        // holds can be let go first.
        viewModel.reset();
        EXPECT_TRUE(allTransportsReleased());
        // The simulated phone records any exchange that breaks its protocol rules; an empty list
        // means none was seen.
        EXPECT_TRUE(phone.violations().empty());
        EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
    }

    // Returns whether the future finished within waitUntil's wait. Used under ASSERT_TRUE, a hung
    // operation ends the test instead of reading a result that isn't there.
    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // Looks only at filteredItems, so a hidden or unlisted name gives a test failure and an empty
    // FileItem.
    FileItem shown(const QString& name) const { return FileBrowserTesting::shownItem(*viewModel, name); }
    void select(const QStringList& names)
    {
        // Selection is by FileItem identity, not by name.
        QSet<QString> identities;
        for (const QString& name : names)
            identities.insert(shown(name).id());
        viewModel->setSelectedItems(identities);
    }
    // Reads the fake tool's storage folder, the Turbo Mode side. "(missing)" stands in for an
    // absent or unreadable file, so a comparison fails with a readable value.
    QByteArray phoneFile(const QString& relativePath) const
    {
        QFile file(fake.storageFilePath(relativePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    FakeADB fake;
    // Object handles on the simulated phone; each is 0 until the constructor sets it.
    std::uint32_t storage = 0, dcim = 0, music = 0, notes = 0;
    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
    QStringList printed;
    int deletionHookRuns = 0;
    // Two routes to the same phone: mtp reaches the simulated phone, and adbTurbo reaches the fake
    // tool.
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
};

TEST_F(FileBrowserViewModelAndroidFileOperationsTest, NewFolderRenameAndDeleteOverMTP)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    // The name is given with spaces around it. The phone then holds "Podcasts", so the name is
    // trimmed before the folder is made.
    ASSERT_TRUE(settle(viewModel->createFolder(" Podcasts ")));
    EXPECT_TRUE(phone.find(storage, "Podcasts"));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("todo.txt"), "done.txt")));
    EXPECT_TRUE(phone.find(storage, "done.txt"));
    EXPECT_EQ(namesOf(viewModel->filteredItems()),
        QStringList({ "DCIM/", "Music/", "Podcasts/", "done.txt", "notes.txt" }));

    select({ "DCIM", "done.txt" });
    // DCIM still holds IMG_1.jpg, so a folder is deleted along with its contents. The hook runs
    // once for both items.
    ASSERT_TRUE(settle(viewModel->deleteItems(viewModel->selectedItems())));
    EXPECT_FALSE(phone.find(storage, "DCIM"));
    EXPECT_FALSE(phone.find(storage, "done.txt"));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Music/", "Podcasts/", "notes.txt" }));
    EXPECT_EQ(deletionHookRuns, 1);
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

// song.mp3 is made after the listing, so the pane's list cannot catch the clash. The refusal comes
// from the service's own check, wrapped in "Failed to rename …".
TEST_F(FileBrowserViewModelAndroidFileOperationsTest, ARenameOntoATakenNameIsRefusedOverMTP)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard/Music")));
    // Made after the listing, so only the phone knows of it.
    phone.addFile(storage, music, "song.mp3", bytes(4));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("notes.txt"), "song.mp3")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to rename notes.txt: File I/O error: An item named \"song.mp3\" already exists" }));
    EXPECT_TRUE(phone.find(storage, "Music/notes.txt"));
    // Size 4, not notes.txt's 3 bytes, shows the existing song.mp3 was not overwritten.
    EXPECT_EQ(phone.object(*phone.find(storage, "Music/song.mp3"))->content.size(), 4u);
    // Listed again, the folder shows the entry the rename ran into.
    EXPECT_TRUE(namesOf(viewModel->items()).contains("song.mp3"));
}

TEST_F(FileBrowserViewModelAndroidFileOperationsTest, MovesIntoAFolderAndOntoACrumbOverMTP)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    select({ "todo.txt", "notes.txt" });
    // Music holds a notes.txt already: that one fails, the other goes.
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Music"))));
    EXPECT_TRUE(phone.find(storage, "Music/todo.txt"));
    // The handle is unchanged, so the refused item was neither copied nor made again.
    EXPECT_EQ(phone.find(storage, "notes.txt"), notes);
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to move notes.txt: File I/O error: An item named \"notes.txt\" already exists" }));
    // The selection is cleared even though one item failed.
    EXPECT_TRUE(viewModel->selectedItems().isEmpty());

    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/Music", true)));
    select({ "todo.txt" });
    // A crumb takes the drag on a phone too: the service moves.
    EXPECT_TRUE(viewModel->canMoveToFolderPaths());
    EXPECT_TRUE(viewModel->canMoveSelectedItemsToPath("/sdcard"));
    // The folder being shown already holds the selection, so moving there is refused.
    EXPECT_FALSE(viewModel->canMoveSelectedItemsToPath("/sdcard/Music"));
    ASSERT_TRUE(settle(viewModel->moveSelectedItemsToPath("/sdcard")));
    EXPECT_TRUE(phone.find(storage, "todo.txt"));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "notes.txt" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(FileBrowserViewModelAndroidFileOperationsTest, AFailedDeleteStaysInSightOverMTP)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    select({ "notes.txt", "todo.txt" });
    const QSet<QString> selected = viewModel->selectedItems();
    // Every deleteObject gets a write-protected error response; only notes.txt ends up failing.
    phone.injectFault(MTPOperationCode::deleteObject, Fault::errorResponse,
        rawValue(MTPResponseCode::objectWriteProtected));
    const QFuture<QList<FileItem>> deleting = viewModel->deleteItems(selected);
    ASSERT_TRUE(settle(deleting));
    // The future's result lists only the items actually deleted.
    EXPECT_EQ(namesOf(deleting.result()), QStringList({ "todo.txt" }));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ "Failed to delete notes.txt: MTP Transport error: DeleteObject failed: 0x200d" }));
    // The item that failed to delete stays listed.
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "DCIM/", "Music/", "notes.txt" }));
}

TEST_F(FileBrowserViewModelAndroidFileOperationsTest, EveryOperationThroughTheToolInTurboMode)
{
    ASSERT_TRUE(fake.writeFile("Download/report.pdf", "pdf"));
    ASSERT_TRUE(fake.writeFile("Download/Old/a.txt", "a"));
    // Old already holds a report.pdf, so moving report.pdf into Old is refused.
    ASSERT_TRUE(fake.writeFile("Download/Old/report.pdf", "older"));
    ASSERT_TRUE(fake.writeFile("Download/todo.txt", "t"));
    ASSERT_TRUE(settle(viewModel->connectAndroid(turbo, "/sdcard/Download")));

    ASSERT_TRUE(settle(viewModel->createFolder("Scans")));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("todo.txt"), "done.txt")));
    EXPECT_EQ(
        namesOf(viewModel->filteredItems()), QStringList({ "Old/", "Scans/", "done.txt", "report.pdf" }));
    // A taken name is refused by the tool's command line, the item there kept.
    ASSERT_TRUE(fake.writeFile("Download/late.txt", "late"));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("done.txt"), "late.txt")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to rename done.txt: File I/O error: An item named \"late.txt\" already exists" }));
    EXPECT_EQ(phoneFile("Download/late.txt"), "late");

    select({ "done.txt", "report.pdf" });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Old"))));
    EXPECT_EQ(phoneFile("Download/Old/done.txt"), "t");
    // "older" is still there, and the source keeps "pdf": the refused move touched neither file.
    EXPECT_EQ(phoneFile("Download/Old/report.pdf"), "older");
    EXPECT_EQ(phoneFile("Download/report.pdf"), "pdf");
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList(
            { "Failed to move report.pdf: File I/O error: An item named \"report.pdf\" already exists" }));

    select({ "Scans" });
    // Dropping Scans onto the /sdcard crumb takes it out of Download, up one level.
    ASSERT_TRUE(settle(viewModel->moveSelectedItemsToPath("/sdcard")));
    EXPECT_TRUE(QFileInfo(fake.storageFilePath("Scans")).isDir());

    select({ "Old", "late.txt" });
    // Old is not empty: it holds a.txt, report.pdf and the moved done.txt.
    ASSERT_TRUE(settle(viewModel->deleteItems(viewModel->selectedItems())));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "report.pdf" }));
    EXPECT_EQ(deletionHookRuns, 1);
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    // No MTP transport was ever opened, so the whole run went through the tool.
    EXPECT_EQ(transportsMade, 0);
}

// With the shown folder removed, createFolder refuses rather than make the missing parents again:
// Trips stays absent.
TEST_F(FileBrowserViewModelAndroidFileOperationsTest, ANewFolderIsMadeOnlyInAFolderThatStillExists)
{
    ASSERT_TRUE(fake.writeFile("Trips/Rome/plan.txt", "p"));
    ASSERT_TRUE(settle(viewModel->connectAndroid(turbo, "/sdcard/Trips/Rome")));
    // Deleted from another window while this one shows it.
    ASSERT_TRUE(QDir(fake.storageFilePath("Trips")).removeRecursively());
    ASSERT_TRUE(settle(viewModel->createFolder("Ghost")));
    EXPECT_FALSE(QFileInfo::exists(fake.storageFilePath("Trips")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList({ L10n::text("browser.parentFolderMissing") + ": /sdcard/Trips/Rome" }));
    // Listed again, the folder shows as missing, not as empty.
    EXPECT_EQ(viewModel->errorMessage(), "File I/O error: Folder not found: /sdcard/Trips/Rome");
    EXPECT_TRUE(viewModel->items().isEmpty());

    // Over MTP the phone refuses a parent that is gone; it is never made again.
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard/Music")));
    // The shown folder is removed on the phone itself, behind the pane's back.
    phone.removeObject(music);
    ASSERT_TRUE(settle(viewModel->createFolder("Ghost")));
    EXPECT_FALSE(phone.find(storage, "Music"));
    EXPECT_FALSE(phone.find(storage, "Ghost"));
    // One refusal from this second attempt; the count starts over with each operation.
    EXPECT_EQ(viewModel->operationFailures().size(), 1);
    EXPECT_TRUE(viewModel->errorMessage());
    // The listings' own lines, not the operations'.
    EXPECT_EQ(printed.size(), 2);
    for (const QString& line : std::exchange(printed, {}))
        EXPECT_TRUE(line.startsWith("FileBrowserViewModel Android listDirectory error: "))
            << line.toStdString();
}

} // namespace
