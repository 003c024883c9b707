// The app list and the browser pane end to end, offscreen, over an app container of the simulated
// iPhone: picking the app by keyboard, browsing, selecting, downloading and uploading through the
// transfer queue, cancelling, clearing, the content states and the toolbar's commands.

#include "BrowserViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/AppList/AppRowClicks.h"
#include "Views/AppList/AppListView.h"
#include "Views/AppList/AppRow.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/BreadcrumbItemView.h"
#include "Views/Browser/SearchField.h"
#include "Views/Browser/FileGridView.h"
#include "Views/Transfers/TransferProgressView.h"
#include "Views/Transfers/TransferRowView.h"

#include <QApplication>
#include <QDialog>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace BrowserViewTesting;

namespace {

// Builds the property map that the simulated installation proxy reports for one app. Each app this
// fixture lists is marked with UIFileSharingEnabled set to true.
QVariantMap sharingApp(const QString& bundle, const QString& name)
{
    return { { "CFBundleIdentifier", bundle }, { "CFBundleDisplayName", name },
        { "UIFileSharingEnabled", true } };
}

// Returns size bytes that step through 23 values starting at seed and then wrap around. For
// example, pattern(5, 'c') is "cdefg", and index 23 returns to seed itself.
QByteArray pattern(qsizetype size, char seed)
{
    // Leaving the buffer uninitialized is fine because the loop writes every index from 0 to size
    // - 1.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char(seed + index % 23);
    return bytes;
}

// Reads a local file whole and returns "<missing>" when it cannot be opened. A failed comparison
// then shows that marker instead of passing as an empty read.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test gets a fresh simulated phone that lists three sharing apps, plus a container for
// Journal whose root holds Documents, Inbox and readme.txt.
class FileBrowserViewIOSTest : public ::testing::Test {
protected:
    FileBrowserViewIOSTest()
    {
        // Journal is the only app registered under SimulatedAppDevice::bundleId, and that is the
        // app the browser tests open.
        device.installationProxy.setApps(
            { sharingApp("com.example.atlas", "Atlas"), sharingApp(SimulatedAppDevice::bundleId, "Journal"),
                sharingApp("com.example.keynote", "Keynote") });
        device.container->writeFile("/readme.txt", "hello");
        // The file sizes are chosen so that sorting by size has a single answer: c.txt (5) < a.txt
        // (3000) < b.txt (70000) < big.bin (3000000). big.bin is also large enough to be held
        // mid-read in the cancel step.
        device.container->writeFile("/Documents/a.txt", pattern(3000, 'a'));
        device.container->writeFile("/Documents/b.txt", pattern(70'000, 'b'));
        device.container->writeFile("/Documents/c.txt", pattern(5, 'c'));
        device.container->writeFile("/Documents/big.bin", pattern(3'000'000, 'd'));
        device.container->writeFile("/Documents/Trips/x.txt", "x");
        // Inbox starts empty so it can show the empty-folder state. One test fills it with 41
        // files.
        device.container->makeFolder("/Inbox");
        // The udid ties the browser and the app list to the simulated device. The name is what
        // both panes show as their title.
        phone.udid = SimulatedAppDevice::udid;
        phone.deviceName = QStringLiteral("Ana's iPhone");
    }

    // Waits for the shared transfer queue to go idle before destroying the browser it reports
    // into. Pending events are then run so work posted during destruction finishes inside this
    // test.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        browser.reset();
        QCoreApplication::processEvents();
    }

    // Replaces any earlier browser with one for the fixture's phone. It has an empty environment,
    // so there are no favourites, and it uses the shared queue and the scripted panels. The fixed
    // 900 by 700 size gives the row-position tests a known viewport.
    FileBrowserView& openBrowser(
        std::optional<AppInfo> app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false })
    {
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = std::move(app);
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels);
        browser->resize(900, 700);
        browser->show();
        return *browser;
    }
    // The path can change before its listing arrives, so this waits for both the new path and the
    // end of loading.
    bool waitForPath(const QString& path)
    {
        return waitUntil(
            [&] { return browser->viewModel().currentPath() == path && !browser->viewModel().isLoading(); });
    }

    // Members are destroyed in reverse order, so browser goes first and device last. Whatever the
    // browser touches while it is torn down therefore still exists.
    SimulatedAppDevice device;
    DeviceInfo phone;
    TransferViewModel transfers;
    // Stands in for the file and folder pickers by answering with whatever the test set in
    // downloadFolder, filesToUpload or folderToUpload. It also counts how often a download folder
    // was asked for.
    ScriptedFilePanels panels;
    // Local side of every transfer: downloads land here, and upload sources are written here
    // first.
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> browser;
};

TEST_F(FileBrowserViewIOSTest, TheAppListAppearsTypingSelectsAndReturnOpens)
{
    AppListView list(phone, {});
    QSignalSpy opened(&list, &AppListView::appOpened);
    // Right after construction, before the view is shown, the listing has not finished, so the
    // state is still "loading".
    EXPECT_EQ(list.currentStateName(), "loading");
    list.resize(600, 400);
    list.show();
    // Without an active window, the key clicks below would not reach the list.
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(waitUntil([&] { return list.currentStateName() == "list"; }));
    EXPECT_EQ(list.title(), "Ana's iPhone");
    ASSERT_NE(list.rowOf("com.example.keynote"), nullptr);

    QTest::keyClick(&list, Qt::Key_Return); // nothing highlighted yet
    EXPECT_EQ(opened.count(), 0);
    // Typing J highlights Journal, the app whose name starts with J, without opening it.
    QTest::keyClick(&list, Qt::Key_J);
    EXPECT_TRUE(list.rowOf(SimulatedAppDevice::bundleId)->isSelected());
    // With the rows in the order Atlas, Journal, Keynote, Down moves from Journal to Keynote. Up
    // then returns to Journal before Return opens it.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_TRUE(list.rowOf("com.example.keynote")->isSelected());
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<AppInfo>().bundleIdentifier, SimulatedAppDevice::bundleId);
    // Only the row being opened shows the opening mark. Keynote, which was highlighted earlier,
    // does not.
    EXPECT_TRUE(list.rowOf(SimulatedAppDevice::bundleId)->isOpening());
    EXPECT_FALSE(list.rowOf("com.example.keynote")->isOpening());
}

