// The browser's questions act on what they asked about, offscreen in an active window over an app
// container of the simulated iPhone: while "Delete selected items?", the rename dialog, the new-folder
// dialog or the download folder panel waits, the preview window (which the question does not block)
// moves the selection with its arrows, or the pane opens another folder or lists this one again; the
// answer then acts on the entries or the folder it was asked about, or on nothing once they are gone.

#include "BrowserViewTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"
#include "Views/Preview/QuickLookPreviewManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace BrowserViewTesting;

namespace {

class HeldQuestionsTest : public ::testing::Test {
protected:
    HeldQuestionsTest()
    {
        device.container->writeFile("/Trips/rome.txt", "r");
        device.container->writeFile("/apple.txt", "apple");
        device.container->writeFile("/banana.txt", "banana");
        phone.udid = SimulatedAppDevice::udid;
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
        ASSERT_EQ(rowNames(*browser), QStringList({ "Trips", "apple.txt", "banana.txt" }));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        browser.reset();
        preview().close();
        QCoreApplication::processEvents();
    }

    static QuickLookPreviewManager& preview() { return QuickLookPreviewManager::shared(); }
    bool activate()
    {
        browser->activateWindow();
        QApplication::setActiveWindow(browser.get());
        return QTest::qWaitForWindowActive(browser.get());
    }
    // A key pressed on the listing, in the pane's window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(activate());
        browser->tableView()->setFocus();
        QTest::keyClick(browser->tableView(), Qt::Key(key), modifiers);
    }
    // apple.txt clicked, and its preview opened with Space.
    void previewApple()
    {
        clickRow(*browser, "apple.txt");
        press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return !browser->quickLook().isPreparing(); }));
        ASSERT_TRUE(preview().isOpen());
        ASSERT_EQ(preview().window()->document().fileName, "apple.txt");
    }
    // A key pressed in the preview window, which the question over the browser does not block.
    static void pressInPreview(int key) { QTest::keyClick(preview().window(), Qt::Key(key)); }

    template <typename Dialog> Dialog* openDialog() const
    {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = browser->findChild<Dialog*>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }
    DeleteConfirmationBox* askToDeleteWithTheKeys()
    {
        press(Qt::Key_Backspace, Qt::ControlModifier);
        return openDialog<DeleteConfirmationBox>();
    }
    bool waitUntilListed() const
    {
        return waitUntil([&] { return !browser->viewModel().isLoading(); });
    }
    // Whatever an answer handed to the device has reached it: the device work runs on a thread pool.
    static void settleDeviceWork()
    {
        waitForBackgroundWork();
        QCoreApplication::processEvents();
    }

    SimulatedAppDevice device;
    DeviceInfo phone;
    QTemporaryDir privateRoot;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
};

// The preview's arrows move the browser's selection while the question waits: Down to banana.txt, Up to
// the folder Trips with everything in it.
struct ArrowCase {
    const char* name;
    int key;
    const char* selectedMeanwhile;
};

class HeldDeleteQuestionTest : public HeldQuestionsTest, public ::testing::WithParamInterface<ArrowCase> { };

TEST_P(HeldDeleteQuestionTest, DeleteRemovesTheEntryItWasAskedAbout)
{
    const ArrowCase& test = GetParam();
    previewApple();
    DeleteConfirmationBox* box = askToDeleteWithTheKeys();
    ASSERT_NE(box, nullptr);

    pressInPreview(test.key);
    ASSERT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ test.selectedMeanwhile }));
    box->deleteButton()->click();

    // One entry goes, and the folder is listed again without it.
    ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).size() == 2; }));
    EXPECT_EQ(rowNames(*browser), QStringList({ "Trips", "banana.txt" }));
    EXPECT_FALSE(device.container->exists("/apple.txt"));
    EXPECT_EQ(device.container->readFile("/banana.txt"), "banana");
    EXPECT_EQ(device.container->readFile("/Trips/rome.txt"), "r");
    EXPECT_EQ(device.container->requests("RemovePath").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(PreviewArrows, HeldDeleteQuestionTest,
    ::testing::Values(
        ArrowCase { "Down", Qt::Key_Down, "/banana.txt" }, ArrowCase { "Up", Qt::Key_Up, "/Trips" }),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(HeldQuestionsTest, ADeleteQuestionWhoseEntryIsGoneDeletesNothing)
{
    const std::vector<std::pair<const char*, std::function<void()>>> meanwhile {
        { "the pane opened another folder",
            [&] { browser->viewModel().navigateTo(QStringLiteral("/Trips"), true); } },
        { "the folder was listed again without the entry",
            [&] {
                ASSERT_TRUE(QFile::remove(device.container->localPath("/apple.txt")));
                browser->controller().refreshCurrentFolder();
            } },
    };
    for (const auto& [name, change] : meanwhile) {
        SCOPED_TRACE(name);
        if (browser->viewModel().currentPath() != "/") {
            browser->viewModel().navigateTo(QStringLiteral("/"), true);
            ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).contains("apple.txt"); }));
        }
        clickRow(*browser, "apple.txt");
        QPointer<DeleteConfirmationBox> box = askToDeleteWithTheKeys();
        ASSERT_FALSE(box.isNull());
        change();
        ASSERT_TRUE(waitUntilListed());
        // Whatever is selected by then, it is not what the question asked about.
        browser->viewModel().selectNextItem();
        ASSERT_FALSE(browser->viewModel().selectedItems().isEmpty());

        box->deleteButton()->click();
        ASSERT_TRUE(waitUntil([&] { return box.isNull(); }));
        settleDeviceWork();
        EXPECT_FALSE(browser->viewModel().isLoading()) << "nothing is listed for a question that did nothing";
        EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
        EXPECT_TRUE(device.container->exists("/banana.txt"));
        EXPECT_TRUE(device.container->exists("/Trips/rome.txt"));
    }
}

