// The browser pane's dialogs end to end, offscreen, over an app container of the simulated iPhone: the
// toolbar's New Folder and Rename, and the context menu's Rename and Delete with the confirmation
// answered both ways, the favourites of deleted folders forgotten, and the file panels of a pane that
// goes while one is open.

#include "BrowserViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

using namespace BrowserViewTesting;

namespace {

class FileBrowserViewDialogsTest : public ::testing::Test {
protected:
    // The container is filled here, before SetUp makes the pane, so the first listing already
    // shows Documents, Inbox and readme.txt.
    FileBrowserViewDialogsTest()
    {
        device.container->writeFile("/readme.txt", "hello");
        device.container->writeFile("/Documents/a.txt", "a");
        device.container->makeFolder("/Inbox/Old");
        phone.udid = SimulatedAppDevice::udid;
    }

    void SetUp() override
    {
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        FileBrowserController::Environment environment;
        environment.favoritesManager = &favorites;
        // Only the favourites manager is set in the environment; DeleteFromTheMenuAnsweredBothWays
        // relies on it being this fixture's.
        browser = std::make_unique<FileBrowserView>(inputs, environment, transfers, panels);
        browser->resize(900, 700);
        browser->show();
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    }

    // The pane goes first and pending events are delivered, so deferred deletions run while
    // transfers and favorites still exist.
    void TearDown() override
    {
        browser.reset();
        QCoreApplication::processEvents();
    }

    // This polls until a visible child of type Dialog exists. On timeout the failure is recorded
    // and the last match or null is returned, so callers check for null.
    template <typename Dialog> Dialog* openDialog() const
    {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = browser->findChild<Dialog*>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }
    // The menu opens on the cell of the named row; the action is found by object name, not by
    // position, and the menu is closed after triggering.
    void chooseFromMenu(const QString& row, const char* item)
    {
        QMenu* menu = browser->tableView()->openContextMenu(cellOf(*browser, row));
        ASSERT_NE(menu, nullptr);
        QAction* chosen = menu->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(chosen, nullptr) << item;
        chosen->trigger();
        menu->close();
    }
    bool waitForRows(const QStringList& rows) const
    {
        return waitUntil([&] { return rowNames(*browser) == rows; });
    }

    SimulatedAppDevice device;
    DeviceInfo phone;
    TemporarySettings store;
    // Members are built in declaration order: store, then settings, then favorites, which holds
    // *settings. Reordering them would hand it an unopened settings object.
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    // Declared last, browser is destroyed first, before the transfers and panels it refers to.
    std::unique_ptr<FileBrowserView> browser;
};

TEST_F(FileBrowserViewDialogsTest, NewFolderFromTheToolbar)
{
    QAction* newFolder = action(*browser, "newFolderAction");
    ASSERT_TRUE(newFolder->isVisible());
    newFolder->trigger();
    auto* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QTest::keyClicks(dialog->nameField(), "Inbox");
    // "Inbox" already exists in the folder, so the accept button is disabled.
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    dialog->nameField()->clear();
    QTest::keyClicks(dialog->nameField(), "Scans");
    // Return accepts the dialog like its accept button does.
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(waitForRows({ "Documents", "Inbox", "Scans", "readme.txt" }));
    EXPECT_TRUE(device.container->exists("/Scans"));
}

TEST_F(FileBrowserViewDialogsTest, RenameFromTheToolbarAndFromTheMenu)
{
    QAction* rename = action(*browser, "renameAction");
    // With no selection, Rename is disabled.
    EXPECT_FALSE(rename->isEnabled());
    clickRow(*browser, "readme.txt");
    ASSERT_TRUE(rename->isEnabled());
    rename->trigger();
    auto* dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), "readme.txt");
    // Select-all makes the typed name replace the old one instead of being added to it.
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "story.txt");
    dialog->acceptButton()->click();
    EXPECT_TRUE(waitForRows({ "Documents", "Inbox", "story.txt" }));

    // Documents is not selected, and the menu still renames that row.
    chooseFromMenu("Documents", "contextMenu.rename");
    dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->target().path, "/Documents");
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "Papers");
    dialog->acceptButton()->click();
    EXPECT_TRUE(waitForRows({ "Inbox", "Papers", "story.txt" }));
    // The folder's content moves with it under the new name.
    EXPECT_EQ(device.container->readFile("/Papers/a.txt"), "a");
}

