// The browser's keyboard in a real window, offscreen: the shortcuts and the key monitor installed on a
// window with a listing and a search field, a pane over the simulated iPhone and the real preview window.

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/BrowserKeyboardController.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/BrowserKeyMonitor.h"
#include "Views/Browser/BrowserShortcutActions.h"
#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Preview/QuickLookPreviewWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh fixture: a simulated device holding one folder and three top-level files,
// a view model connected to it, a quick look tied to a preview manager and a clock the test sets,
// and a keyboard controller. Its commands only append their names to ran, except open, which does
// the view's real work.
class BrowserKeyboardTest : public ::testing::Test {
protected:
    // The files are written here, before SetUp connects, so the first listing already holds them;
    // beach.txt sits inside Photos and is not among the four top-level entries.
    BrowserKeyboardTest()
    {
        device.container->makeFolder("/Photos");
        device.container->writeFile("/Photos/beach.txt", "sand");
        device.container->writeFile("/a.txt", "first");
        device.container->writeFile("/b.txt", "second");
        device.container->writeFile("/report.txt", "figures");
    }

    void SetUp() override
    {
        // The view model's private root lives inside this folder, so SetUp stops if it could not
        // be made.
        ASSERT_TRUE(privateRoot.isValid());
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = privateRoot.filePath("private");
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
        const QFuture<void> connecting = viewModel->connect(SimulatedAppDevice::udid,
            SimulatedAppDevice::bundleId, QStringLiteral("Journal"), std::nullopt, {});
        // Connecting finishes later; SetUp goes on only once the returned future has finished.
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        // Photos/, a.txt, b.txt, report.txt
        ASSERT_EQ(viewModel->filteredItems().size(), 4);

        // The clock is the fixture's now, so a test moves time by adding to now instead of
        // sleeping; the quarter-second Space test depends on this.
        quickLook = std::make_unique<BrowserQuickLook>(*viewModel, panel, [this] { return now; });
        quickLook->attach();
        controller = std::make_unique<BrowserKeyboardController>(*viewModel, *quickLook,
            BrowserKeyboardController::Commands {
                .requestDeleteConfirmation = [this] { ran.append("delete"); },
                .requestNewFolder = [this] { ran.append("newFolder"); },
                .refresh = [this] { ran.append("refresh"); },
                .navigateUp = [this] { ran.append("up"); },
                .openOrPreviewSelection = [this] { openOrPreviewSelection(); },
                .releaseKeyboardFocus =
                    [this] {
                        // Clears focus from whichever widget of the browser's window holds it;
                        // when nothing is focused there is nothing to clear.
                        if (QWidget* focused = window.focusWidget())
                            focused->clearFocus();
                    },
            });

        window.setObjectName("browserWindow");
        auto* layout = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        search->setObjectName("searchField");
        listing = new QListWidget(&window);
        listing->setObjectName("listing");
        layout->addWidget(search);
        layout->addWidget(listing);
        // Shortcuts and monitor attach to the same window; the monitor's callback reads
        // dialogShown at each key, so a test can tell it a dialog is open.
        BrowserShortcutActions::install(window, *controller);
        monitor = std::make_unique<BrowserKeyMonitor>(window, *controller, [this] { return dialogShown; });
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(activate(&window));
        // The monitor is installed only after the window is shown and active.
        monitor->install();
        // The monitor gives the keyboard back to the window once it is installed.
        listing->setFocus();
        // SetUp fails unless the listing loses the focus it was just given, which checks that the
        // installed monitor is at work before any test runs.
        ASSERT_TRUE(waitUntil([&] { return !listing->hasFocus(); }));
    }

