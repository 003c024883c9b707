// The browser's dialogs and context menu, offscreen, over an app container of the simulated iPhone:
// names judged as they are typed, each answer handed on as one call, the delete confirmation answered
// both ways, and the context menu's actions.

#include "VelmoraTests/ViewModels/Browser/FileBrowserTestSupport.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/BrowserDialogActions.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/BrowserDialogs.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/FileContextMenuBuilder.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The container gets "Trips", "a.txt" and "b.txt" in the constructor, before SetUp connects. The
// pane therefore starts with three items, and four after a folder is created.
class BrowserDialogsTest : public ::testing::Test {
protected:
    BrowserDialogsTest()
    {
        device.container->makeFolder("/Trips");
        device.container->writeFile("/a.txt", "a");
        device.container->writeFile("/b.txt", "b");
    }

    void SetUp() override
    {
        viewModel = FileBrowserTesting::connectedToSimulatedApp();
        actions = std::make_unique<BrowserDialogActions>(
            *viewModel, &favorites, SimulatedAppDevice::udid, SimulatedAppDevice::bundleId);
        // The window is shown and exposed because the dialogs open window-modal over it.
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Dialogs still parented to the window are deleted while the view model and actions they were
    // built over still exist.
    void TearDown() override
    {
        for (QWidget* child : window.findChildren<QDialog*>())
            delete child;
        actions.reset();
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // The FileItem the pane shows under that name.
    FileItem shown(const QString& name) const { return FileBrowserTesting::shownItem(*viewModel, name); }

    SimulatedAppDevice device;
    // Declaration order matters: the settings are opened from `store`, and `favorites` binds to
    // `*settings`, so each must be initialised before the next.
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    std::unique_ptr<FileBrowserViewModel> viewModel;
    std::unique_ptr<BrowserDialogActions> actions;
    QWidget window;
};

// Each typed name is checked as it is typed. The accept button and the problem label always agree:
// the label shows exactly when the name cannot be used.
TEST_F(BrowserDialogsTest, NewFolderDialogJudgesTheNameAsItIsTyped)
{
    auto* dialog = new NewFolderDialog(*viewModel, &window);
    dialog->open();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->nameField()->placeholderText(), L10n::text("browser.newFolderName"));
    EXPECT_EQ(dialog->acceptButton()->text(), L10n::text("browser.create"));
    EXPECT_EQ(dialog->nameField()->text(), "");
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    EXPECT_TRUE(dialog->problemLabel()->isHidden()); // nothing typed yet

    struct Row {
        QString typed;
        bool acceptable;
        QString shown;
    };
    // A name that already exists, "..", a slash and blanks are refused. Surrounding spaces alone,
    // as in " Photos ", are accepted.
    const QList<Row> rows {
        { "Trips", false, "An item named \"Trips\" already exists" },
        { "..", false, "\"..\" cannot be used as a name" },
        { "a/b", false, "A name cannot contain \"/\": a/b" },
        { "  ", false, "A name cannot be empty" },
        { " Photos ", true, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        dialog->nameField()->clear();
        QTest::keyClicks(dialog->nameField(), row.typed);
        EXPECT_EQ(dialog->nameField()->text(), row.typed); // typing is never blocked
        EXPECT_EQ(dialog->acceptButton()->isEnabled(), row.acceptable);
        EXPECT_EQ(dialog->problemLabel()->isVisible(), !row.acceptable);
        EXPECT_EQ(dialog->problemLabel()->text(), row.shown);
    }

    // The signal carries the name exactly as typed, spaces included, yet the folder appears as
    // "/Photos".
    QSignalSpy chosen(dialog, &ItemNameDialog::nameChosen);
    QObject::connect(
        dialog, &ItemNameDialog::nameChosen, [this](const QString& name) { actions->createFolder(name); });
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), " Photos ");
    EXPECT_TRUE(waitUntil([&] { return device.container->exists("/Photos"); }));
    // The three starting items plus the new folder.
    EXPECT_TRUE(waitUntil([&] { return viewModel->items().size() == 4; }));
}