TEST_F(FileBrowserViewDialogsTest, DeleteFromTheMenuAnsweredBothWays)
{
    // "Old" lies inside Inbox, so deleting Inbox must drop it, while "Documents" stays.
    favorites.addFavorite(phone.udid, "Old", "/Inbox/Old", SimulatedAppDevice::bundleId, "Journal");
    favorites.addFavorite(phone.udid, "Documents", "/Documents", SimulatedAppDevice::bundleId, "Journal");
    // readme.txt is selected first, so the next check shows the menu replacing the selection with
    // its own row.
    clickRow(*browser, "readme.txt");

    // Cancel: nothing is deleted. The menu of an unselected row acts on that row alone.
    chooseFromMenu("Inbox", "contextMenu.delete");
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/Inbox" }));
    auto* box = openDialog<DeleteConfirmationBox>();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_TRUE(waitUntil([&] { return !browser->findChild<DeleteConfirmationBox*>(); }));
    // No removal request reached the device after Cancel.
    EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());

    // Delete: the folder goes, and with it the favourite inside it.
    chooseFromMenu("Inbox", "contextMenu.delete");
    box = openDialog<DeleteConfirmationBox>();
    ASSERT_NE(box, nullptr);
    box->deleteButton()->click();
    EXPECT_TRUE(waitForRows({ "Documents", "readme.txt" }));
    EXPECT_FALSE(device.container->exists("/Inbox"));
    // The favourites are pruned after the delete completes, so their count is waited for.
    EXPECT_TRUE(waitUntil([&] { return favorites.favorites().size() == 1; }));
    EXPECT_EQ(favorites.favorites().first().path, "/Documents");
}

TEST_F(FileBrowserViewDialogsTest, AFailedDeleteIsShownOverTheListingThatStays)
{
    device.container->changeFaults([](SimulatedAFCFaults& faults) {
        // Only readme.txt fails; Inbox is deleted as usual.
        faults.pathStatuses["/readme.txt"] = SimulatedAFCFaults::permissionDenied;
    });
    auto* area = browser->findChild<QWidget*>("operationFailureArea");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isVisible());
    browser->viewModel().setSelectedItems({ "/readme.txt", "/Inbox" });
    // The delete is requested directly with the selection, bypassing the menu.
    browser->controller().requestDelete(browser->viewModel().selectedItems());
    auto* box = openDialog<DeleteConfirmationBox>();
    ASSERT_NE(box, nullptr);
    box->deleteButton()->click();

    ASSERT_TRUE(waitUntil([&] { return area->isVisible(); }));
    EXPECT_EQ(browser->currentContentName(), "fileTableView");
    // The listing shows Inbox gone and the failed readme.txt still there.
    EXPECT_EQ(rowNames(*browser), QStringList({ "Documents", "readme.txt" }));
    // No error message is set: the failure appears in the area over the listing instead of
    // replacing it.
    EXPECT_EQ(browser->viewModel().errorMessage(), std::nullopt);
    auto* text = area->findChild<QLabel*>("operationFailureText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith("Failed to delete readme.txt: ")) << text->text().toStdString();
    // Plain text keeps file names from being read as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(
        area->findChild<QLabel*>("operationFailureTitle")->text(), L10n::text("browser.operationFailed"));

    // The history is untouched, and the area goes when the user dismisses it.
    EXPECT_EQ(browser->viewModel().history(), QStringList({ "/" }));
    auto* dismiss = area->findChild<QPushButton*>("dismissOperationFailuresButton");
    ASSERT_NE(dismiss, nullptr);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_FALSE(area->isVisible());
    EXPECT_TRUE(browser->viewModel().operationFailures().isEmpty());
}

// A new folder or a rename that runs into an entry made on the device after the listing: the failure
// shows over the folder listed again, which now shows that entry, as after a failed delete.
struct ClashCase {
    // The name suffixes the instance's test name.
    const char* name;
    // The object name of the toolbar action to trigger.
    const char* command;
    // The prefix the failure text must start with.
    const char* failureStart;
};

class FileBrowserViewClashTest : public FileBrowserViewDialogsTest,
                                 public ::testing::WithParamInterface<ClashCase> { };