    void TearDown() override
    {
        // The preview is closed first; then each object goes before the ones whose references it
        // was built from, the reverse of creation. Processing events afterwards lets queued work
        // run before the other members are destroyed.
        panel.close();
        monitor.reset();
        controller.reset();
        quickLook.reset();
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    // What the browser view does for Return, Ctrl+O and Ctrl+Down.
    void openOrPreviewSelection()
    {
        // "open" is recorded even when nothing opens, so a test can count every key that reached
        // this command.
        ran.append("open");
        // Only a single selection opens; no selection or several selected entries stop after the
        // record.
        if (viewModel->selectedItems().size() != 1)
            return;
        const QList<FileItem> shown = viewModel->filteredItems();
        for (const FileItem& item : shown) {
            // Matching against filteredItems means a selected entry hidden by the search filter is
            // not opened.
            if (item.id() != *viewModel->selectedItems().cbegin())
                continue;
            // A folder is navigated into with history, and its future is kept in opening so a test
            // can wait for it; a file goes to quick look.
            if (item.isDirectory)
                opening = viewModel->navigateTo(item.path, true);
            else
                quickLook->triggerQuickLook(item);
            return;
        }
    }

    // Returns false when the target does not become the active window within QTest's wait.
    static bool activate(QWidget* target)
    {
        QApplication::setActiveWindow(target);
        return QTest::qWaitForWindowActive(target);
    }
    // Replaces the whole selection with the one path.
    void select(const QString& path) { viewModel->setSelectedItems({ path }); }
    // A key pressed in the browser's window, on the listing.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Each press activates the browser's window and focuses the listing again, so a key sent
        // after the preview or another window took the keyboard still starts in the listing. The
        // ASSERT only leaves press, not the calling test.
        ASSERT_TRUE(activate(&window));
        listing->setFocus();
        QTest::keyClick(listing, Qt::Key(key), modifiers);
    }
    // The file the preview window shows, once it shows one.
    QString previewed() const
    {
        // The wait's result is ignored: after a timeout this still reads the panel as it stands. A
        // closed panel, or one without a window, gives an empty name.
        waitUntil([&] { return !quickLook->isPreparing(); });
        return panel.isOpen() && panel.window() ? panel.window()->document().fileName : QString();
    }

    SimulatedAppDevice device;
    QTemporaryDir privateRoot;
    std::chrono::steady_clock::time_point now { 1000s };
    QuickLookPreviewManager panel;
    std::unique_ptr<FileBrowserViewModel> viewModel;
    std::unique_ptr<BrowserQuickLook> quickLook;
    std::unique_ptr<BrowserKeyboardController> controller;
    std::unique_ptr<BrowserKeyMonitor> monitor;
    // search and listing are children of window, which deletes them; the raw pointers are only for
    // reaching them.
    QWidget window;
    QLineEdit* search = nullptr;
    QListWidget* listing = nullptr;
    QStringList ran;
    QFuture<void> opening;
    // The monitor reads this through its callback whenever a key arrives.
    bool dialogShown = false;
};

TEST_F(BrowserKeyboardTest, SpaceOpensThePreviewDownRetargetsItAFolderClosesIt)
{
    select("/a.txt");
    press(Qt::Key_Space);
    EXPECT_EQ(previewed(), "a.txt");
    EXPECT_TRUE(panel.window()->isVisible());

    // Down in the browser's window selects the next entry, which the preview follows.
    now += 1s;
    // The listing reads Photos, a.txt, b.txt, report.txt, so Down from a.txt selects b.txt.
    press(Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/b.txt" }));
    EXPECT_EQ(previewed(), "b.txt");

    // Down in the preview window does the same.
    QTest::keyClick(panel.window(), Qt::Key_Down);
    // Down in the preview window moves the selection from b.txt to report.txt, and the preview
    // follows it.
    EXPECT_EQ(previewed(), "report.txt");

    // Up to the folder closes it.
    press(Qt::Key_Up);
    // Three Ups go from report.txt to b.txt, a.txt and then Photos; selecting the folder closes
    // the panel and hides its window.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/Photos" }));
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.window()->isVisible());
}

