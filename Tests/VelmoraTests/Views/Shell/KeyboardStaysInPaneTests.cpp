// The keyboard stays where the user works, in a whole active window with the device list refreshing: a
// click on the shown device's sidebar row chooses it without taking the keyboard from the list or the
// app list, and when the widget that had the keyboard goes (Clear Completed), or the window comes back to
// the front with nothing holding it (after a language switch in the settings window, after the alert
// about a missing favourite folder), the keyboard stays with the pane instead of falling to the sidebar.
// A click on what only holds other widgets (the trail's empty end, a transfer row's text) takes no
// keyboard, and Tab never stops on such a holder, which would show nothing and swallow every key.

#include "ActiveContentViewFixture.h"

#include "Bridge/VelmoraError.h"

#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QTemporaryDir>

#include <tuple>
#include <vector>

namespace {

class KeyboardStaysInPaneTest : public ActiveContentViewFixture {
protected:
    void TearDown() override
    {
        QuickLookPreviewManager::shared().close();
        ActiveContentViewFixture::TearDown();
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const QString& id : browser()->viewModel().selectedItems())
            names.append(id.section('/', -1));
        return names;
    }
    void clickListRow(int row)
    {
        FileTableView* table = browser()->tableView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
            table->visualRect(browser()->listModel().index(row, 0)).center());
    }
    // The window comes back to the front, as the window system brings it back when the window the user
    // went to closes.
    void bringBack()
    {
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    // The keys after a mishap: not the sidebar's, so Down does not reach the storage button and Return
    // opens no popover; the list's arrows work, and the first device stays chosen.
    void expectListHasTheKeys()
    {
        EXPECT_EQ(focusedDeviceRow(), std::nullopt) << "the keyboard is not in the sidebar";
        // As a click on the entry chooses it, without giving the list the keyboard.
        FileBrowserViewModel& pane = browser()->viewModel();
        for (const FileItem& item : pane.filteredItems()) {
            if (item.name == "a.txt")
                pane.selectItem(item, Qt::NoModifier);
        }
        ASSERT_EQ(selectedNames(), QStringList({ "a.txt" }));
        press(Qt::Key_Down);
        EXPECT_EQ(focusedDeviceRow(), std::nullopt);
        EXPECT_EQ(selectedNames(), QStringList({ "b.txt" })) << "Down moved the list's selection";
        press(Qt::Key_Up);
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no popover opened";
        EXPECT_EQ(selectedUdid(), udidA);
        EXPECT_TRUE(browser());
    }
};

TEST_F(KeyboardStaysInPaneTest, AClickOnTheShownDevicesRowLeavesTheKeyboardWithTheList)
{
    showActiveView();
    ASSERT_TRUE(openDocuments());
    clickListRow(0);
    ASSERT_EQ(QApplication::focusWidget(), browser()->tableView());
    ASSERT_EQ(selectedNames(), QStringList({ "a.txt" }));

    QTest::mouseClick(rowOf(udidA), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(focusedDeviceRow(), std::nullopt) << "the click took no keyboard";
    EXPECT_EQ(QApplication::focusWidget(), browser()->tableView());
    EXPECT_TRUE(view->selection().selectedApp()) << "choosing the shown device keeps its pane";

    press(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), QStringList({ "b.txt" }));
    type("a");
    EXPECT_EQ(selectedNames(), QStringList({ "a.txt" })) << "type-ahead reaches the list";
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidA) << "the other phone is not chosen";
    EXPECT_TRUE(browser());
    EXPECT_EQ(selectedNames(), QStringList({ "b.txt" }));
}