TEST_F(FileBrowserViewIOSTest, ADoubleClickOnARowOpensItsApp)
{
    AppListView list(phone, {});
    QSignalSpy opened(&list, &AppListView::appOpened);
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.currentStateName() == "list"; }));
    AppRow* atlas = list.rowOf("com.example.atlas");
    // A single click only selects the row, and no appOpened signal fires.
    QTest::mouseClick(atlas, Qt::LeftButton);
    EXPECT_TRUE(atlas->isSelected());
    EXPECT_EQ(opened.count(), 0);
    QTest::mouseDClick(atlas, Qt::LeftButton);
    // Opened once it is clear that no third click follows.
    EXPECT_TRUE(list.rowClicks().isOpeningPending());
    // The pending opening completes on its own once the wait for a third click runs out, so the
    // test polls instead of sending more input.
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).value<AppInfo>().displayName, "Atlas");
}

TEST_F(FileBrowserViewIOSTest, ATripleClickOnARowOnlyHighlightsIt)
{
    AppListView list(phone, {});
    QSignalSpy opened(&list, &AppListView::appOpened);
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.currentStateName() == "list"; }));
    AppRow* atlas = list.rowOf("com.example.atlas");
    // What the window hands a widget for three quick clicks: a press, a double click, a press.
    const QPointF centre = QRectF(atlas->rect()).center();
    // Sends events straight to the row with explicit timestamps, so the gaps between clicks are
    // fixed. Here they are 50 to 100 ms apart, regardless of how fast the test machine is.
    const auto send = [&](QEvent::Type type, quint64 timestamp) {
        QMouseEvent event(type, centre, atlas->mapToGlobal(centre), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(atlas, &event);
    };
    send(QEvent::MouseButtonPress, 1000);
    send(QEvent::MouseButtonRelease, 1050);
    send(QEvent::MouseButtonDblClick, 1150);
    send(QEvent::MouseButtonRelease, 1200);
    // After the double click at 1150 ms and its release, the opening is only pending. It has not
    // been carried out yet.
    EXPECT_TRUE(list.rowClicks().isOpeningPending());
    // A third press at 1300 ms, arriving while the opening is pending, cancels it. The three
    // clicks end with the row highlighted and nothing opened.
    send(QEvent::MouseButtonPress, 1300);
    send(QEvent::MouseButtonRelease, 1350);
    EXPECT_FALSE(list.rowClicks().isOpeningPending());
    EXPECT_TRUE(atlas->isSelected());
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(atlas->isOpening());
}

TEST_F(FileBrowserViewIOSTest, TheAppListShowsItsEmptyAndErrorStates)
{
    // With no apps reported, the list settles on its "empty" state instead of showing an empty
    // list.
    device.installationProxy.setApps({});
    AppListView empty(phone, {});
    empty.show();
    ASSERT_TRUE(waitUntil([&] { return empty.currentStateName() == "empty"; }));

    // A browse error from the installation proxy moves a newly built list to its "error" state.
    device.installationProxy.setBrowseError(QStringLiteral("NotAllowed"));
    AppListView failing(phone, {});
    failing.show();
    ASSERT_TRUE(waitUntil([&] { return failing.currentStateName() == "error"; }));
    // The error is removed and one app is added before Retry is clicked, so the retry can only
    // succeed by querying the proxy again.
    device.installationProxy.setBrowseError(std::nullopt);
    device.installationProxy.setApps({ sharingApp("com.example.atlas", "Atlas") });
    auto* retry = failing.findChild<QPushButton*>("retryButton");
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return failing.currentStateName() == "list"; }));
}

