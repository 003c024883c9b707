// The pane acts only on the entries it shows, offscreen in an active window, driven by clicks and keys:
// while it loads, shows the error of a folder removed on the phone, shows the guide of a locked phone,
// or filters a selected entry out of sight, nothing can be selected by the keys, and no key, toolbar
// command or confirmation reaches an entry that is not on screen.

#include "BrowserViewTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"
#include "Views/Browser/SearchField.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

using namespace BrowserViewTesting;

namespace {

// What one attempt of the user to act on an entry by the keyboard reached.
struct KeyboardAttempt {
    QSet<QString> selectedByDown;
    int deleteConfirmations = 0;
};

// The pane's window, made active, and the ways a user reaches its entries.
class ActivePane {
public:
    explicit ActivePane(std::unique_ptr<FileBrowserView>& browser)
        : m_browser(browser)
    {
    }

    bool activate() const
    {
        // As the window system gives the window back its keyboard once a dialog over it has gone.
        m_browser->activateWindow();
        QApplication::setActiveWindow(m_browser.get());
        return QTest::qWaitForWindowActive(m_browser.get());
    }
    // A key as the user types it: to the widget with the keyboard focus, else to the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        ASSERT_TRUE(activate());
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : m_browser.get(), Qt::Key(key), modifiers);
    }
    // Down to pick an entry, then Ctrl+Backspace to delete it; a confirmation that comes is answered
    // with Delete, as the user who believes the window would do, and waited for.
    KeyboardAttempt selectAndDelete() const
    {
        KeyboardAttempt attempt;
        QSignalSpy asked(&m_browser->controller(), &FileBrowserController::deleteConfirmationRequested);
        press(Qt::Key_Down);
        attempt.selectedByDown = m_browser->viewModel().selectedItems();
        press(Qt::Key_Backspace, Qt::ControlModifier);
        attempt.deleteConfirmations = asked.count();
        if (auto* box = m_browser->findChild<DeleteConfirmationBox*>(); box && box->isVisible()) {
            // A deletion ends by listing the folder again: loading, then not.
            QSignalSpy loading(&m_browser->viewModel(), &FileBrowserViewModel::isLoadingChanged);
            box->deleteButton()->click();
            waitUntil([&] { return loading.count() >= 2; });
        }
        return attempt;
    }
    // The toolbar commands that act on the selected entries, by whether they can be used.
    QStringList enabledEntryCommands() const
    {
        QStringList enabled;
        for (const char* name : { "renameAction", "downloadAction", "quickLookAction" }) {
            if (action(*m_browser, name)->isEnabled())
                enabled.append(QString::fromLatin1(name));
        }
        return enabled;
    }
    // A click on the toolbar's button of the command, as the user makes it.
    void clickCommand(const char* name) const
    {
        auto* toolBar = m_browser->findChild<QToolBar*>("browserToolBar");
        ASSERT_NE(toolBar, nullptr);
        QWidget* button = toolBar->widgetForAction(action(*m_browser, name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

private:
    std::unique_ptr<FileBrowserView>& m_browser;
};

class UnshownEntriesTest : public ::testing::Test {
protected:
    UnshownEntriesTest()
    {
        device.container->writeFile("/Documents/Archive/2019.txt", "old");
        device.container->writeFile("/Documents/Archive/2020.txt", "older");
        device.container->writeFile("/Documents/Trips/rome.txt", "r");
        device.container->writeFile("/Documents/b.txt", "b");
        device.container->writeFile("/file2.txt", "2");
        device.container->writeFile("/readme.txt", "hello");
        device.container->writeFile("/Zebra.txt", "z");
        phone.udid = SimulatedAppDevice::udid;
    }

    void SetUp() override
    {
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        browser->resize(900, 700);
        browser->show();
        ASSERT_TRUE(pane.activate());
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    }

    void TearDown() override
    {
        device.container->releaseRead();
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        browser.reset();
        QCoreApplication::processEvents();
    }

    bool waitForPath(const QString& path) const
    {
        return waitUntil(
            [&] { return browser->viewModel().currentPath() == path && !browser->viewModel().isLoading(); });
    }
    void clickNavigation(const char* button) const
    {
        auto* found = browser->breadcrumbBar()->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    QString errorTitle() const
    {
        auto* title = browser->findChild<QLabel*>("errorTitle");
        return title ? title->text() : QString();
    }
    void removeOnThePhone(const QString& folder) const
    {
        ASSERT_TRUE(QDir(device.container->localPath(folder)).removeRecursively());
    }

    SimulatedAppDevice device;
    DeviceInfo phone;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
    ActivePane pane { browser };
};

TEST_F(UnshownEntriesTest, ForwardIntoAFolderRemovedOnThePhoneLeavesNothingOfTheFolderBeforeToActOn)
{
    doubleClickRow(*browser, "Documents");
    ASSERT_TRUE(waitForPath("/Documents"));
    doubleClickRow(*browser, "Trips");
    ASSERT_TRUE(waitForPath("/Documents/Trips"));
    clickNavigation("breadcrumbBackButton");
    ASSERT_TRUE(waitForPath("/Documents"));
    removeOnThePhone("/Documents/Trips");

    clickNavigation("breadcrumbForwardButton");
    ASSERT_TRUE(waitForContent(*browser, "errorState"));
    ASSERT_TRUE(waitForPath("/Documents/Trips"));
    EXPECT_EQ(errorTitle(), "Connection Failed");

    const KeyboardAttempt attempt = pane.selectAndDelete();
    EXPECT_TRUE(attempt.selectedByDown.isEmpty());
    EXPECT_EQ(attempt.deleteConfirmations, 0);
    EXPECT_TRUE(pane.enabledEntryCommands().isEmpty());
    EXPECT_TRUE(device.container->exists("/Documents/Archive/2019.txt"));
    EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
    // Return opens nothing either.
    pane.press(Qt::Key_Return);
    EXPECT_EQ(browser->viewModel().currentPath(), "/Documents/Trips");
    EXPECT_EQ(browser->currentContentName(), "errorState");
}

TEST_F(UnshownEntriesTest, WhileAnotherFolderLoadsNothingOfTheFolderLeftIsSelected)
{
    pane.press(Qt::Key_Down);
    ASSERT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/Documents" }));
    device.container->holdNext("ReadDirectory", "/Documents");
    doubleClickRow(*browser, "Documents");
    ASSERT_TRUE(device.container->waitForHeldRead());
    ASSERT_EQ(browser->currentContentName(), "loadingState");

    const KeyboardAttempt attempt = pane.selectAndDelete();
    EXPECT_TRUE(attempt.selectedByDown.isEmpty());
    EXPECT_EQ(attempt.deleteConfirmations, 0);
    EXPECT_TRUE(pane.enabledEntryCommands().isEmpty());

    device.container->releaseRead();
    ASSERT_TRUE(waitForPath("/Documents"));
    EXPECT_TRUE(browser->viewModel().selectedItems().isEmpty());
    EXPECT_TRUE(device.container->exists("/Documents/b.txt"));
    EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
}

TEST_F(UnshownEntriesTest, AFailedNewFolderInAFolderRemovedOnThePhoneLeavesNothingToSelect)
{
    doubleClickRow(*browser, "Documents");
    ASSERT_TRUE(waitForPath("/Documents"));
    doubleClickRow(*browser, "Trips");
    ASSERT_TRUE(waitForPath("/Documents/Trips"));
    ASSERT_EQ(rowNames(*browser), QStringList({ "rome.txt" }));
    removeOnThePhone("/Documents/Trips");

    pane.press(Qt::Key_N, Qt::ControlModifier);
    NewFolderDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = browser->findChild<NewFolderDialog*>();
        return dialog && dialog->isVisible();
    }));
    QTest::keyClicks(dialog->nameField(), "Plans");
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    ASSERT_TRUE(waitForContent(*browser, "errorState"));
    ASSERT_TRUE(waitUntil([&] { return !browser->viewModel().isLoading(); }));

    const KeyboardAttempt attempt = pane.selectAndDelete();
    EXPECT_TRUE(attempt.selectedByDown.isEmpty());
    EXPECT_EQ(attempt.deleteConfirmations, 0);
    EXPECT_TRUE(pane.enabledEntryCommands().isEmpty());
    EXPECT_FALSE(device.container->exists("/Documents/Trips"));
}

