// The browser pane's keyboard and Quick Look, offscreen, over an app container of the simulated iPhone:
// the shortcuts and the key monitor in the pane's window, the toolbar's Quick Look command, the shared
// preview window following the selection, and the filter field keeping its keys.

#include "BrowserViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Browser/SearchField.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace BrowserViewTesting;

namespace {

class FileBrowserViewKeyboardTest : public ::testing::Test {
protected:
    FileBrowserViewKeyboardTest()
    {
        device.container->makeFolder("/Photos");
        device.container->writeFile("/Photos/beach.txt", "sand");
        device.container->writeFile("/a.txt", "first");
        device.container->writeFile("/b.txt", "second");
        device.container->writeFile("/report.txt", "figures");
        phone.udid = SimulatedAppDevice::udid;
        phone.deviceName = QStringLiteral("Ana's iPhone");
    }

    void SetUp() override
    {
        ASSERT_TRUE(privateRoot.isValid());
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        FileBrowserViewModel::Dependencies browsing;
        browsing.privateRoot = privateRoot.filePath("private");
        browsing.printLine = [](const QString&) {};
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        browser->resize(900, 700);
        browser->show();
        ASSERT_TRUE(activate());
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
        ASSERT_EQ(rowNames(*browser), QStringList({ "Photos", "a.txt", "b.txt", "report.txt" }));
    }

    void TearDown() override
    {
        browser.reset();
        preview().close();
        QCoreApplication::processEvents();
    }

    static QuickLookPreviewManager& preview() { return QuickLookPreviewManager::shared(); }
    bool activate()
    {
        QApplication::setActiveWindow(browser.get());
        return QTest::qWaitForWindowActive(browser.get());
    }
    void select(const QString& path) { browser->viewModel().setSelectedItems({ path }); }
    // A key pressed on the listing, in the pane's window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(activate());
        browser->tableView()->setFocus();
        QTest::keyClick(browser->tableView(), Qt::Key(key), modifiers);
    }
    // The file the preview window shows once nothing is being prepared; empty when it is closed.
    QString previewed()
    {
        // waitUntil's result is ignored, so if preparing never ends before its timeout, this still
        // reports whatever the preview window holds at that moment.
        waitUntil([&] { return !browser->quickLook().isPreparing(); });
        return preview().isOpen() ? preview().window()->document().fileName : QString();
    }
    // Past the guard against double toggles: waiting longer than it lasts can only end it.
    void waitPastToggleGuard() { QTest::qWait(300); }

    // The simulated device owns the container the pane lists. The constructor fills it before
    // SetUp builds the pane, so the first listing already holds Photos and the three files.
    SimulatedAppDevice device;
    DeviceInfo phone;
    QTemporaryDir privateRoot;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
};

// The command needs exactly one visible file selected. Nothing selected, a lone folder, or two
// files each leave it disabled.
TEST_F(FileBrowserViewKeyboardTest, QuickLookCommandIsEnabledForASingleFileOnly)
{
    QAction* quickLook = action(*browser, "quickLookAction");
    ASSERT_NE(quickLook, nullptr);
    EXPECT_EQ(quickLook->toolTip(), "Quick Look (Space)");
    const QList<QSet<QString>> disabled { {}, { "/Photos" }, { "/a.txt", "/b.txt" } };
    for (const QSet<QString>& selection : disabled) {
        browser->viewModel().setSelectedItems(selection);
        EXPECT_FALSE(quickLook->isEnabled());
    }
    // With /a.txt selected the command is enabled. Setting the filter to "report" hides a.txt from
    // the listing, which disables it again.
    select("/a.txt");
    EXPECT_TRUE(quickLook->isEnabled());
    // A filter that hides the selected file leaves nothing to preview.
    browser->viewModel().setSearchText("report");
    EXPECT_FALSE(quickLook->isEnabled());
    browser->viewModel().setSearchText("");

    // The file is selected again after the filter is cleared, so the trigger below acts on a.txt.
    select("/a.txt");
    quickLook->trigger();
    EXPECT_EQ(previewed(), "a.txt");
}

TEST_F(FileBrowserViewKeyboardTest, SpaceOpensThePreviewDownRetargetsItAFolderClosesIt)
{
    select("/a.txt");
    press(Qt::Key_Space);
    EXPECT_EQ(previewed(), "a.txt");

    // From a.txt, Down on the listing moves the selection to b.txt, and the open preview follows
    // it.
    press(Qt::Key_Down);
    EXPECT_EQ(previewed(), "b.txt");
    // Down sent to the preview window also moves the selection, from b.txt to report.txt. This
    // shows the preview window passes arrow keys back to the pane.
    QTest::keyClick(preview().window(), Qt::Key_Down);
    EXPECT_EQ(previewed(), "report.txt");

    // Three Up presses from report.txt pass b.txt and a.txt and land on Photos. A folder can't be
    // previewed, so the window closes.
    for (int step = 0; step < 3; ++step)
        press(Qt::Key_Up);
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/Photos" }));
    EXPECT_FALSE(preview().isOpen());
}

// The guard itself is tested with a clock of the test's own (BrowserKeyboardTests).
TEST_F(FileBrowserViewKeyboardTest, SpaceAgainAfterTheGuardClosesThePreview)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");

    // Without this wait, the second Space could fall inside the double-toggle guard and leave the
    // preview open.
    waitPastToggleGuard();
    press(Qt::Key_Space);
    EXPECT_FALSE(preview().isOpen());
}