TEST_F(FileBrowserViewIOSTest, BrowseSelectDownloadUploadCancelAndClear)
{
    FileBrowserView& view = openBrowser();
    // The pane starts in its loading state, because the first listing arrives asynchronously.
    EXPECT_EQ(view.currentContentName(), "loadingState");
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    EXPECT_EQ(rowNames(view), QStringList({ "Documents", "Inbox", "readme.txt" }));
    EXPECT_EQ(view.title(), "Ana's iPhone");
    // The transfers panel stays hidden until a job is queued.
    EXPECT_FALSE(view.transfersPanel()->isVisible());

    // Open a folder.
    doubleClickRow(view, "Documents");
    ASSERT_TRUE(waitForPath("/Documents"));
    // The path can change before the new rows are in the table, so the test also waits for all
    // five rows.
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).size() == 5; }));
    EXPECT_EQ(rowNames(view), QStringList({ "Trips", "a.txt", "b.txt", "big.bin", "c.txt" }));
    // Opening a folder appends to the history and keeps the root entry before it.
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/", "/Documents" }));

    // Select three files: a click, then Ctrl-clicks.
    EXPECT_FALSE(action(view, "downloadAction")->isEnabled());
    clickRow(view, "a.txt");
    clickRow(view, "b.txt", Qt::ControlModifier);
    clickRow(view, "c.txt", Qt::ControlModifier);
    EXPECT_EQ(view.viewModel().selectedItems(),
        QSet<QString>({ "/Documents/a.txt", "/Documents/b.txt", "/Documents/c.txt" }));
    // The table's selection model mirrors the view model's selection: one selected row for each of
    // the three ids.
    EXPECT_EQ(view.tableView()->selectionModel()->selectedRows().size(), 3);
    EXPECT_TRUE(action(view, "downloadAction")->isEnabled());

    // Download them into a folder of this computer, through the queue.
    panels.downloadFolder = local.filePath("downloads");
    QDir().mkpath(*panels.downloadFolder);
    // One job is queued for each selected file, so there are three. The panel appears as soon as
    // they are queued, before any of them ends.
    action(view, "downloadAction")->trigger();
    ASSERT_EQ(transfers.jobs().size(), 3);
    EXPECT_TRUE(view.transfersPanel()->isVisible());
    EXPECT_EQ(view.transfersPanel()->rows().size(), 3);
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Completed", "Completed", "Completed" }));
    for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
        EXPECT_EQ(contentOf(QDir(*panels.downloadFolder).filePath(name)),
            device.container->readFile(QStringLiteral("/Documents/") + name).value_or("<none>"))
            << name;
    }

    // Upload a file and a folder into the folder on screen.
    const QString upload = local.filePath("up/photo.jpg");
    QDir().mkpath(local.filePath("up/Album/Sub"));
    // Creates one file to upload directly and a folder that holds one.txt and Sub/two.txt.
    for (const auto& [path, bytes] : { std::pair { upload, pattern(4000, 'p') },
             std::pair { local.filePath("up/Album/one.txt"), QByteArray("1") },
             std::pair { local.filePath("up/Album/Sub/two.txt"), QByteArray("22") } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    panels.filesToUpload = { upload };
    view.findChild<QAction*>("uploadFilesAction")->trigger();
    panels.folderToUpload = local.filePath("up/Album");
    view.findChild<QAction*>("uploadFolderAction")->trigger();
    // Five jobs: the three downloads, one for photo.jpg and one for the whole Album folder. The
    // folder with its two files counts as a single job.
    ASSERT_EQ(transfers.jobs().size(), 5);
    ASSERT_TRUE(waitUntilEnded(transfers));
    // mid(3) skips the three earlier download jobs and checks only the two uploads.
    EXPECT_EQ(statusesOf(transfers).mid(3), QStringList({ "Completed", "Completed" }));
    EXPECT_EQ(device.container->readFile("/Documents/photo.jpg"), pattern(4000, 'p'));
    // The nested file arriving with its content shows that the folder upload keeps the Album/Sub
    // structure on the device.
    EXPECT_EQ(device.container->readFile("/Documents/Album/Sub/two.txt"), QByteArray("22"));
    // A finished transfer lists the folder again. Each finished job starts a listing of its own, so the
    // rows can show photo.jpg while a later listing runs, when the browser acts on nothing.
    ASSERT_TRUE(waitUntil([&] {
        return view.viewModel().showsEntries() && rowNames(view).contains("photo.jpg")
            && rowNames(view).contains("Album");
    }));

    // Cancel a running job from its row.
    device.container->holdNextRead();
    view.controller().download({ "/Documents/big.bin" }, *panels.downloadFolder);
    ASSERT_EQ(transfers.jobs().size(), 6);
    // The read must actually be held before the test waits for inProgress. Otherwise the job could
    // finish first.
    ASSERT_TRUE(device.container->waitForHeldRead());
    ASSERT_TRUE(
        waitUntil([&] { return transfers.jobs().last().status == TransferJob::TransferStatus::inProgress; }));
    TransferRowView* running = view.transfersPanel()->rows().last();
    auto* cancel = running->findChild<QToolButton*>("cancelTransferButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(running->presentation().cancellable);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The status becomes cancelled as soon as the button is clicked, while the read is still
    // blocked.
    EXPECT_EQ(transfers.jobs().last().status, TransferJob::TransferStatus::cancelled);
    // Releasing the blocked read lets the job end. It stays cancelled, and no partial big.bin is
    // left in the download folder.
    device.container->releaseRead();
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(transfers.jobs().last().status, TransferJob::TransferStatus::cancelled);
    EXPECT_FALSE(QFile::exists(QDir(*panels.downloadFolder).filePath("big.bin")));
    EXPECT_EQ(running->presentation().badge, "Cancelled");

    // Clear the finished jobs: the panel goes with the last row.
    auto* clear = view.findChild<QPushButton*>("clearCompletedButton");
    ASSERT_NE(clear, nullptr);
    // All six jobs have ended, so Clear removes every one of them. With the last row gone, the
    // panel hides.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(transfers.jobs().isEmpty());
    EXPECT_TRUE(view.transfersPanel()->rows().isEmpty());
    EXPECT_FALSE(view.transfersPanel()->isVisible());
}

TEST_F(FileBrowserViewIOSTest, DownloadTakesTheShownSelectionInDisplayOrder)
{
    FileBrowserView& view = openBrowser(AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false });
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    doubleClickRow(view, "Documents");
    ASSERT_TRUE(waitForPath("/Documents"));
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).size() == 5; }));

    // Cancelling the panel queues nothing.
    view.viewModel().setSelectedItems({ "/Documents/c.txt", "/Documents/Trips", "/Documents/a.txt" });
    action(view, "downloadAction")->trigger();
    EXPECT_EQ(panels.downloadFolderAsked, 1);
    EXPECT_TRUE(transfers.jobs().isEmpty());

    // A folder and two files: three jobs in the order shown; the folder's starts with nothing counted.
    panels.downloadFolder = local.path();
    action(view, "downloadAction")->trigger();
    ASSERT_EQ(transfers.jobs().size(), 3);
    EXPECT_EQ(transfers.jobs().at(0).sourcePath, "Trips");
    EXPECT_EQ(transfers.jobs().at(0).progress, TransferProgress());
    EXPECT_EQ(transfers.jobs().at(1).sourcePath, "a.txt");
    EXPECT_EQ(transfers.jobs().at(1).destinationPath, QDir(local.path()).filePath("a.txt"));
    EXPECT_EQ(transfers.jobs().at(2).sourcePath, "c.txt");
    ASSERT_TRUE(waitUntilEnded(transfers));
    // Downloading a folder copies its contents, so Trips/x.txt arrives with its one byte.
    EXPECT_EQ(contentOf(local.filePath("Trips/x.txt")), "x");

    // Entries the filter hides are not downloaded; with only hidden ones nothing is asked.
    view.viewModel().setSearchText("b.");
    view.viewModel().setSelectedItems({ "/Documents/a.txt" });
    EXPECT_FALSE(action(view, "downloadAction")->isEnabled());
    action(view, "downloadAction")->trigger();
    EXPECT_EQ(panels.downloadFolderAsked, 2);
    EXPECT_EQ(transfers.jobs().size(), 3);
}