TEST_F(BrowserKeyboardTest, SecondSpaceWithinAQuarterSecondIsIgnored)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");

    // At 200 ms after the opening Space, inside the quarter second, the toggle is ignored and the
    // panel stays open.
    now += 200ms;
    press(Qt::Key_Space);
    EXPECT_TRUE(panel.isOpen());

    // Now 300 ms after the first Space but only 100 ms after the ignored one: the panel closes, so
    // the ignored press did not restart the quarter second.
    now += 100ms;
    press(Qt::Key_Space);
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(BrowserKeyboardTest, ShiftSpaceTogglesAndAltOrCtrlSpaceGoThrough)
{
    select("/a.txt");
    // Space with Alt or with Ctrl neither starts preparing nor opens the panel; with Shift it
    // previews as plain Space does.
    press(Qt::Key_Space, Qt::AltModifier);
    press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_FALSE(panel.isOpen());

    press(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(previewed(), "a.txt");
}

TEST_F(BrowserKeyboardTest, SpaceAndEscapeInThePreviewWindowCloseItThroughTheBrowser)
{
    for (const int key : { Qt::Key_Space, Qt::Key_Escape }) {
        // Each round moves the clock a second, so its opening Space is never within a quarter
        // second of the previous round's close.
        now += 1s;
        select("/a.txt");
        press(Qt::Key_Space);
        ASSERT_EQ(previewed(), "a.txt");

        // Both keys in the preview window close the panel and also clear the browser's
        // previewedItemID.
        QTest::keyClick(panel.window(), Qt::Key(key));
        EXPECT_FALSE(panel.isOpen());
        EXPECT_EQ(quickLook->previewedItemID(), std::nullopt);
    }
}

TEST_F(BrowserKeyboardTest, EscapeClosesThePreviewAndOtherwiseGoesThrough)
{
    // With nothing previewed and nothing selected, Escape runs none of the recorded commands.
    press(Qt::Key_Escape);
    EXPECT_TRUE(ran.isEmpty());

    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(BrowserKeyboardTest, EveryShortcut)
{
    // Ctrl+Backspace asks to delete only a selection.
    press(Qt::Key_Backspace, Qt::ControlModifier);
    // With no selection, Ctrl+Backspace records nothing.
    EXPECT_TRUE(ran.isEmpty());
    select("/b.txt");
    press(Qt::Key_Backspace, Qt::ControlModifier);
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_R, Qt::ControlModifier);
    // Alt+Up and Ctrl+Up both run navigateUp, hence the two "up" entries.
    press(Qt::Key_Up, Qt::AltModifier);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ran, QStringList({ "delete", "newFolder", "refresh", "up", "up" }));

    // The selection is still b.txt, so Down selects report.txt and two Ups return to a.txt.
    press(Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/report.txt" }));
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/a.txt" }));

    // Return, Enter, Ctrl+O and Ctrl+Down open the selection: a file is previewed...
    ran.clear();
    // Enter is sent with the keypad modifier, as the keypad's Enter key carries it.
    for (const auto& [key, modifiers] : { std::pair(Qt::Key_Return, Qt::KeyboardModifiers()),
             std::pair(Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)),
             std::pair(Qt::Key_O, Qt::KeyboardModifiers(Qt::ControlModifier)),
             std::pair(Qt::Key_Down, Qt::KeyboardModifiers(Qt::ControlModifier)) }) {
        press(key, modifiers);
        EXPECT_EQ(previewed(), "a.txt");
        // The panel is closed after each key, so every key starts with nothing previewed.
        panel.close();
    }
    EXPECT_EQ(ran, QStringList({ "open", "open", "open", "open" }));

    // ...and a folder is opened.
    select("/Photos");
    // With only the folder selected, Ctrl+Down navigates into it; the test waits on the future
    // that openOrPreviewSelection stored in opening.
    press(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return opening.isFinished(); }));
    EXPECT_EQ(viewModel->currentPath(), "/Photos");
}