TEST_P(FileBrowserViewClashTest, TheFailureShowsOverTheFolderListedAgain)
{
    const ClashCase& test = GetParam();
    const bool renaming = QByteArray(test.command) == "renameAction";
    // The clashing entry is made on the device after the pane listed the folder, so the dialog
    // does not know of it and accepts the name. For New Folder a file named Scans serves.
    device.container->writeFile(renaming ? "/story.txt" : "/Scans", "made elsewhere");
    auto* area = browser->findChild<QWidget*>("operationFailureArea");
    ASSERT_NE(area, nullptr);
    if (renaming)
        clickRow(*browser, "readme.txt");
    action(*browser, test.command)->trigger();
    // Both dialogs are reached through their shared base, which offers nameField and acceptButton.
    ItemNameDialog* dialog
        = renaming ? static_cast<ItemNameDialog*>(openDialog<RenameDialog>()) : openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), renaming ? "story.txt" : "Scans");
    dialog->acceptButton()->click();

    ASSERT_TRUE(waitUntil([&] { return area->isVisible() && !browser->viewModel().isLoading(); }));
    EXPECT_TRUE(area->findChild<QLabel*>("operationFailureText")->text().startsWith(test.failureStart))
        << area->findChild<QLabel*>("operationFailureText")->text().toStdString();
    EXPECT_EQ(browser->currentContentName(), "fileTableView");
    // The relisted folder now shows the entry made elsewhere next to the untouched readme.txt.
    EXPECT_EQ(rowNames(*browser),
        renaming ? QStringList({ "Documents", "Inbox", "readme.txt", "story.txt" })
                 : QStringList({ "Documents", "Inbox", "readme.txt", "Scans" }));
    // The clash leaves the existing entry's content as it was.
    EXPECT_EQ(device.container->readFile(renaming ? "/story.txt" : "/Scans"), "made elsewhere");
}

// Each instance is named by ClashCase::name.
INSTANTIATE_TEST_SUITE_P(Changes, FileBrowserViewClashTest,
    ::testing::Values(ClashCase { "NewFolder", "newFolderAction", "An item named \"Scans\" already exists" },
        ClashCase { "Rename", "renameAction", "Failed to rename readme.txt: " }),
    [](const ::testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });

// A new folder asked for in a folder that is gone from the device: the failure shows over the
// missing folder's state, never over an empty folder's.
TEST_F(FileBrowserViewDialogsTest, ANewFolderInAFolderGoneFromTheDeviceShowsTheFolderMissing)
{
    browser->viewModel().navigateTo("/Inbox/Old", true);
    // Old is empty, so the pane shows the empty-folder state before its parent vanishes.
    ASSERT_TRUE(waitForContent(*browser, "emptyFolderState"));
    // The whole /Inbox is removed on disk behind the pane's back, taking Old with it.
    ASSERT_TRUE(QDir(device.container->localPath("/Inbox")).removeRecursively());
    action(*browser, "newFolderAction")->trigger();
    auto* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->nameField(), "Scans");
    dialog->acceptButton()->click();

    auto* area = browser->findChild<QWidget*>("operationFailureArea");
    ASSERT_TRUE(waitUntil([&] { return area->isVisible() && !browser->viewModel().isLoading(); }));
    EXPECT_EQ(area->findChild<QLabel*>("operationFailureText")->text(),
        L10n::text("browser.parentFolderMissing") + ": /Inbox/Old");
    // The relist finds the folder missing, so the error state replaces the empty-folder state.
    EXPECT_EQ(browser->currentContentName(), "errorState");
    EXPECT_TRUE(browser->viewModel().errorMessage());
    EXPECT_FALSE(device.container->exists("/Inbox"));
    EXPECT_EQ(browser->viewModel().currentPath(), "/Inbox/Old");
}

} // namespace

TEST_F(FileBrowserViewDialogsTest, APaneThatGoesWhileItsFilePanelIsOpenMovesNothing)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    QFile file(local.filePath("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    panels.filesToUpload = { file.fileName() };
    panels.folderToUpload = local.path();
    panels.downloadFolder = local.path();

    // Each command opens a file panel; the download names readme.txt directly, with no selection
    // needed.
    const std::vector<std::pair<const char*, std::function<void(FileBrowserView&)>>> commands {
        { "upload files", [](FileBrowserView& view) { view.uploadFiles(); } },
        { "upload folder", [](FileBrowserView& view) { view.uploadFolder(); } },
        { "download", [](FileBrowserView& view) { view.downloadSelected({ "/readme.txt" }); } },
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // After the previous round destroyed the pane, SetUp builds a new one.
        if (!browser)
            SetUp();
        // The phone is unplugged while the user picks: the pane goes inside the panel's own event loop.
        panels.whileOpen = [this] { browser.reset(); };
        // A QPointer becomes null when the pane is deleted, which the check below relies on.
        QPointer<FileBrowserView> pane = browser.get();
        command(*pane);
        EXPECT_TRUE(pane.isNull());
        QCoreApplication::processEvents();
        // The events are delivered first, so any job posted late would show up; none was queued.
        EXPECT_TRUE(transfers.jobs().isEmpty());
    }
}