TEST_F(FileBrowserViewIOSTest, DeviceNamesNeverLeaveTheChosenFolder)
{
    // Makes the device's listing of /Documents include an extra name that points to the parent
    // folder.
    device.container->changeFaults([](SimulatedAFCFaults& faults) {
        faults.extraNames["/Documents"] = QStringList { "../escape.txt" };
    });
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    view.viewModel().navigateTo("/Documents", true);
    ASSERT_TRUE(waitForPath("/Documents"));
    QSet<QString> all;
    for (const FileItem& item : view.viewModel().filteredItems())
        all.insert(item.id());

    // The device lists a name that would climb out of the folder it is written into: the entry is never
    // offered, and downloading everything shown writes only inside the chosen folder.
    EXPECT_FALSE(all.contains("/Documents/../escape.txt"));
    // Five entries: Trips, a.txt, b.txt, big.bin and c.txt. The extra name is dropped and nothing
    // replaces it.
    EXPECT_EQ(all.size(), 5);
    const QString folder = local.filePath("inside");
    QDir().mkpath(folder);

    view.controller().download(all, folder);
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(transfers.jobs().size(), all.size());
    for (const TransferJob& job : transfers.jobs()) {
        EXPECT_EQ(job.status, TransferJob::TransferStatus::completed) << job.sourcePath.toStdString();
        // Checking for the folder plus '/' rules out a sibling folder whose name merely starts
        // with "inside".
        EXPECT_TRUE(job.destinationPath.startsWith(folder + QLatin1Char('/')))
            << job.destinationPath.toStdString();
    }
    EXPECT_FALSE(QFile::exists(local.filePath("escape.txt")));
    // Nothing was written next to the chosen folder: the temporary directory holds only "inside".
    EXPECT_EQ(
        QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "inside" }));
}

TEST_F(FileBrowserViewIOSTest, ContentStatesFollowTheViewModel)
{
    FileBrowserView& view = openBrowser();
    EXPECT_EQ(view.currentContentName(), "loadingState");
    ASSERT_TRUE(waitForContent(view, "fileTableView"));

    view.viewModel().navigateTo("/Inbox", true);
    // An empty folder gets its own state instead of an empty table.
    ASSERT_TRUE(waitForContent(view, "emptyFolderState"));

    view.viewModel().navigateTo("/Documents", true);
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    view.viewModel().setSearchText("zzz");
    // The state changes as soon as the search text is set, without waiting for a listing. A filter
    // that hides every row gives a different state from an empty folder.
    EXPECT_EQ(view.currentContentName(), "noSearchResultsState");
    view.viewModel().setSearchText("");
    EXPECT_EQ(view.currentContentName(), "fileTableView");

    // Switching to grid mode changes both the controller's content state and the widget on screen.
    view.viewModel().setViewMode(ViewMode::grid);
    EXPECT_EQ(view.controller().contentState(), FileBrowserController::ContentState::grid);
    EXPECT_EQ(view.currentContentName(), "fileGridView");
}