TEST_F(BrowserKeyboardTest, AltCtrlOGoesThroughUntouched)
{
    select("/a.txt");
    // Adding Alt to Ctrl+O runs no command.
    press(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(BrowserKeyboardTest, TypedLettersSelectByTypeahead)
{
    // With the listing focused, typed letters build the typeahead buffer "rep", which selects
    // report.txt, and none of them reach the search field.
    press(Qt::Key_R);
    press(Qt::Key_E);
    press(Qt::Key_P);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/report.txt" }));
    EXPECT_EQ(viewModel->typeaheadBuffer(), "rep");
    EXPECT_EQ(search->text(), "");
}

TEST_F(BrowserKeyboardTest, KeysTypedInTheSearchFieldNeverTriggerShortcuts)
{
    select("/a.txt");
    ASSERT_TRUE(activate(&window));
    search->setFocus();
    // The trailing space would preview the selection if the browser took it.
    QTest::keyClicks(search, "rep ");
    for (const auto& [key, modifiers] :
        { std::pair(Qt::Key_Down, Qt::KeyboardModifiers()), std::pair(Qt::Key_Up, Qt::KeyboardModifiers()),
            std::pair(Qt::Key_Return, Qt::KeyboardModifiers()),
            std::pair(Qt::Key_N, Qt::KeyboardModifiers(Qt::ControlModifier)),
            std::pair(Qt::Key_R, Qt::KeyboardModifiers(Qt::ControlModifier)),
            std::pair(Qt::Key_O, Qt::KeyboardModifiers(Qt::ControlModifier)),
            std::pair(Qt::Key_Up, Qt::KeyboardModifiers(Qt::AltModifier)),
            std::pair(Qt::Key_Up, Qt::KeyboardModifiers(Qt::ControlModifier)),
            std::pair(Qt::Key_Down, Qt::KeyboardModifiers(Qt::ControlModifier)) })
        QTest::keyClick(search, key, modifiers);
    // The text is unchanged, so none of these keys added characters to the field.
    EXPECT_EQ(search->text(), "rep ");
    // Ctrl+Backspace deletes the word before the cursor, as the field does it.
    QTest::keyClick(search, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "");

    // No command ran, and selection, typeahead, preview and focus are just as they were before
    // typing.
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/a.txt" }));
    EXPECT_EQ(viewModel->typeaheadBuffer(), "");
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(search->hasFocus());
}

TEST_F(BrowserKeyboardTest, EscapeInTheSearchFieldClearsTheFilterAndThenClosesThePreview)
{
    select("/a.txt");
    press(Qt::Key_Space);
    ASSERT_EQ(previewed(), "a.txt");
    // The filter is set on the view model directly, not typed into the field.
    viewModel->setSearchText("a");
    ASSERT_TRUE(activate(&window));
    search->setFocus();

    // The first Escape, in the field, clears the filter and takes focus from the field, but leaves
    // the preview open.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(viewModel->searchText(), "");
    EXPECT_FALSE(search->hasFocus());
    EXPECT_TRUE(panel.isOpen());

    // The second Escape reaches the window with nothing focused and closes the preview.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(BrowserKeyboardTest, KeysGoToAnOpenDialogsTextField)
{
    QDialog dialog(&window);
    auto* name = new QLineEdit(&dialog);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
    // Tells the monitor, through its callback, that a dialog is shown.
    dialogShown = true;
    ASSERT_TRUE(activate(&dialog));
    name->setFocus();
    QTest::keyClicks(name, "rep");
    QTest::keyClick(name, Qt::Key_Space);
    // The Space went into the dialog's field instead of opening a preview.
    EXPECT_EQ(name->text(), "rep ");

    // Even a key that reaches the browser's window while the dialog is shown is left alone.
    select("/a.txt");
    // Keys sent straight to the browser's window while dialogShown is true neither preview nor add
    // to the typeahead buffer.
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_B);
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_EQ(viewModel->typeaheadBuffer(), "");
    dialog.reject();
}

TEST_F(BrowserKeyboardTest, KeysOfAnotherWindowAreNotLookedAt)
{
    // A separate top-level window; the monitor is installed only on the browser's window.
    QWidget other;
    auto* otherList = new QListWidget(&other);
    other.show();
    ASSERT_TRUE(activate(&other));
    otherList->setFocus();
    select("/a.txt");

    QTest::keyClick(otherList, Qt::Key_Space);
    QTest::keyClick(otherList, Qt::Key_R);
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_EQ(viewModel->typeaheadBuffer(), "");
}

TEST_F(BrowserKeyboardTest, RemovedMonitorTakesNoKeys)
{
    monitor->remove();
    select("/a.txt");
    press(Qt::Key_Space);
    press(Qt::Key_R);
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_EQ(viewModel->typeaheadBuffer(), "");

    monitor->install();
    monitor->install(); // replaced, never doubled
    press(Qt::Key_R);
    // One "r" after two installs shows that the key was handled once.
    EXPECT_EQ(viewModel->typeaheadBuffer(), "r");
}

} // namespace