TEST_F(HeldQuestionsTest, APhoneUnpluggedWhileTheDeleteQuestionWaitsTakesTheQuestionAlong)
{
    clickRow(*browser, "apple.txt");
    QPointer<DeleteConfirmationBox> box = askToDeleteWithTheKeys();
    ASSERT_FALSE(box.isNull());
    browser.reset();
    settleDeviceWork();
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(device.container->requests("RemovePath").isEmpty());
}

TEST_F(HeldQuestionsTest, RenameActsOnItsEntryAndOnNothingOnceThePaneLeftItsFolder)
{
    // The preview's arrows move the selection: the dialog renames the entry it was opened for.
    previewApple();
    action(*browser, "renameAction")->trigger();
    RenameDialog* dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    pressInPreview(Qt::Key_Down);
    ASSERT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/banana.txt" }));
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "pear.txt");
    dialog->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).contains("pear.txt"); }));
    EXPECT_EQ(device.container->readFile("/pear.txt"), "apple");
    EXPECT_EQ(device.container->readFile("/banana.txt"), "banana");

    // The pane opened another folder meanwhile: the entry is not renamed there, out of sight.
    clickRow(*browser, "banana.txt");
    action(*browser, "renameAction")->trigger();
    dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    browser->viewModel().navigateTo(QStringLiteral("/Trips"), true);
    ASSERT_TRUE(waitUntil([&] { return rowNames(*browser) == QStringList({ "rome.txt" }); }));
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "plum.txt");
    dialog->acceptButton()->click();
    settleDeviceWork();
    EXPECT_EQ(device.container->requests("RenamePath").size(), 1);
    EXPECT_TRUE(device.container->exists("/banana.txt"));
    EXPECT_FALSE(device.container->exists("/plum.txt"));
}

TEST_F(HeldQuestionsTest, NewFolderGoesNowhereOnceThePaneLeftTheFolderItWasAskedIn)
{
    action(*browser, "newFolderAction")->trigger();
    NewFolderDialog* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    browser->viewModel().navigateTo(QStringLiteral("/Trips"), true);
    ASSERT_TRUE(waitUntil([&] { return rowNames(*browser) == QStringList({ "rome.txt" }); }));
    QTest::keyClicks(dialog->nameField(), "Scans");
    dialog->acceptButton()->click();
    settleDeviceWork();
    EXPECT_FALSE(device.container->exists("/Trips/Scans"));
    EXPECT_FALSE(device.container->exists("/Scans"));
    EXPECT_EQ(rowNames(*browser), QStringList({ "rome.txt" }));
}

TEST_F(HeldQuestionsTest, DownloadFetchesTheEntriesChosenBeforeTheFolderWasAskedFor)
{
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    panels.downloadFolder = into.path();
    previewApple();
    // The preview's arrow moves the selection while the folder panel is open.
    panels.whileOpen = [] { pressInPreview(Qt::Key_Down); };
    action(*browser, "downloadAction")->trigger();
    ASSERT_EQ(panels.downloadFolderAsked, 1);
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Completed" }));
    EXPECT_TRUE(QFile::exists(into.filePath("apple.txt")));
    EXPECT_FALSE(QFile::exists(into.filePath("banana.txt")));
}