TEST_F(FileBrowserViewIOSTest, AFailedConnectionShowsTheErrorAndRetryConnectsAgain)
{
    // The app's container cannot be opened.
    SimulatedDeviceFaults faults;
    // The app's container is reached through the house arrest service. Refusing that connection
    // makes the browser fail before any listing.
    faults.serviceFailures[QString::fromLatin1(AFCClient::houseArrestService)]
        = SimulatedDeviceFaults::ServiceFailure::connectionRefused;
    device.simulator.setFaults(SimulatedAppDevice::udid, faults);
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "errorState"));
    auto* message = view.findChild<QLabel*>("errorMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->text().isEmpty());
    // Plain text format shows the error message literally, whatever markup it contains.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);

    // Without device access a job fails at once instead of waiting in the queue.
    panels.filesToUpload = { QCoreApplication::applicationFilePath() };
    view.findChild<QAction*>("uploadFilesAction")->trigger();
    ASSERT_EQ(transfers.jobs().size(), 1);
    EXPECT_EQ(
        statusesOf(transfers), QStringList({ "Failed: File I/O error: No device connected for upload" }));
    // A job that fails without ever starting leaves the queue idle.
    EXPECT_FALSE(transfers.isBusy());

    // The page follows the interface language while it is shown.
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    // The visible labels change as soon as the language does. The language selected before is
    // restored afterwards, because LanguageManager is shared.
    language.setSelectedLanguage(AppLanguage::en);
    EXPECT_EQ(view.findChild<QLabel*>("errorTitle")->text(), "Connection Failed");
    EXPECT_EQ(view.findChild<QPushButton*>("retryButton")->text(), "Retry");
    language.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(view.findChild<QLabel*>("errorTitle")->text(), "Verbindung fehlgeschlagen");
    EXPECT_EQ(view.findChild<QPushButton*>("retryButton")->text(), "Erneut versuchen");
    language.setSelectedLanguage(before);

    device.simulator.setFaults(SimulatedAppDevice::udid, {});
    // With the faults cleared, Retry connects again and the listing succeeds.
    QTest::mouseClick(view.findChild<QPushButton*>("retryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
}

TEST_F(FileBrowserViewIOSTest, RetryListsTheFolderTheUserWasIn)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    view.viewModel().navigateTo("/Documents", true);
    ASSERT_TRUE(waitForPath("/Documents"));
    view.viewModel().navigateTo("/Documents/Trips", true);
    ASSERT_TRUE(waitForPath("/Documents/Trips"));
    device.container->changeFaults([](SimulatedAFCFaults& faults) {
        // An I/O error for the current folder makes Refresh fail into the error state while the
        // pane stays in that folder.
        faults.pathStatuses["/Documents/Trips"] = SimulatedAFCFaults::ioError;
    });
    action(view, "refreshAction")->trigger();
    ASSERT_TRUE(waitForContent(view, "errorState"));

    device.container->changeFaults([](SimulatedAFCFaults& faults) { faults.pathStatuses.clear(); });
    // Forgetting earlier requests means the check below counts only what Retry sends.
    device.container->clearRequests();
    QTest::mouseClick(view.findChild<QPushButton*>("retryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    EXPECT_EQ(rowNames(view), QStringList({ "x.txt" }));
    EXPECT_EQ(view.viewModel().currentPath(), "/Documents/Trips");
    // Retry does not add a history entry: there are still three entries, and the index still
    // points at the last one.
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/", "/Documents", "/Documents/Trips" }));
    EXPECT_EQ(view.viewModel().historyIndex(), 2);
    // Listed again through the open container, not connected anew.
    const QList<SimulatedAFCServer::Request> listings = device.container->requests("ReadDirectory");
    // Exactly one directory read, for /Documents/Trips, shows that Retry reused the open container
    // instead of listing from the root again.
    ASSERT_EQ(listings.size(), 1);
    EXPECT_EQ(listings.first().path, "/Documents/Trips");
}

// The texts this application adds beside the interface table's follow the chosen language too.
TEST_F(FileBrowserViewIOSTest, TheToolbarsTextsFollowTheLanguage)
{
    FileBrowserView& view = openBrowser();
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    // One row per language holds the expected texts of the two upload actions and of the
    // back-to-apps action.
    struct Case {
        AppLanguage language;
        const char* uploadFiles;
        const char* uploadFolder;
        const char* apps;
    };
    for (const Case& row : { Case { AppLanguage::en, "Upload Files\u2026", "Upload Folder\u2026", "Apps" },
             Case { AppLanguage::de, "Dateien hochladen\u2026", "Ordner hochladen\u2026", "Apps" },
             Case { AppLanguage::ja,
                 "\u30D5\u30A1\u30A4\u30EB\u3092\u30A2\u30C3\u30D7\u30ED\u30FC\u30C9\u2026",
                 "\u30D5\u30A9\u30EB\u30C0\u3092\u30A2\u30C3\u30D7\u30ED\u30FC\u30C9\u2026",
                 "\u30A2\u30D7\u30EA" } }) {
        language.setSelectedLanguage(row.language);
        SCOPED_TRACE(rawValue(row.language).toStdString());
        EXPECT_EQ(action(view, "uploadFilesAction")->text(), QString::fromUtf8(row.uploadFiles));
        EXPECT_EQ(action(view, "uploadFolderAction")->text(), QString::fromUtf8(row.uploadFolder));
        EXPECT_EQ(action(view, "backToAppsAction")->text(), QString::fromUtf8(row.apps));
        // The loading text is compared with the current lookup of its key, so it only has to
        // follow the language, whatever the table says.
        EXPECT_EQ(
            view.findChild<QLabel*>("loadingText")->text(), L10n::text(QStringLiteral("browser.loading")));
    }
    // Restores the shared language so later tests start from the language that was set before this
    // one.
    language.setSelectedLanguage(before);
}

// The upload button's menu closes without leaving the button drawn pressed or raised.
TEST_F(FileBrowserViewIOSTest, TheUploadButtonLooksReleasedOnceItsMenuCloses)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    auto* toolBar = view.findChild<QToolBar*>("browserToolBar");
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action(view, "uploadAction")));
    ASSERT_NE(button, nullptr);
    auto* menu = view.findChild<QMenu*>("uploadMenu");
    ASSERT_NE(menu, nullptr);
    // The pointer was over the button when it was clicked, then went to the menu and on elsewhere.
    button->setAttribute(Qt::WA_UnderMouse);
    QCursor::setPos(view.mapToGlobal(QPoint(view.width() / 2, view.height() - 10)));
    // QToolButton::showMenu does not return while the menu is open. This zero-delay timer runs
    // inside the menu's own event loop and closes the menu.
    QTimer::singleShot(0, menu, [menu] { menu->hide(); });
    button->showMenu();
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    // After the menu closes, the button must be neither down nor under the mouse, because the
    // pointer is elsewhere.
    ASSERT_TRUE(waitUntil([&] { return !button->isDown() && !button->underMouse(); }));
}

