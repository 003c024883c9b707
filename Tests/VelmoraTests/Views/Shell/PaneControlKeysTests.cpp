// Keys on a control of the browser pane that the keyboard reached by Tab, in a whole active window with
// the device list refreshing: the "Apps" crumb and the favourite star take Space and Return as buttons
// do, and the arrows on them leave the list's selection alone. Nothing of the list acts instead: no
// preview of its selected file, no folder opened, no selection moved.

#include "ActiveContentViewFixture.h"

#include "ViewModels/Preview/BrowserQuickLook.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Preview/QuickLookPreviewManager.h"

namespace {

struct ControlKeyCase {
    const char* name;
    const char* control; // object name of the control the keyboard is on
    Qt::Key key;
    const char* selected; // the list's selected entry
    // What pressing the key did: the button was pressed (the app list shows, or the folder on
    // screen became a favourite), or nothing happened.
    enum class Outcome { appListShown, favoriteToggled, nothing } outcome;
};

void PrintTo(const ControlKeyCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class PaneControlKeysTest : public ActiveContentViewFixture,
                            public testing::WithParamInterface<ControlKeyCase> {
protected:
    PaneControlKeysTest() { container->makeFolder("/Documents/Trips"); }

    void TearDown() override
    {
        QuickLookPreviewManager::shared().close();
        ActiveContentViewFixture::TearDown();
    }

    // Presses Tab, then Shift+Tab, until the keyboard is on the named control, as far as round the window.
    bool tabTo(const QString& objectName)
    {
        for (const Qt::KeyboardModifiers direction : { Qt::NoModifier, Qt::ShiftModifier }) {
            for (int presses = 0; presses < 40; ++presses) {
                QWidget* focused = QApplication::focusWidget();
                if (focused && focused->objectName() == objectName)
                    return true;
                press(Qt::Key_Tab, direction);
            }
        }
        return false;
    }
    bool isDocumentsFavorite() const { return favorites.isFavorite(udidA, "/Documents", notes); }
};

TEST_P(PaneControlKeysTest, AFocusedCrumbOrStarKeepsItsKeys)
{
    const ControlKeyCase& testCase = GetParam();
    showActiveView();
    ASSERT_TRUE(openDocuments());
    FileBrowserView* pane = browser();
    FileBrowserViewModel& model = pane->viewModel();
    ASSERT_TRUE(waitUntil([&] { return model.items().size() == 3; }));
    // The user chooses the entry in the list with the mouse, then tabs to the control.
    FileTableView* table = pane->tableView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    const QSet<QString> selected { QString::fromLatin1(testCase.selected) };
    const int row = pane->listModel().rowOf(*selected.cbegin());
    ASSERT_GE(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
        table->visualRect(pane->listModel().index(row, 0)).center());
    ASSERT_EQ(model.selectedItems(), selected);
    ASSERT_TRUE(tabTo(QString::fromLatin1(testCase.control)));
    const bool wasFavorite = isDocumentsFavorite();

    press(testCase.key);

    EXPECT_FALSE(QuickLookPreviewManager::shared().isOpen() || pane->quickLook().isPreparing())
        << "the list's file is not previewed";
    EXPECT_EQ(selectedUdid(), udidA);
    switch (testCase.outcome) {
    case ControlKeyCase::Outcome::appListShown:
        EXPECT_TRUE(appList()) << "the crumb was pressed";
        EXPECT_FALSE(view->selection().selectedApp());
        return;
    case ControlKeyCase::Outcome::favoriteToggled:
        EXPECT_NE(isDocumentsFavorite(), wasFavorite) << "the star was pressed";
        break;
    case ControlKeyCase::Outcome::nothing:
        EXPECT_EQ(isDocumentsFavorite(), wasFavorite);
        break;
    }
    ASSERT_EQ(browser(), pane);
    EXPECT_EQ(model.currentPath(), "/Documents") << "no folder was opened";
    EXPECT_EQ(model.selectedItems(), selected) << "the list's selection stays";
}

using Outcome = ControlKeyCase::Outcome;

INSTANTIATE_TEST_SUITE_P(CrumbAndStar, PaneControlKeysTest,
    testing::Values(ControlKeyCase { "SpaceOnTheAppsCrumb", "breadcrumbAppsButton", Qt::Key_Space,
                        "/Documents/a.txt", Outcome::appListShown },
        ControlKeyCase { "ReturnOnTheAppsCrumb", "breadcrumbAppsButton", Qt::Key_Return, "/Documents/Trips",
            Outcome::appListShown },
        ControlKeyCase { "DownOnTheAppsCrumb", "breadcrumbAppsButton", Qt::Key_Down, "/Documents/a.txt",
            Outcome::nothing },
        ControlKeyCase { "SpaceOnTheStar", "breadcrumbFavoriteStar", Qt::Key_Space, "/Documents/a.txt",
            Outcome::favoriteToggled },
        ControlKeyCase { "ReturnOnTheStar", "breadcrumbFavoriteStar", Qt::Key_Return, "/Documents/Trips",
            Outcome::favoriteToggled },
        ControlKeyCase { "EnterOnTheStar", "breadcrumbFavoriteStar", Qt::Key_Enter, "/Documents/a.txt",
            Outcome::favoriteToggled },
        ControlKeyCase {
            "UpOnTheStar", "breadcrumbFavoriteStar", Qt::Key_Up, "/Documents/b.txt", Outcome::nothing },
        ControlKeyCase {
            "DownOnTheStar", "breadcrumbFavoriteStar", Qt::Key_Down, "/Documents/a.txt", Outcome::nothing }),
    [](const testing::TestParamInfo<ControlKeyCase>& info) { return std::string(info.param.name); });

} // namespace