TEST_F(UnshownEntriesTest, ASelectedEntryTheFilterHidesIsNotActedOn)
{
    clickRow(*browser, "file2.txt");
    ASSERT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/file2.txt" }));
    ASSERT_EQ(
        pane.enabledEntryCommands(), QStringList({ "renameAction", "downloadAction", "quickLookAction" }));

    SearchField* field = browser->breadcrumbBar()->filterField();
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "zeb");
    ASSERT_EQ(rowNames(*browser), QStringList({ "Zebra.txt" }));
    EXPECT_TRUE(browser->tableView()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(pane.enabledEntryCommands().isEmpty());

    panels.downloadFolder = QDir::tempPath();
    pane.clickCommand("downloadAction");
    pane.clickCommand("renameAction");
    EXPECT_EQ(panels.downloadFolderAsked, 0);
    EXPECT_TRUE(transfers.jobs().isEmpty());
    EXPECT_EQ(browser->findChild<RenameDialog*>(), nullptr);
    // Nor is it deleted from the listing, which has the keyboard.
    QSignalSpy asked(&browser->controller(), &FileBrowserController::deleteConfirmationRequested);
    browser->tableView()->setFocus();
    pane.press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(asked.count(), 0);

    // Shown again, the entry is still selected and the commands are its own again.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(rowNames(*browser).size(), 4);
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/file2.txt" }));
    EXPECT_EQ(
        pane.enabledEntryCommands(), QStringList({ "renameAction", "downloadAction", "quickLookAction" }));
}