TEST_F(FileBrowserViewIOSTest, HeaderClicksSetTheSortOrder)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    view.viewModel().navigateTo("/Documents", true);
    ASSERT_TRUE(waitForPath("/Documents"));
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).size() == 5; }));
    // Selects b.txt before sorting so the test can check that the selection moves with its entry.
    clickRow(view, "b.txt");
    QHeaderView* header = view.tableView()->horizontalHeader();

    // Clicks 5 pixels into header section 1, the size column.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(view.viewModel().sortOrder().first(),
        (FileSortComparator { FileSortField::size, Qt::AscendingOrder }));
    // Ascending by size gives c.txt, a.txt, b.txt, big.bin (5, 3000, 70000, 3000000 bytes). Trips
    // stays first.
    EXPECT_EQ(rowNames(view), QStringList({ "Trips", "c.txt", "a.txt", "b.txt", "big.bin" }));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    // A second click on the same section reverses the order to big.bin, b.txt, a.txt, c.txt. The
    // folder still comes first.
    EXPECT_EQ(rowNames(view), QStringList({ "Trips", "big.bin", "b.txt", "a.txt", "c.txt" }));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The selected row moved with its entry.
    const QModelIndexList selected = view.tableView()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "b.txt");
}

TEST_F(FileBrowserViewIOSTest, GoingUpFromTheContainersTopReturnsToTheAppList)
{
    FileBrowserView& view = openBrowser();
    QSignalSpy backToApps(&view, &FileBrowserView::backToAppsRequested);
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    EXPECT_TRUE(action(view, "backToAppsAction")->isVisible());
    view.viewModel().navigateTo("/Documents/Trips", true);
    ASSERT_TRUE(waitForPath("/Documents/Trips"));

    // Each Go Up removes one level: /Documents/Trips to /Documents, then to /. Neither step asks
    // for the app list.
    action(view, "goUpAction")->trigger();
    ASSERT_TRUE(waitForPath("/Documents"));
    action(view, "goUpAction")->trigger();
    ASSERT_TRUE(waitForPath("/"));
    EXPECT_EQ(backToApps.count(), 0);
    // At the root there is nothing above, so Go Up emits backToAppsRequested instead of
    // navigating.
    action(view, "goUpAction")->trigger();
    EXPECT_EQ(backToApps.count(), 1);
    action(view, "backToAppsAction")->trigger();
    EXPECT_EQ(backToApps.count(), 2);
}

TEST_F(FileBrowserViewIOSTest, RefreshListsAgainWithoutHistoryAndEmptiesTheSelection)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    clickRow(view, "readme.txt");
    // Row 2 of the root listing is readme.txt, after Documents and Inbox. The persistent index
    // shows whether that row survives the refresh.
    const QPersistentModelIndex readme = view.listModel().index(2, 0);
    device.container->writeFile("/new.txt", "n");
    // The new file only appears through a fresh listing, and waiting for it shows that the refresh
    // happened.
    action(view, "refreshAction")->trigger();
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).contains("new.txt"); }));
    // Refreshing lists the folder again without adding a history entry, and it empties the
    // selection in both the view model and the table.
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/" }));
    EXPECT_TRUE(view.viewModel().selectedItems().isEmpty());
    EXPECT_TRUE(view.tableView()->selectionModel()->selectedRows().isEmpty());
    // The row was kept, not rebuilt.
    EXPECT_TRUE(readme.isValid());
    EXPECT_EQ(readme.data().toString(), "readme.txt");
}

TEST_F(FileBrowserViewIOSTest, TheContextMenuActsOnTheClickedEntries)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    QSignalSpy deletion(&view.controller(), &FileBrowserController::deleteConfirmationRequested);
    // Documents is selected first, so the right click below lands on a row outside the selection.
    clickRow(view, "Documents");

    // A right click on a row outside the selection acts on that row alone.
    QMenu* menu = view.tableView()->openContextMenu(cellOf(view, "readme.txt"));
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction* entry : menu->actions())
        labels.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(
        labels, QStringList({ "Quick Look", "Download", QStringLiteral("Rename\u2026"), "-", "Delete" }));
    // Delete, the last entry, asks once for confirmation. The selection has already been replaced
    // by the clicked row alone.
    menu->actions().last()->trigger();
    menu->close();
    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/readme.txt" }));
    EXPECT_EQ(deletion.count(), 1);

    panels.downloadFolder = local.path();
    menu = view.tableView()->openContextMenu(cellOf(view, "readme.txt"));
    // Entry 1 is Download. With a folder answered by the panels, it queues one job that copies
    // readme.txt's five bytes.
    menu->actions().at(1)->trigger();
    menu->close();
    ASSERT_EQ(transfers.jobs().size(), 1);
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(contentOf(local.filePath("readme.txt")), "hello");

    // No menu outside the rows.
    EXPECT_EQ(
        view.tableView()->openContextMenu(QPoint(5, view.tableView()->viewport()->height() - 2)), nullptr);
}