TEST_F(KeyboardStaysInPaneTest, AClickOnTheShownDevicesRowLeavesTheKeyboardWithTheAppList)
{
    apps.setApps({ QVariantMap { { "CFBundleIdentifier", "com.example.atlas" },
                       { "CFBundleDisplayName", "Atlas" }, { "UIFileSharingEnabled", true } },
        QVariantMap { { "CFBundleIdentifier", notes }, { "CFBundleDisplayName", "Notes" },
            { "UIFileSharingEnabled", true } } });
    showActiveView();
    ASSERT_TRUE(openAppList());
    AppListViewModel& list = appList()->viewModel();
    const auto highlighted = [&]() -> QString {
        const std::optional<AppInfo>& app = list.highlightedApp();
        return app ? app->displayName : QString();
    };

    QTest::mouseClick(rowOf(udidA), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(focusedDeviceRow(), std::nullopt) << "the click took no keyboard";
    press(Qt::Key_Down);
    EXPECT_EQ(highlighted(), "Atlas");
    type("n");
    EXPECT_EQ(highlighted(), "Notes") << "type-ahead reaches the app list";
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedUdid(), udidA) << "the other phone is not chosen";
    ASSERT_TRUE(view->selection().selectedApp()) << "Return opened the highlighted app";
    EXPECT_EQ(view->selection().selectedApp()->bundleIdentifier, notes);
}

