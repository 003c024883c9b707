// Every part of the window at a desktop font half again as large as the usual one (15 points in place of
// 10): no label, button or field is cut or lies over another, and no column is too narrow for its texts.
// At the usual font the same holds, so the look the window was designed with stands.

#include "WindowTourFixture.h"

#include "Fixtures/DesktopLook.h"
#include "Fixtures/LayoutInspection.h"
#include "ViewModels/Browser/FileListColumns.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/FileTableView.h"

#include <QApplication>
#include <QHeaderView>

namespace {

using LayoutInspection::cutOrOverlapping;

class LargerDesktopFontTest : public WindowTourFixture, public testing::WithParamInterface<qreal> {
protected:
    // The scale is set before the test body calls showWindow, so every widget is laid out at that
    // font from its first showing rather than being rescaled later.
    void SetUp() override { look.useFontScale(GetParam()); }

    DesktopLook look;
};

TEST_P(LargerDesktopFontTest, SidebarAndAppList)
{
    ContentView& window = showWindow();
    ASSERT_TRUE(openAppList());
    // An empty list is the pass: any name the inspection returns is a part that is cut or lies
    // over another.
    EXPECT_EQ(cutOrOverlapping(window), QStringList());
}

TEST_P(LargerDesktopFontTest, SidebarOfAnAndroidPhone)
{
    ContentView& window = showWindow();
    selectDevice(androidSerial);
    ASSERT_TRUE(waitUntil([&] { return browser() != nullptr; }));
    // The browser existing is not enough; processing the events still queued lets its layout
    // settle before the inspection measures it.
    QCoreApplication::processEvents();
    EXPECT_EQ(cutOrOverlapping(window), QStringList());
}

TEST_P(LargerDesktopFontTest, BrowserInListAndGridMode)
{
    ContentView& window = showWindow();
    openNotesDocuments();
    EXPECT_EQ(cutOrOverlapping(window), QStringList()) << "list";
    switchToGrid();
    EXPECT_EQ(cutOrOverlapping(window), QStringList()) << "grid";
}

TEST_P(LargerDesktopFontTest, TransfersPanel)
{
    ContentView& window = showWindow();
    openNotesDocuments();
    runTransfers();
    EXPECT_EQ(cutOrOverlapping(window), QStringList());
}

TEST_P(LargerDesktopFontTest, NewFolderAndRenameDialogsRefusingAName)
{
    showWindow();
    openNotesDocuments();
    // Each dialog is opened with a name it refuses, so the layout is checked with the refusal on
    // show as well as the field.
    NewFolderDialog& newFolder = openNameDialog<NewFolderDialog>("newFolderAction", QStringLiteral(".."));
    EXPECT_EQ(cutOrOverlapping(newFolder), QStringList()) << "new folder";
    newFolder.reject();
    // Waits until no NewFolderDialog remains under the view before opening the rename dialog, so
    // the two are never inspected together.
    ASSERT_TRUE(waitUntil([&] { return !view->findChild<NewFolderDialog*>(); }));
    RenameDialog& rename = openNameDialog<RenameDialog>("renameAction", QStringLiteral("2024/Notes.txt"));
    EXPECT_EQ(cutOrOverlapping(rename), QStringList()) << "rename";
    rename.reject();
}

TEST_P(LargerDesktopFontTest, SyncMenuAndASyncPairsSettings)
{
    showWindow();
    openNotesDocuments();
    EXPECT_EQ(cutOrOverlapping(openSyncMenu()), QStringList()) << "sync menu";
    SyncSettingsSheet& sheet = openSyncSettings();
    EXPECT_EQ(cutOrOverlapping(sheet), QStringList()) << "sync settings";
    sheet.reject();
}

TEST_P(LargerDesktopFontTest, EveryTabOfTheSettingsWindow)
{
    SettingsWindow& window = openSettingsWindow();
    QTabWidget& tabs = settingsTabs();
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        // Switching the tab is not enough on its own; the new page must be laid out before it is
        // inspected. The tab's text labels any failure.
        QCoreApplication::processEvents();
        EXPECT_EQ(cutOrOverlapping(window), QStringList()) << tabs.tabText(tab).toStdString();
    }
}

// At the usual font the sizes the window was designed with stand: they only ever grow.
class UsualDesktopFontTest : public WindowTourFixture {
protected:
    // The scale of 1.0 is set explicitly, so the sizes checked below do not depend on the font of
    // the desktop running the test.
    void SetUp() override { look.useFontScale(1.0); }

    DesktopLook look;
};

TEST_F(UsualDesktopFontTest, TheSizesTheWindowWasDesignedWithStand)
{
    showWindow();
    FileBrowserView& pane = openNotesDocuments();
    // 34 is the designed height of the trail at the usual font. Exact equality is checked, so any
    // growth at this scale fails.
    EXPECT_EQ(pane.findChild<BreadcrumbBar*>()->height(), 34);
    const QHeaderView& header = *pane.tableView()->horizontalHeader();
    EXPECT_EQ(header.sectionSize(FileListColumns::size), FileTableView::sizeWidth);
    EXPECT_EQ(header.sectionSize(FileListColumns::modified), FileTableView::modifiedWidth);
    EXPECT_EQ(openSyncMenu().width(), SyncMenuPopover::popoverWidth);
    SyncSettingsSheet& sheet = openSyncSettings();
    // The QWidget:: qualification is needed because SyncSettingsSheet's own member named size
    // hides the widget's size() function.
    EXPECT_EQ(sheet.QWidget::size(), SyncSettingsSheet::size);
    sheet.reject();
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, LargerDesktopFontTest, testing::Values(1.0, 1.5),
    [](const testing::TestParamInfo<qreal>& info) {
        // Only 1.0 is named "Usual"; any other value, here 1.5, becomes "HalfAgainAsLarge". Each
        // name must be unique within the suite.
        return std::string(info.param == 1.0 ? "Usual" : "HalfAgainAsLarge");
    });

} // namespace