TEST_F(FileBrowserViewIOSTest, TheContextMenuActsOnTheRowUnderThePointer)
{
    // Forty files plus notes.txt make 41 rows, more than fit in the 700-pixel window, so the table
    // scrolls.
    for (int index = 1; index <= 40; ++index)
        device.container->writeFile(QStringLiteral("/Inbox/file%1.txt").arg(index), "f");
    device.container->writeFile("/Inbox/notes.txt", "n");
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    view.viewModel().navigateTo("/Inbox", true);
    ASSERT_TRUE(waitForPath("/Inbox"));
    ASSERT_TRUE(waitUntil([&] { return rowNames(view).size() == 41; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FileTableView* table = view.tableView();
    QSignalSpy renames(&view.controller(), &FileBrowserController::renameRequested);

    // A right click at a point of the viewport: the menu it opened, or none.
    // Through the window, as the window system hands a click over: the window picks the widget under
    // the pointer and turns the right button's press into a context menu request.
    QWindow* window = view.windowHandle();
    ASSERT_NE(window, nullptr);
    // Converts viewport coordinates into the view's coordinates, which the events sent to the
    // window handle use.
    const auto inWindow = [&](const QPoint& point) { return table->viewport()->mapTo(&view, point); };
    const auto rightClick = [&](const QPoint& point) -> QMenu* {
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, inWindow(point));
        QMenu* opened = nullptr;
        // Several context menus may exist as children of the table, so the visible one is taken to
        // be the menu just opened.
        for (QMenu* menu : table->findChildren<QMenu*>("fileListContextMenu")) {
            if (menu->isVisible())
                opened = menu;
        }
        return opened;
    };
    // Closes the menu, releases the right button and rejects any dialog Rename opened, so the next
    // click starts with nothing open.
    const auto closeMenu = [&](QMenu* menu, const QPoint& point) {
        menu->close();
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, inWindow(point));
        for (QDialog* dialog : view.findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialog->reject();
        }
    };
    // Chooses Rename in the menu of a right click there: the entry that Rename was offered for.
    const auto renameAt = [&](const QPoint& point) -> QString {
        renames.clear();
        QMenu* menu = rightClick(point);
        if (!menu) {
            QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, inWindow(point));
            return QStringLiteral("<no menu>");
        }
        menu->findChild<QAction*>("contextMenu.rename")->trigger();
        closeMenu(menu, point);
        return renames.isEmpty() ? QStringLiteral("<nothing>")
                                 : renames.first().first().value<FileItem>().name;
    };
    const auto rowTop = [&](const QString& name) {
        const int row = view.listModel().rowOf("/Inbox/" + name);
        // Two pixels below a row's top edge. rowBottom uses three pixels above its bottom edge.
        // The header is more than 10 pixels tall, so a hit test off by the header's height would
        // land these points in a neighbouring row.
        return QPoint(40, table->rowViewportPosition(row) + 2);
    };
    const auto rowBottom = [&](const QString& name) {
        const int row = view.listModel().rowOf("/Inbox/" + name);
        return QPoint(40, table->rowViewportPosition(row) + table->rowHeight(row) - 3);
    };

    ASSERT_TRUE(table->horizontalHeader()->isVisible());
    ASSERT_GT(table->horizontalHeader()->height(), 10);
    EXPECT_EQ(renameAt(cellOf(view, "file10.txt")), "file10.txt");
    EXPECT_EQ(renameAt(cellOf(view, "file11.txt")), "file11.txt");
    EXPECT_EQ(renameAt(rowTop("file1.txt")), "file1.txt");
    EXPECT_EQ(renameAt(rowBottom("file1.txt")), "file1.txt");
    // Column 2 checks that hits are matched by row and not only in the first column.
    EXPECT_EQ(renameAt(cellOf(view, "file3.txt", 2)), "file3.txt");
    // The menu opens where the pointer is.
    const QPoint second = cellOf(view, "file2.txt");
    QMenu* menu = rightClick(second);
    ASSERT_NE(menu, nullptr);
    // The menu opens at the global position of the clicked point.
    EXPECT_EQ(menu->pos(), table->viewport()->mapToGlobal(second));
    closeMenu(menu, second);

    // Scrolled to the end.
    table->scrollToBottom();
    QCoreApplication::processEvents();
    // A positive scroll value shows that the viewport really moved, so the hits below must account
    // for the scroll offset.
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    EXPECT_EQ(renameAt(cellOf(view, "notes.txt")), "notes.txt");
    EXPECT_EQ(renameAt(rowTop("notes.txt")), "notes.txt");
    EXPECT_EQ(renameAt(cellOf(view, "file39.txt")), "file39.txt");

    // Delete acts on that row too, and on nothing else.
    const QPoint notes = cellOf(view, "notes.txt");
    menu = rightClick(notes);
    ASSERT_NE(menu, nullptr);
    // The spy is created after the menu opens, so it counts only this Delete.
    QSignalSpy deletion(&view.controller(), &FileBrowserController::deleteConfirmationRequested);
    menu->findChild<QAction*>("contextMenu.delete")->trigger();
    closeMenu(menu, notes);
    EXPECT_EQ(deletion.count(), 1);
    // Delete acted on notes.txt alone: the selection was replaced by the clicked row.
    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/Inbox/notes.txt" }));

    // Without the header.
    table->horizontalHeader()->hide();
    table->scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_EQ(renameAt(cellOf(view, "file10.txt")), "file10.txt");
    EXPECT_EQ(renameAt(rowTop("file1.txt")), "file1.txt");
    EXPECT_EQ(renameAt(rowBottom("file2.txt")), "file2.txt");
}

TEST_F(FileBrowserViewIOSTest, TheFilterKeepsTheSelectionItHides)
{
    FileBrowserView& view = openBrowser();
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    QApplication::setActiveWindow(&view);
    auto* search = view.findChild<SearchField*>();
    ASSERT_NE(search, nullptr);
    // The same steps run in list and in grid mode. In grid mode the selection is set through the
    // view model instead of a click.
    for (const ViewMode mode : { ViewMode::list, ViewMode::grid }) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        view.viewModel().setViewMode(mode);
        if (mode == ViewMode::list)
            clickRow(view, "readme.txt");
        else
            view.viewModel().setSelectedItems({ "/readme.txt" });
        ASSERT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/readme.txt" }));

        search->setFocus();
        // Typing into the search field updates the view model's search text. Only Inbox stays
        // visible, while the hidden readme.txt stays selected.
        QTest::keyClicks(search, "Inbox");
        ASSERT_EQ(view.viewModel().searchText(), "Inbox");
        ASSERT_EQ(rowNames(view), QStringList({ "Inbox" }));
        EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/readme.txt" }));
        EXPECT_FALSE(action(view, "downloadAction")->isEnabled()) << "what the filter hides is not acted on";

        view.viewModel().setSearchText({});
        // Once the filter is cleared, all three rows are back, and the view on screen selects
        // readme.txt again.
        ASSERT_EQ(rowNames(view).size(), 3);
        EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/readme.txt" }));
        QAbstractItemView* shown = mode == ViewMode::list ? static_cast<QAbstractItemView*>(view.tableView())
                                                          : static_cast<QAbstractItemView*>(view.gridView());
        const QModelIndexList rows = shown->selectionModel()->selectedIndexes();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first().data(FileListModel::idRole).toString(), "/readme.txt");
        // Clears the selection so the grid pass starts from nothing.
        view.viewModel().setSelectedItems({});
    }
}