// "a.txt" is taken, so Return neither emits nameChosen nor closes the dialog.
TEST_F(BrowserDialogsTest, ReturnDoesNothingWhileTheNameCannotBeUsed)
{
    QPointer<NewFolderDialog> dialog = new NewFolderDialog(*viewModel, &window);
    QSignalSpy chosen(dialog.data(), &ItemNameDialog::nameChosen);
    dialog->open();
    QTest::keyClicks(dialog->nameField(), "a.txt");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // Cancel sends nothing and closes the dialog, which goes with it: the next one starts empty.
    dialog->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(chosen.count(), 0);
    // The QPointer turns null once the dialog has been destroyed after Cancel.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // No request to make a folder reached the device.
    EXPECT_TRUE(device.container->requests("MakeDirectory").isEmpty());
}

// Switches the shared language and restores it at the end. EXPECT failures do not return early, so
// the restore is always reached.
TEST(RenameDialogTexts, TheMessageNamesTheEntryInEveryLanguage)
{
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    language.setSelectedLanguage(AppLanguage::en);
    EXPECT_EQ(L10n::text("browser.renameMessage").arg("a.txt"), "Enter a new name for \"a.txt\".");
    language.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(L10n::text("browser.renameMessage").arg("a.txt"),
        QString::fromUtf8("Geben Sie einen neuen Namen f\u00FCr \u201Ea.txt\u201C ein."));
    EXPECT_EQ(L10n::text("browser.nameTaken").arg("b.txt"),
        QString::fromUtf8("Ein Objekt namens \u201Eb.txt\u201C ist bereits vorhanden"));
    language.setSelectedLanguage(before);
}

// The field starts with the entry's name, with only the stem selected: "a" of "a.txt".
TEST_F(BrowserDialogsTest, RenameDialogStartsWithTheNameAndRefusesATakenOne)
{
    const FileItem target = shown("a.txt");
    auto* dialog = new RenameDialog(*viewModel, target, &window);
    dialog->open();
    EXPECT_EQ(dialog->nameField()->text(), "a.txt");
    EXPECT_EQ(dialog->nameField()->selectedText(), "a");
    auto* message = dialog->findChild<QLabel*>("dialogMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), L10n::text("browser.renameMessage").arg("a.txt"));
    // Plain text so a name from the device is never read as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText) << "the name comes from the device";
    // The entry's own name changes nothing, and may be accepted.
    EXPECT_TRUE(dialog->acceptButton()->isEnabled());

    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "b.txt");
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    EXPECT_EQ(dialog->problemLabel()->text(), "An item named \"b.txt\" already exists");

    // The signal hands on the original item, not one carrying the new name.
    QSignalSpy chosen(dialog, &RenameDialog::renameChosen);
    QObject::connect(dialog, &RenameDialog::renameChosen,
        [this](const FileItem& item, const QString& name) { actions->rename(item, name); });
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "c.txt");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<FileItem>(), target);
    EXPECT_TRUE(waitUntil([&] { return device.container->exists("/c.txt"); }));
    // Renaming a.txt to c.txt leaves b.txt and its content as they were.
    EXPECT_EQ(device.container->readFile("/b.txt"), "b");
}

// Cancel runs first, so "/a.txt" still exists for the confirmed pass. Delete is a destructive
// button and never the default one.
TEST_F(BrowserDialogsTest, DeleteConfirmationAnsweredBothWays)
{
    viewModel->setSelectedItems({ "/a.txt" });
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm ? "Delete" : "Cancel");
        QPointer<DeleteConfirmationBox> box = new DeleteConfirmationBox(&window);
        QObject::connect(
            box, &DeleteConfirmationBox::deleteConfirmed, [this] { actions->deleteSelection(); });
        box->open();
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), L10n::text("browser.deleteConfirm"));
        EXPECT_EQ(box->deleteButton()->text(), L10n::text("browser.delete"));
        EXPECT_EQ(box->buttonRole(box->deleteButton()), QMessageBox::DestructiveRole);
        EXPECT_NE(box->defaultButton(), box->deleteButton());
        QSignalSpy confirmed(box.data(), &DeleteConfirmationBox::deleteConfirmed);
        QTest::mouseClick(confirm ? static_cast<QWidget*>(box->deleteButton())
                                  : box->findChild<QPushButton*>("cancelButton"),
            Qt::LeftButton);
        EXPECT_EQ(confirmed.count(), confirm ? 1 : 0);
        // Either answer closes the box and destroys it.
        EXPECT_TRUE(waitUntil([&] { return box.isNull(); }));
        if (confirm)
            EXPECT_TRUE(waitUntil([&] { return !device.container->exists("/a.txt"); }));
        else
            EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
    }
}