TEST_F(KeyboardStaysInPaneTest, WhenClearCompletedGoesWithItsPanelTheKeyboardReturnsToTheList)
{
    showActiveView();
    ASSERT_TRUE(openDocuments());
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    QFile file(local.filePath("c.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("c");
    file.close();
    FileBrowserViewModel& pane = browser()->viewModel();
    TransferViewModel& transfers = view->transferViewModel();
    transfers.enqueueUpload(file.fileName(), "/Documents", pane.afcClient(), false, std::nullopt);
    // The pane lists its folder again once the upload has ended.
    ASSERT_TRUE(waitUntil([&] {
        return !transfers.jobs().isEmpty()
            && transfers.jobs()[0].status == TransferJob::TransferStatus::completed && !pane.isLoading()
            && pane.items().size() == 3;
    }));
    clickListRow(0);
    auto* clear = browser()->findChild<QAbstractButton*>("clearCompletedButton");
    ASSERT_TRUE(clear && clear->isVisible());

    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(transfers.jobs().isEmpty());
    EXPECT_FALSE(clear->isVisible()) << "the panel went with its last job";
    EXPECT_EQ(QApplication::focusWidget(), browser()->tableView());
    expectListHasTheKeys();
}

TEST_F(KeyboardStaysInPaneTest, AClickOnTheTrailsEmptyEndOrATransferRowsTextLeavesTheKeyboardWithTheList)
{
    showActiveView();
    ASSERT_TRUE(openDocuments());
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    QFile file(local.filePath("c.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("c");
    file.close();
    FileBrowserViewModel& pane = browser()->viewModel();
    TransferViewModel& transfers = view->transferViewModel();
    transfers.enqueueUpload(file.fileName(), "/Documents", pane.afcClient(), false, std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        return !transfers.jobs().isEmpty()
            && transfers.jobs()[0].status == TransferJob::TransferStatus::completed && !pane.isLoading()
            && pane.items().size() == 3;
    }));
    auto* trail = browser()->breadcrumbBar()->findChild<QScrollArea*>("breadcrumbCrumbArea");
    ASSERT_TRUE(trail && trail->widget());
    auto* rowText = browser()->findChild<QLabel*>("transferSource");
    ASSERT_TRUE(rowText && rowText->isVisible());

    // The trail's end beyond its last crumb, and the source of the finished upload.
    const QPoint trailEnd(trail->widget()->width() - 3, trail->widget()->height() / 2);
    ASSERT_EQ(trail->widget()->childAt(trailEnd), nullptr) << "the trail's empty end";
    const std::vector<std::tuple<const char*, QWidget*, QPoint>> clicks {
        { "the trail's empty end", trail->widget(), trailEnd },
        { "a transfer row's text", rowText, rowText->rect().center() },
    };
    for (const auto& [name, target, position] : clicks) {
        SCOPED_TRACE(name);
        // Past the type-ahead's pause and the guard against a repeated preview toggle (opening a folder
        // closes the preview): waiting longer than they last can only end them.
        QTest::qWait(900);
        clickListRow(0);
        ASSERT_EQ(QApplication::focusWidget(), browser()->tableView());
        ASSERT_EQ(selectedNames(), QStringList({ "a.txt" }));

        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, position);
        EXPECT_EQ(QApplication::focusWidget(), browser()->tableView()) << "the click took no keyboard";
        press(Qt::Key_Down);
        EXPECT_EQ(selectedNames(), QStringList({ "b.txt" })) << "Down moved the list's selection";
        press(Qt::Key_Space);
        EXPECT_TRUE(browser()->quickLook().isPreparing() || QuickLookPreviewManager::shared().isOpen())
            << "Space previews the selected file";
        browser()->quickLook().closeQuickLook();
        type("c");
        EXPECT_EQ(selectedNames(), QStringList({ "c.txt" })) << "type-ahead reaches the list";
    }
}

TEST_F(KeyboardStaysInPaneTest, TabNeverStopsOnAHolderThatShowsNoFocus)
{
    showActiveView();
    ASSERT_TRUE(openDocuments());
    TransferViewModel& transfers = view->transferViewModel();
    FileItem missing { "gone.txt", "/Documents/gone.txt" };
    transfers.rejectDownload(missing, QDir::tempPath(), VelmoraError::fileIOError("refused"));
    ASSERT_TRUE(waitUntil([&] { return browser()->findChild<QLabel*>("transferSource"); }));
    clickListRow(0);
    ASSERT_EQ(QApplication::focusWidget(), browser()->tableView());

    // Round the whole window, and once more, so every stop of the chain is met.
    QStringList stops;
    for (int presses = 0; presses < 80; ++presses) {
        press(Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const bool holder = qobject_cast<QScrollArea*>(focused) != nullptr;
        EXPECT_FALSE(holder) << "Tab stopped on " << focused->objectName().toStdString();
        stops.append(focused->objectName());
    }
    EXPECT_TRUE(stops.contains("breadcrumbFavoriteStar")) << stops.join(", ").toStdString();
}

TEST_F(KeyboardStaysInPaneTest, AfterALanguageSwitchInTheSettingsWindowTheKeyboardIsThePanes)
{
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    showActiveView();
    ASSERT_TRUE(openDocuments());
    SettingsWindow settingsWindow(context);
    settingsWindow.show();
    QApplication::setActiveWindow(&settingsWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settingsWindow));
    auto* picker = settingsWindow.findChild<QComboBox*>("languagePicker");
    ASSERT_TRUE(picker);
    picker->setFocus();
    QTest::keyClick(picker, picker->currentIndex() + 1 < picker->count() ? Qt::Key_Down : Qt::Key_Up);
    const bool switched = language.selectedLanguage() != before;
    settingsWindow.close();
    bringBack();

    EXPECT_TRUE(switched);
    expectListHasTheKeys();
    language.setSelectedLanguage(before);
}

TEST_F(KeyboardStaysInPaneTest, AfterTheAlertAboutAMissingFavoriteFolderTheKeyboardIsThePanes)
{
    favorites.addFavorite(udidA, "Documents", "/Documents", notes, "Notes");
    showActiveView();
    ASSERT_TRUE(openDocuments());
    FileBrowserViewModel& pane = browser()->viewModel();
    ASSERT_TRUE(QDir(container->localPath("/Documents")).removeRecursively());

    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return browser()->currentContentName() == "errorState"; }));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = view->findChild<QMessageBox*>("staleFavoriteAlert")); }));
    QTest::mouseClick(alert->findChild<QAbstractButton*>("keepFavoriteButton"), Qt::LeftButton);
    bringBack();

    // The folder comes back; the list replaces the missing-folder state.
    container->writeFile("/Documents/a.txt", "a");
    container->writeFile("/Documents/b.txt", "b");
    EXPECT_EQ(focusedDeviceRow(), std::nullopt) << "the keyboard is not in the sidebar";
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no popover opened";
    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !pane.isLoading() && pane.items().size() == 2; }));
    expectListHasTheKeys();
}

} // namespace