TEST_F(FileBrowserViewIOSTest, AMissingFavouriteOpenedFromTheSidebarOffersToRemoveIt)
{
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites(*settings);
    // The favourite points at a folder that the container does not have.
    favorites.addFavorite(phone.udid, "Old", "/Documents/Old", SimulatedAppDevice::bundleId, "Journal");
    FileBrowserController::Inputs inputs;
    inputs.device = phone;
    inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
    // The pane is made for the favourite, whose folder is gone.
    inputs.initialPath = QStringLiteral("/Documents/Old");
    browser = std::make_unique<FileBrowserView>(
        inputs, FileBrowserController::Environment { nullptr, nullptr, &favorites }, transfers, panels);
    browser->show();

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = browser->findChild<QMessageBox*>("staleFavoriteAlert")) != nullptr; }));
    EXPECT_EQ(alert->text(), L10n::text("browser.folderNotFoundDesc"));
    // Even though the folder is missing, the pane stays at that path, and the breadcrumbs still
    // end in "Old".
    EXPECT_EQ(browser->viewModel().currentPath(), "/Documents/Old");
    EXPECT_EQ(browser->viewModel().breadcrumbs().last().name, "Old");
    // Keeping it leaves the favourite, and Retry lists the folder the pane is in.
    auto* keep = alert->findChild<QPushButton*>("keepFavoriteButton");
    ASSERT_NE(keep, nullptr);
    QTest::mouseClick(keep, Qt::LeftButton);
    // Keeping the favourite leaves exactly one entry.
    EXPECT_EQ(favorites.favorites().size(), 1);
    device.container->makeFolder("/Documents/Old");
    device.container->writeFile("/Documents/Old/back.txt", "b");
    // Once the folder exists, Retry lists the path the pane is in, which shows back.txt.
    QTest::mouseClick(browser->findChild<QPushButton*>("retryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    EXPECT_EQ(rowNames(*browser), QStringList({ "back.txt" }));
}

TEST_F(FileBrowserViewIOSTest, AMissingFavouriteFolderOffersToRemoveTheFavourite)
{
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites(*settings);
    favorites.addFavorite(phone.udid, "Old", "/Documents/Old", SimulatedAppDevice::bundleId, "Journal");
    FileBrowserController::Inputs inputs;
    inputs.device = phone;
    inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
    browser = std::make_unique<FileBrowserView>(
        inputs, FileBrowserController::Environment { nullptr, nullptr, &favorites }, transfers, panels);
    browser->show();
    ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    // The favourite is opened (as a sidebar favourite asks the open browser to) and its folder is gone.
    AppNotifications::shared().postNavigateToPath(QStringLiteral("/Documents/Old"));

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (alert = browser->findChild<QMessageBox*>("staleFavoriteAlert")) != nullptr; }));
    EXPECT_EQ(alert->text(), L10n::text("browser.folderNotFoundDesc"));
    auto* remove = alert->findChild<QPushButton*>("removeFavoriteButton");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Removing the favourite empties the favourites list.
    EXPECT_TRUE(favorites.favorites().isEmpty());
}

TEST_F(FileBrowserViewIOSTest, ThePathBarNavigatesFiltersKeepsFavouritesAndReturnsToTheApps)
{
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites(*settings);
    FileBrowserController::Inputs inputs;
    inputs.device = phone;
    inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
    browser = std::make_unique<FileBrowserView>(
        inputs, FileBrowserController::Environment { nullptr, nullptr, &favorites }, transfers, panels);
    browser->resize(900, 700);
    browser->show();
    ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    BreadcrumbBar* bar = browser->breadcrumbBar();
    ASSERT_NE(bar, nullptr);
    QSignalSpy backToApps(browser.get(), &FileBrowserView::backToAppsRequested);

    browser->viewModel().navigateTo("/Documents", true);
    ASSERT_TRUE(waitForPath("/Documents"));
    // Return in the filter field opens the one entry the filter leaves.
    QTest::keyClicks(bar->filterField(), "Trip");
    QTest::keyClick(bar->filterField(), Qt::Key_Return);
    ASSERT_TRUE(waitForPath("/Documents/Trips"));
    ASSERT_EQ(bar->crumbViews().size(), 3);

    // The star saves the folder on screen as a favourite, together with the bundle id of its app.
    bar->findChild<QToolButton*>("breadcrumbFavoriteStar")->click();
    ASSERT_EQ(favorites.favorites().size(), 1);
    EXPECT_EQ(favorites.favorites()[0].path, "/Documents/Trips");
    EXPECT_EQ(favorites.favorites()[0].appBundleId, SimulatedAppDevice::bundleId);

    // The filter field is empty again after the filter opened a folder.
    EXPECT_EQ(bar->filterField()->text(), QString());
    QTest::mouseClick(bar->crumbViews().constFirst(), Qt::LeftButton);
    ASSERT_TRUE(waitForPath("/"));
    // Back returns to the previous history entry, /Documents/Trips, the folder shown before the
    // first crumb was clicked.
    bar->findChild<QToolButton*>("breadcrumbBackButton")->click();
    ASSERT_TRUE(waitForPath("/Documents/Trips"));

    // The apps button emits the same back-to-apps request as the toolbar action.
    bar->findChild<QToolButton*>("breadcrumbAppsButton")->click();
    EXPECT_EQ(backToApps.count(), 1);
}

} // namespace