// Of two selected entries the filter shows one: it is a single entry to every command, as it is to
// Download and Delete, and what the filter hides is left alone.
TEST_F(UnshownEntriesTest, OneShownOfTwoSelectedEntriesIsASingleEntry)
{
    clickRow(*browser, "file2.txt");
    clickRow(*browser, "Zebra.txt", Qt::ControlModifier);
    ASSERT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/file2.txt", "/Zebra.txt" }));
    ASSERT_EQ(pane.enabledEntryCommands(), QStringList({ "downloadAction" }));
    SearchField* field = browser->breadcrumbBar()->filterField();
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "zeb");
    ASSERT_EQ(rowNames(*browser), QStringList({ "Zebra.txt" }));

    EXPECT_EQ(
        pane.enabledEntryCommands(), QStringList({ "renameAction", "downloadAction", "quickLookAction" }));
    QMenu* menu = browser->tableView()->openContextMenu(cellOf(*browser, "Zebra.txt"));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->findChild<QAction*>("contextMenu.quickLook"), nullptr);
    EXPECT_NE(menu->findChild<QAction*>("contextMenu.rename"), nullptr);
    menu->close();
    menu->deleteLater();

    // Space on the list previews the shown entry.
    browser->tableView()->setFocus();
    pane.press(Qt::Key_Space);
    EXPECT_EQ(browser->quickLook().previewedItemID(), std::optional<QString>("/Zebra.txt"));
    browser->quickLook().closeQuickLook();

    // Rename is the shown entry's; the hidden one keeps its name.
    pane.clickCommand("renameAction");
    auto* dialog = browser->findChild<RenameDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->target().path, "/Zebra.txt");
    dialog->reject();
    EXPECT_TRUE(device.container->exists("/file2.txt"));
}

// The guide of a locked phone stands where its entries would be: they cannot be reached behind it.
class UnshownAndroidEntriesTest : public DeviceFileServiceTesting::TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        transfers = std::make_unique<TransferViewModel>();
    }

    void TearDown() override
    {
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        TransferFixture::TearDown();
    }

    std::unique_ptr<TransferViewModel> transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
    ActivePane pane { browser };
};

TEST_F(UnshownAndroidEntriesTest, TheGuideOfALockedPhoneLeavesItsEntriesOutOfReach)
{
    phone.addFile(storage, DeviceFileServiceTesting::root, "notes.txt", { 'n' });
    DeviceInfo locked = DeviceFileServiceTesting::androidDevice(ProtocolMode::mtp);
    locked.isLocked = true;
    locked.volumes = { { "65537", "Internal shared storage", 64'000'000'000, 32'000'000'000, false } };
    browser = shownAndroidBrowser(service(), *transfers, panels, locked);
    ASSERT_TRUE(waitForContent(*browser, "dataInaccessibleState"));
    ASSERT_FALSE(browser->viewModel().items().isEmpty());

    const KeyboardAttempt attempt = pane.selectAndDelete();
    EXPECT_TRUE(attempt.selectedByDown.isEmpty());
    EXPECT_EQ(attempt.deleteConfirmations, 0);
    EXPECT_TRUE(pane.enabledEntryCommands().isEmpty());
    EXPECT_TRUE(phone.find(storage, "notes.txt"));
}

} // namespace