// ---- Answers while the pane lists the folder again ----
//
// The listing of "/" is held on the phone while the question waits: the one that follows an upload into
// the folder (its entries stay on screen), or the one Refresh starts (the loading page shows). The answer
// given meanwhile is carried out on the entry it asked about once the folder shows again.

struct ListingAgain {
    const char* name;
    bool afterUpload; // else after Refresh
};

class AnswerWhileListedAgainTest : public HeldQuestionsTest,
                                   public ::testing::WithParamInterface<ListingAgain> {
protected:
    // Starts the listing of "/" again and returns once the phone holds it.
    void listAgainAndHold()
    {
        device.container->holdNext("ReadDirectory", "/");
        if (GetParam().afterUpload) {
            ASSERT_TRUE(local.isValid());
            QFile kiwi(local.filePath("kiwi.txt"));
            ASSERT_TRUE(kiwi.open(QIODevice::WriteOnly));
            kiwi.write("kiwi");
            kiwi.close();
            browser->controller().upload({ kiwi.fileName() });
        } else {
            action(*browser, "refreshAction")->trigger();
        }
        ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
        if (!GetParam().afterUpload)
            ASSERT_EQ(browser->currentContentName(), "loadingState");
    }
    // The rows once the folder shows again, folders first, with the uploaded file where there was one.
    QStringList rowsWith(const QStringList& folders, QStringList files) const
    {
        if (GetParam().afterUpload)
            files.append("kiwi.txt");
        files.sort(Qt::CaseInsensitive);
        return folders + files;
    }
    bool waitUntilShown(const QStringList& rows) const
    {
        return waitUntil([&] { return browser->viewModel().showsEntries() && rowNames(*browser) == rows; });
    }

    QTemporaryDir local;
};

TEST_P(AnswerWhileListedAgainTest, DeleteRemovesTheEntryOnceTheFolderShowsAgain)
{
    clickRow(*browser, "banana.txt");
    DeleteConfirmationBox* box = askToDeleteWithTheKeys();
    ASSERT_NE(box, nullptr);
    listAgainAndHold();
    box->deleteButton()->click();
    device.container->releaseRead();

    ASSERT_TRUE(waitUntilShown(rowsWith({ "Trips" }, { "apple.txt" })));
    EXPECT_FALSE(device.container->exists("/banana.txt"));
    EXPECT_EQ(device.container->readFile("/apple.txt"), "apple");
    EXPECT_TRUE(browser->viewModel().operationFailures().isEmpty());
}

TEST_P(AnswerWhileListedAgainTest, RenameRenamesTheEntryOnceTheFolderShowsAgain)
{
    clickRow(*browser, "banana.txt");
    action(*browser, "renameAction")->trigger();
    RenameDialog* dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    listAgainAndHold();
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "plum.txt");
    dialog->acceptButton()->click();
    device.container->releaseRead();

    ASSERT_TRUE(waitUntilShown(rowsWith({ "Trips" }, { "apple.txt", "plum.txt" })));
    EXPECT_EQ(device.container->readFile("/plum.txt"), "banana");
    EXPECT_FALSE(device.container->exists("/banana.txt"));
    EXPECT_TRUE(browser->viewModel().operationFailures().isEmpty());
}

TEST_P(AnswerWhileListedAgainTest, NewFolderIsMadeOnceTheFolderShowsAgain)
{
    action(*browser, "newFolderAction")->trigger();
    NewFolderDialog* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    listAgainAndHold();
    QTest::keyClicks(dialog->nameField(), "Scans");
    dialog->acceptButton()->click();
    device.container->releaseRead();

    ASSERT_TRUE(waitUntilShown(rowsWith({ "Scans", "Trips" }, { "apple.txt", "banana.txt" })));
    EXPECT_TRUE(QFileInfo(device.container->localPath("/Scans")).isDir());
    EXPECT_TRUE(browser->viewModel().operationFailures().isEmpty());
}

TEST_P(AnswerWhileListedAgainTest, DownloadFetchesTheEntryOnceTheFolderShowsAgain)
{
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    panels.downloadFolder = into.path();
    clickRow(*browser, "banana.txt");
    // The folder is chosen while the listing is held.
    panels.whileOpen = [&] { listAgainAndHold(); };
    action(*browser, "downloadAction")->trigger();
    ASSERT_EQ(panels.downloadFolderAsked, 1);
    device.container->releaseRead();

    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(transfers.jobs().cbegin(), transfers.jobs().cend(),
            [](const TransferJob& job) { return job.type == TransferJob::TransferType::download; });
    }));
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(statusesOf(transfers),
        GetParam().afterUpload ? QStringList({ "Completed", "Completed" }) : QStringList({ "Completed" }));
    QFile fetched(into.filePath("banana.txt"));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), "banana");
}