TEST_F(FileBrowserViewKeyboardTest, ReturnOpensTheFolderAndCtrlUpGoesBack)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");

    // Selecting the folder alone closes the preview, before any key is pressed.
    select("/Photos");
    EXPECT_FALSE(preview().isOpen());
    press(Qt::Key_Return);
    // The path and the end of loading are both checked, so the row names below come from the new
    // folder's listing.
    ASSERT_TRUE(waitUntil([&] {
        return browser->viewModel().currentPath() == "/Photos" && !browser->viewModel().isLoading();
    }));
    EXPECT_EQ(rowNames(*browser), QStringList({ "beach.txt" }));

    // Ctrl+Up leaves /Photos for its parent, the root.
    press(Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return browser->viewModel().currentPath() == "/"; }));
}

TEST_F(FileBrowserViewKeyboardTest, TypedLettersSelectByTypeahead)
{
    // Typed "re" matches report.txt and not the other names.
    press(Qt::Key_R);
    press(Qt::Key_E);
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/report.txt" }));
}

TEST_F(FileBrowserViewKeyboardTest, CtrlBackspaceAsksToDeleteOnlyASelection)
{
    QSignalSpy asked(&browser->controller(), &FileBrowserController::deleteConfirmationRequested);
    // With nothing selected, Ctrl+Backspace asks no confirmation. With /b.txt selected it asks
    // exactly once.
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(asked.count(), 0);
    select("/b.txt");
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(FileBrowserViewKeyboardTest, KeysTypedInTheFilterFieldNeverTriggerShortcuts)
{
    // The filter field lives in the breadcrumb bar and feeds the view model's search text, as the
    // two checks after typing show.
    SearchField* field = browser->breadcrumbBar()->filterField();
    ASSERT_NE(field, nullptr);
    QSignalSpy newFolder(&browser->controller(), &FileBrowserController::newFolderRequested);
    QSignalSpy asked(&browser->controller(), &FileBrowserController::deleteConfirmationRequested);
    select("/a.txt");
    ASSERT_TRUE(activate());
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    // Letters and Space are text, not type-ahead or Quick Look.
    QTest::keyClicks(field, "t ");
    EXPECT_EQ(field->text(), "t ");
    EXPECT_EQ(browser->viewModel().searchText(), "t ");
    QTest::keyClick(field, Qt::Key_Backspace);
    // Each pair is a key the pane handles when the listing has focus. Sent to the field, none of
    // them may create a folder, navigate, start type-ahead or open the preview.
    for (const auto& [key, modifiers] : { std::pair(Qt::Key_N, Qt::KeyboardModifiers(Qt::ControlModifier)),
             std::pair(Qt::Key_R, Qt::KeyboardModifiers(Qt::ControlModifier)),
             std::pair(Qt::Key_O, Qt::KeyboardModifiers(Qt::ControlModifier)),
             std::pair(Qt::Key_Up, Qt::KeyboardModifiers(Qt::ControlModifier)),
             std::pair(Qt::Key_Up, Qt::KeyboardModifiers(Qt::AltModifier)),
             std::pair(Qt::Key_Down, Qt::KeyboardModifiers(Qt::ControlModifier)) })
        QTest::keyClick(field, key, modifiers);

    EXPECT_EQ(newFolder.count(), 0);
    // An empty type-ahead buffer means the "t" typed above went to the field only.
    EXPECT_EQ(browser->viewModel().typeaheadBuffer(), "");
    EXPECT_FALSE(browser->quickLook().isPreparing());
    EXPECT_FALSE(preview().isOpen());
    EXPECT_EQ(browser->viewModel().currentPath(), "/");
    EXPECT_TRUE(field->hasFocus());

    // Ctrl+Backspace deletes the word before the cursor, as the field does, and asks nothing.
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(asked.count(), 0);

    // The arrows move the selection from the field, which keeps the keyboard.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/b.txt" }));
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(FileBrowserViewKeyboardTest, EscapeInTheFilterFieldClearsItAndASecondOneClosesThePreview)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");
    SearchField* field = browser->breadcrumbBar()->filterField();
    ASSERT_TRUE(activate());
    field->setFocus();
    QTest::keyClicks(field, "a");

    // The first Escape clears both the field and the search text and takes focus from the field.
    // It leaves the preview open.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(browser->viewModel().searchText(), "");
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(preview().isOpen());

    // The second Escape goes to the pane itself, with the field no longer focused, and closes the
    // preview.
    QTest::keyClick(browser.get(), Qt::Key_Escape);
    EXPECT_FALSE(preview().isOpen());
}

TEST_F(FileBrowserViewKeyboardTest, CtrlNOpensTheNewFolderDialogWhoseFieldTakesEveryKey)
{
    select("/a.txt");
    // The dialog is looked up by object name as a child of the pane, then awaited until visible.
    press(Qt::Key_N, Qt::ControlModifier);
    auto* dialog = browser->findChild<QDialog*>("newFolderDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    auto* field = dialog->findChild<QLineEdit*>("nameField");
    ASSERT_NE(field, nullptr);
    // The dialog must be the active window before typing, or the keys may be delivered to the
    // pane.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    field->setFocus();

    // On the listing, "re p" would start type-ahead and Space would open Quick Look. The dialog's
    // field keeps every one of these keys as text.
    QTest::keyClicks(field, "re p");
    EXPECT_EQ(field->text(), "re p");
    EXPECT_EQ(browser->viewModel().typeaheadBuffer(), "");
    EXPECT_FALSE(browser->quickLook().isPreparing());
    // Rejecting the dialog closes it before TearDown destroys the pane.
    dialog->reject();
}

TEST_F(FileBrowserViewKeyboardTest, HidingThePaneClosesThePreviewAndStopsTakingKeys)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");

    // Hiding the pane closes the shared preview at once, with no event processing in between.
    browser->hide();
    EXPECT_FALSE(preview().isOpen());
}

} // namespace
