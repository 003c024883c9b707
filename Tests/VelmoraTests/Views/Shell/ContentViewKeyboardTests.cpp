// The keyboard across a whole main window's content, offscreen but active, as a user drives it with the
// device list refreshing in the background: Tab goes from the app list and from a folder's list to the
// sidebar, the arrows move between the sidebar's rows there, and Return opens the row, while the pane
// beside the sidebar keeps its highlight and its selection.

#include "ActiveContentViewFixture.h"

#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"

namespace {

class ContentViewKeyboardTest : public ActiveContentViewFixture {
protected:
    // Presses Tab until the keyboard reaches the sidebar, as far as once round the window.
    bool tabToSidebar(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int presses = 0; presses < 12; ++presses) {
            press(Qt::Key_Tab, modifiers);
            if (focusedDeviceRow())
                return true;
        }
        return false;
    }
    // From the first device's row down to the second's, past the first row's storage button, to the
    // last item and back.
    void walkTheSidebar()
    {
        const std::pair<Qt::Key, QString> steps[] = { { Qt::Key_Down, QStringLiteral("storageInfoButton") },
            { Qt::Key_Down, udidB }, { Qt::Key_End, QStringLiteral("storageInfoButton") },
            { Qt::Key_Up, udidB }, { Qt::Key_Home, udidA } };
        for (const auto& [key, expected] : steps) {
            press(key);
            EXPECT_EQ(focusedDeviceRow(), expected) << QKeySequence(key).toString().toStdString();
        }
    }
};

TEST_F(ContentViewKeyboardTest, FromTheAppListTheArrowsAndReturnAreTheSidebarsOnceItHasTheKeyboard)
{
    showActiveView();
    selectDevice(udidA);
    ASSERT_TRUE(appList());
    ASSERT_TRUE(waitUntil([&] { return appList()->currentStateName() == "list"; }));
    press(Qt::Key_Down);
    ASSERT_TRUE(appList()->viewModel().highlightedApp()) << "with no focus, the keys are the list's";

    ASSERT_TRUE(tabToSidebar());
    EXPECT_EQ(focusedDeviceRow(), udidA) << "Tab enters the sidebar at the selected device";
    const auto highlightedApp = [&]() -> std::optional<QString> {
        const std::optional<AppInfo>& app = appList()->viewModel().highlightedApp();
        return app ? std::optional(app->bundleIdentifier) : std::nullopt;
    };
    const std::optional<QString> highlighted = highlightedApp();
    walkTheSidebar();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedDeviceRow(), udidB);
    EXPECT_EQ(highlightedApp(), highlighted);
    EXPECT_FALSE(view->selection().selectedApp()) << "the list's Return opened nothing";
    EXPECT_EQ(selectedUdid(), udidA) << "moving is not choosing";

    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidB);
    EXPECT_FALSE(view->selection().selectedApp());
    ASSERT_TRUE(appList());
    EXPECT_EQ(appList()->title(), QStringLiteral("Test iPhone"));
}

TEST_F(ContentViewKeyboardTest, FromAFolderTabLeavesTheListForTheSidebarWhichTheArrowsAndReturnDrive)
{
    showActiveView();
    selectDevice(udidA);
    ASSERT_TRUE(waitUntil([&] { return appList() && appList()->currentStateName() == "list"; }));
    // Into the app and its folder by the keyboard alone.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(browser());
    FileBrowserViewModel& pane = browser()->viewModel();
    ASSERT_TRUE(waitUntil([&] { return !pane.isLoading() && pane.items().size() == 1; }));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return pane.currentPath() == "/Documents" && !pane.isLoading() && pane.items().size() == 2; }));
    FileTableView* table = browser()->tableView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    const QModelIndex first = browser()->listModel().index(0, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(first).center());
    ASSERT_EQ(QApplication::focusWidget(), table);
    const QSet<QString> selected = pane.selectedItems();
    ASSERT_EQ(selected, QSet<QString>({ "/Documents/a.txt" }));

    ASSERT_TRUE(tabToSidebar()) << "Tab leaves the list";
    EXPECT_EQ(pane.selectedItems(), selected) << "Tab walked no cells of the list";
    EXPECT_EQ(focusedDeviceRow(), udidA);
    walkTheSidebar();
    press(Qt::Key_Space);
    EXPECT_EQ(pane.selectedItems(), selected) << "the arrows moved the sidebar, not the list";
    EXPECT_EQ(pane.currentPath(), "/Documents") << "nor did Return open anything in it";
    EXPECT_TRUE(view->selection().selectedApp()) << "choosing the shown device keeps its app";

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidB);
    EXPECT_FALSE(view->selection().selectedApp());
    ASSERT_TRUE(appList());

    // And back the other way, from the new list.
    ASSERT_TRUE(waitUntil([&] { return appList()->currentStateName() == "list"; }));
    ASSERT_TRUE(tabToSidebar(Qt::ShiftModifier));
    EXPECT_EQ(focusedDeviceRow(), udidB);
}

} // namespace