// The entry was removed on the phone while its folder was listed again: the answer does nothing to it,
// and the pane says which entry it could not act on.
TEST_P(AnswerWhileListedAgainTest, AnEntryGoneMeanwhileIsNamed)
{
    clickRow(*browser, "banana.txt");
    DeleteConfirmationBox* box = askToDeleteWithTheKeys();
    ASSERT_NE(box, nullptr);
    listAgainAndHold();
    ASSERT_TRUE(QFile::remove(device.container->localPath("/banana.txt")));
    box->deleteButton()->click();
    device.container->releaseRead();
    ASSERT_TRUE(waitUntil([&] { return !browser->viewModel().operationFailures().isEmpty(); }));
    EXPECT_EQ(browser->viewModel().operationFailures(),
        QStringList({ "Failed to delete banana.txt: " + FileBrowserViewModel::noLongerShownText() }));

    clickRow(*browser, "apple.txt");
    action(*browser, "renameAction")->trigger();
    RenameDialog* dialog = openDialog<RenameDialog>();
    ASSERT_NE(dialog, nullptr);
    listAgainAndHold();
    ASSERT_TRUE(QFile::remove(device.container->localPath("/apple.txt")));
    dialog->nameField()->selectAll();
    QTest::keyClicks(dialog->nameField(), "pear.txt");
    dialog->acceptButton()->click();
    device.container->releaseRead();
    ASSERT_TRUE(waitUntil([&] {
        return browser->viewModel().operationFailures()
            == QStringList({ "Failed to rename apple.txt: " + FileBrowserViewModel::noLongerShownText() });
    }));

    settleDeviceWork();
    // Neither entry was removed or renamed on the phone (an upload over kiwi.txt replaces it so).
    for (const char* operation : { "RemovePath", "RenamePath" }) {
        for (const SimulatedAFCServer::Request& request :
            device.container->requests(QString::fromLatin1(operation)))
            EXPECT_TRUE(request.path.endsWith("kiwi.txt") || request.target.endsWith("kiwi.txt"))
                << request.operation.toStdString() << " " << request.path.toStdString();
    }
    EXPECT_FALSE(device.container->exists("/pear.txt"));
    EXPECT_EQ(rowNames(*browser), rowsWith({ "Trips" }, {}));
}

INSTANTIATE_TEST_SUITE_P(Relisting, AnswerWhileListedAgainTest,
    ::testing::Values(ListingAgain { "AfterAnUpload", true }, ListingAgain { "AfterRefresh", false }),
    [](const ::testing::TestParamInfo<ListingAgain>& info) { return std::string(info.param.name); });

// The pane has left the folder, or the entries are gone, before the answer: nothing is done, and the
// pane says so rather than closing the question as if it had acted.
TEST_F(HeldQuestionsTest, AnAnswerThatCannotActSaysWhy)
{
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    clickRow(*browser, "banana.txt");
    action(*browser, "newFolderAction")->trigger();
    NewFolderDialog* newFolder = openDialog<NewFolderDialog>();
    ASSERT_NE(newFolder, nullptr);
    panels.downloadFolder = into.path();
    // The folder panel is answered after the pane has opened Trips.
    panels.whileOpen = [&] {
        browser->viewModel().navigateTo(QStringLiteral("/Trips"), true);
        ASSERT_TRUE(waitUntil([&] { return rowNames(*browser) == QStringList({ "rome.txt" }); }));
    };
    browser->downloadSelected({ "/banana.txt" });

    QTest::keyClicks(newFolder->nameField(), "Scans");
    newFolder->acceptButton()->click();
    settleDeviceWork();

    EXPECT_EQ(browser->viewModel().operationFailures(),
        QStringList({ L10n::text("browser.folderNoLongerShown").arg("Scans", "Journal") }));
    EXPECT_FALSE(device.container->exists("/Scans"));
    EXPECT_FALSE(device.container->exists("/Trips/Scans"));
    ASSERT_EQ(transfers.jobs().size(), 1);
    EXPECT_EQ(transfers.jobs().first().sourcePath, "banana.txt");
    EXPECT_EQ(statusesOf(transfers),
        QStringList({ "Failed: File I/O error: " + FileBrowserViewModel::noLongerShownText() }));
    EXPECT_FALSE(QFile::exists(into.filePath("banana.txt")));
}

} // namespace