// Each action triggers its own callback with the target's path or the selected ids, in menu order.
TEST_F(BrowserDialogsTest, ContextMenuActionsCallBackWithTheirTargetOrIdentities)
{
    QStringList calls;
    FileContextMenuBuilder builder({
        .openFolder = [&](const FileItem& item) { calls.append("open " + item.path); },
        .quickLook = [&](const FileItem& item) { calls.append("quickLook " + item.path); },
        .toggleFavorite = [&](const FileItem& item) { calls.append("favorite " + item.path); },
        .download
        = [&](const QSet<QString>& ids) { calls.append("download " + QStringList(ids.values()).join(',')); },
        .rename = [&](const FileItem& item) { calls.append("rename " + item.path); },
        .deleteItems
        = [&](const QSet<QString>& ids) { calls.append("delete " + QStringList(ids.values()).join(',')); },
    });
    // The callback says nothing is a favourite, so the menu offers "add to favorites".
    const FileContextMenuPlan plan = FileContextMenuPlan::forList(
        { "/Trips" }, viewModel->filteredItems(), [](const FileItem&) { return false; });
    QMenu* menu = builder.menu(plan, &window);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts.append(action->isSeparator() ? "-" : action->text());
        action->trigger();
    }
    // Rename ends in an ellipsis, and a separator stands before delete.
    EXPECT_EQ(texts,
        QStringList({ L10n::text("browser.addToFavorites"), L10n::text("browser.download"),
            L10n::text("browser.rename") + QChar(u'\u2026'), "-", L10n::text("browser.delete") }));
    EXPECT_EQ(calls, QStringList({ "favorite /Trips", "download /Trips", "rename /Trips", "delete /Trips" }));
    ASSERT_NE(menu->findChild<QAction*>("contextMenu.delete"), nullptr);
    delete menu;

    // With nothing selected there is no menu at all.
    EXPECT_EQ(
        builder.menu(FileContextMenuPlan::forList({}, viewModel->filteredItems(), {}), &window), nullptr);
    calls.clear();
    // The first action of a tile's menu opens the folder.
    QMenu* tileMenu = builder.menu(FileContextMenuPlan::forTile(shown("Trips")), &window);
    tileMenu->actions().first()->trigger();
    EXPECT_EQ(calls, QStringList({ "open /Trips" }));
    delete tileMenu;
}

// BrowserDialogs opens each dialog over the window and hands its answer to the actions once.
// isNameDialogOpen is true only while a name dialog is open.
TEST_F(BrowserDialogsTest, OpenedOverTheWindowEachAnswerIsOneCall)
{
    BrowserDialogs dialogs(&window, *viewModel, *actions);
    EXPECT_FALSE(dialogs.isNameDialogOpen());

    NewFolderDialog* newFolder = dialogs.openNewFolder();
    EXPECT_EQ(newFolder->parentWidget(), &window);
    EXPECT_TRUE(newFolder->isVisible());
    EXPECT_TRUE(dialogs.isNameDialogOpen());
    QTest::keyClicks(newFolder->nameField(), "Scans");
    QTest::keyClick(newFolder->nameField(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return device.container->exists("/Scans"); }));
    EXPECT_TRUE(waitUntil([&] { return !dialogs.isNameDialogOpen(); }));
    // Three items plus "Scans".
    EXPECT_TRUE(waitUntil([&] { return viewModel->items().size() == 4; }));

    RenameDialog* rename = dialogs.openRename(shown("b.txt"));
    rename->nameField()->selectAll();
    QTest::keyClicks(rename->nameField(), "c.txt");
    QTest::mouseClick(rename->acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return device.container->exists("/c.txt"); }));
}

} // namespace
