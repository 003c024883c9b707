// The sync menu, its settings sheet, the browser's sync banner and the deletion alert, offscreen, with
// real sync runs over the simulated iPhone: adding a pair for the folder on screen, Sync Now and Sync
// All with their progress, the deletion questions answered yes and no, the sheet's edits, a pane that
// goes while the folder panel is open, and windows minimised and restored around a run.

#include "SyncMenuViewTestSupport.h"

using namespace SyncMenuViewTesting;

namespace {

TEST_F(SyncMenuViewTest, AddSyncPairsTheFolderOnScreenOnceAndOpensItsSettings)
{
    // A device file in the folder about to be browsed, so the pane opens on a folder that has
    // content.
    m_side.write("Trips/rome.jpg", "r", past());
    openBrowser("/Documents/Trips");
    SyncMenuPopover& popover = openPopover();
    EXPECT_EQ(in<PlainLabel>(popover, "syncMenuEmptyTitle")->fullText(), "No Sync Folders for Anna's iPhone");
    // With no pairs, Sync All is hidden.
    EXPECT_FALSE(in<QPushButton>(popover, "syncAllButton")->isVisible());

    // Cancelling the panel adds nothing and leaves the popup open, though the panel closed it.
    m_panels.whileAsking = [this] {
        // Hiding the popover here stands in for a modal panel closing it; the menu must show the
        // same popover again after the panel returns.
        ASSERT_NE(m_menu->popover(), nullptr);
        m_menu->popover()->hide();
    };
    QTest::mouseClick(in<QPushButton>(popover, "addSyncButton"), Qt::LeftButton);
    // Cleared so the next click's question leaves the popover alone.
    m_panels.whileAsking = nullptr;
    EXPECT_TRUE(m_manager.syncPairs().isEmpty());
    ASSERT_NE(m_menu->popover(), nullptr) << "shown again";
    EXPECT_EQ(m_menu->popover(), &popover);
    EXPECT_TRUE(popover.isVisible());
    // Exactly one question was asked, and its message names the app and the remote folder on
    // screen.
    ASSERT_EQ(m_panels.messages.size(), 1);
    EXPECT_EQ(m_panels.prompts[0], "Select Computer Sync Folder");
    EXPECT_EQ(m_panels.messages[0],
        QStringLiteral("Choose a local Computer folder to sync with Notes \u2014 /Documents/Trips"));

    // Two equal answers: the first click consumes one to create the pair, and the later click on
    // the same folder consumes the other.
    m_panels.syncFolders = { m_local.filePath("Trips"), m_local.filePath("Trips") };
    QTest::mouseClick(in<QPushButton>(popover, "addSyncButton"), Qt::LeftButton);
    ASSERT_EQ(m_manager.syncPairs().size(), 1);
    const SyncPair made = m_manager.syncPairs()[0];
    EXPECT_EQ(made.remoteFolderPath, "/Documents/Trips");
    EXPECT_EQ(made.localFolderPath, m_local.filePath("Trips"));
    EXPECT_EQ(made.appBundleID, SimulatedAppDevice::bundleId);
    EXPECT_EQ(made.deviceName, "Anna's iPhone");
    // A pair added through the menu gets these defaults: both directions, delete sync on, moving
    // files off.
    EXPECT_EQ(made.syncMode, SyncMode::biDirectional);
    EXPECT_TRUE(made.deleteSyncEnabled);
    EXPECT_FALSE(made.moveFilesEnabled);
    // Once a pair is added, the popover closes and the new pair's settings sheet opens in its
    // place.
    EXPECT_EQ(m_menu->popover(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() != nullptr; }));
    EXPECT_EQ(m_menu->settingsSheet()->editor().pair().id, made.id);
    // Rejecting the sheet only closes it; the pair stays, as the next checks show.
    m_menu->settingsSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() == nullptr; }));

    // The same folder again: the same pair's settings, nothing added.
    QTest::mouseClick(in<QPushButton>(openPopover(), "addSyncButton"), Qt::LeftButton);
    // Choosing a folder already paired with this remote path opens that pair's settings instead of
    // adding a duplicate.
    EXPECT_EQ(m_manager.syncPairs().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() != nullptr; }));
    EXPECT_EQ(m_menu->settingsSheet()->editor().pair().id, made.id);
    // The stored list, read back from fresh settings, holds exactly the one pair the menu made.
    EXPECT_EQ(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray()),
        QList<SyncPair> { made });
}

// The popup is exactly as tall as what it shows, at each opening: no band above the header or below the
// cards, and the empty state's hint shows all its lines.
TEST_F(SyncMenuViewTest, ThePopupKeepsItsHeightAndShowsAllOfItsText)
{
    openBrowser("/Documents");
    // The header's top must equal the frame width and the body's bottom row of pixels must sit
    // just inside the bottom frame.
    const auto checkFit = [](SyncMenuPopover& popover) {
        QWidget* header = popover.findChild<QPushButton*>("addSyncButton")->parentWidget();
        EXPECT_EQ(header->y(), popover.frameWidth()) << "nothing above the header";
        QWidget* body = popover.findChild<QWidget*>("syncMenuEmpty");
        if (!body)
            body = popover.findChild<QWidget*>("syncMenuList");
        ASSERT_TRUE(body);
        // QRect::bottom() is y plus height minus one, hence the extra minus one when comparing
        // with the popover's inner edge.
        EXPECT_EQ(body->geometry().bottom(), popover.height() - popover.frameWidth() - 1) << "nothing below";
    };

    SyncMenuPopover& empty = openPopover();
    checkFit(empty);
    auto* hint = in<PlainLabel>(empty, "syncMenuEmptyHint");
    // heightForWidth gives the height the wrapped hint needs at its current width; a smaller
    // height would cut off its later lines.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint's second line shows";
    const int emptyHeight = empty.height();
    // Toggling with the popover open closes it and leaves no popover behind.
    m_menu->togglePopover();
    EXPECT_EQ(m_menu->popover(), nullptr);
    EXPECT_EQ(openPopover().height(), emptyHeight);
    m_menu->togglePopover();

    addPair("/Documents", "Documents");
    addPair("/Documents/Trips", "Trips");
    SyncMenuPopover& listed = openPopover();
    checkFit(listed);
    const int listedHeight = listed.height();
    // Top-left of the last card in popover coordinates; each later opening must put it at the same
    // point and keep the same height.
    const QPoint syncNow = listed.rows().constLast()->mapTo(&listed, QPoint(0, 0));
    for (int opening = 0; opening < 3; ++opening) {
        m_menu->togglePopover();
        SyncMenuPopover& again = openPopover();
        EXPECT_EQ(again.height(), listedHeight);
        EXPECT_EQ(again.rows().constLast()->mapTo(&again, QPoint(0, 0)), syncNow) << "the cards stay put";
        checkFit(again);
    }
}

TEST_F(SyncMenuViewTest, APaneThatGoesWhileTheFolderPanelIsOpenAddsNothing)
{
    openBrowser("/Documents");
    m_panels.syncFolders = { m_local.filePath("Trips") };
    // The phone is unplugged while the user picks a folder: the pane, and the menu in its toolbar, go
    // inside the panel's own event loop.
    m_panels.whileOpen = [this] {
        m_browser.reset();
        m_menu = nullptr;
    };
    // QPointer becomes null when the menu is destroyed, so the test can see the menu went during
    // addSync.
    QPointer<SyncMenuView> menu = m_menu;
    // Called directly rather than through the popover; the whileOpen hook destroys the pane while
    // the panel is still asking.
    menu->addSync();

    // The panel was asked once and its answer was ignored, because the pane that asked no longer
    // exists.
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(m_panels.prompts.size(), 1);
    EXPECT_TRUE(m_manager.syncPairs().isEmpty());
    // Events still queued from the destroyed pane are delivered, and still no pair appears.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_manager.syncPairs().isEmpty());
}

TEST_F(SyncMenuViewTest, AWindowMinimisedAroundAFinishedRunShowsItsFilesWhenRestored)
{
    const SyncPair pair = addPair("/Documents", "Pair");
    FileBrowserView& browser = openBrowser();
    ASSERT_FALSE(BrowserViewTesting::rowNames(browser).contains("new.txt"));

    // Minimising must not unregister the pane; the manager still reports the device and the remote
    // path on screen.
    browser.setWindowState(browser.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(browser.isMinimized());
    // The pane is still in its window: the menu still reads its folder.
    ASSERT_TRUE(m_manager.activeDevice().has_value());
    EXPECT_EQ(m_manager.activeDevice()->udid, m_side.device().udid);
    EXPECT_EQ(m_manager.activeRemotePath(), "/Documents");

    // This file exists only on the computer side, so the run has to put it on the device before
    // the pane can list it.
    writeLocal("Pair/new.txt", "new");
    // The spy is created before the run starts so the completion signal cannot be missed.
    QSignalSpy completed(&AppNotifications::shared(), &AppNotifications::velmoraSyncDidComplete);
    m_menu->model().syncNow(pair);
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1; }));
    // The run's end started a new listing of the folder on screen, even while minimised.
    ASSERT_TRUE(waitUntil([&] { return !browser.viewModel().isLoading(); }));

    browser.setWindowState(browser.windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(browser.isMinimized());
    EXPECT_TRUE(BrowserViewTesting::rowNames(browser).contains("new.txt"));
    ASSERT_TRUE(m_manager.activeDevice().has_value());
    EXPECT_EQ(m_manager.activeRemotePath(), "/Documents");
    // The run may still be winding down after its completion signal.
    waitUntilNoRun();
}

TEST_F(SyncMenuViewTest, AMinimisedAppListKeepsItsDeviceBrowsed)
{
    AppListViewModel::Dependencies dependencies;
    dependencies.syncManager = &m_manager;
    // The list loads only the Notes entry, without touching a real device.
    dependencies.loadApps = [](const QString&) { return QList<AppInfo> { notes() }; };
    AppListView list(m_side.device(), std::move(dependencies));
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Showing the list makes its device the one the manager treats as browsed.
    ASSERT_TRUE(m_manager.activeDevice().has_value());

    list.setWindowState(list.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(list.isMinimized());
    ASSERT_TRUE(m_manager.activeDevice().has_value());
    EXPECT_EQ(m_manager.activeDevice()->udid, m_side.device().udid);

    // Restoring the window keeps the device browsed, just as minimising it did.
    list.setWindowState(list.windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(m_manager.activeDevice().has_value());

    // Closing the list is its going: the device is no longer browsed.
    list.close();
    EXPECT_FALSE(m_manager.activeDevice().has_value());
}

TEST_F(SyncMenuViewTest, SyncNowShowsTheRunsProgressInTheRowTheButtonAndTheBanner)
{
    // 3000 plus 5000 bytes, so the run's total should come to 8000.
    writeLocal("Pair/a.txt", pattern(3000));
    writeLocal("Pair/b.txt", pattern(5000, 'b'));
    const SyncPair pair = addPair("/Documents", "Pair");
    FileBrowserView& browser = openBrowser();
    auto* area = in<SyncBannerArea>(browser, "syncBannerArea");
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(m_menu->toolTip(), "Sync Folders");

    // Set before the click so the run stops at its first upload, with its progress showing.
    m_holdUploads = true;
    SyncPairRow* row = openPopover().rowOf(pair.id);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(in<QToolButton>(*row, "syncNowButton"), Qt::LeftButton);
    // A run has reached the gate and is now held there.
    ASSERT_TRUE(m_uploads.waitForArrival());
    // 8000 is the sum of the two files, 3000 plus 5000, counted before any upload finishes.
    ASSERT_TRUE(waitUntil([&] { return current(pair.id).progress.totalBytes == 8000; }));

    // The banner of the browser's pair: the bar and its figures.
    ASSERT_TRUE(area->isVisible());
    SyncProgressBannerView* banner = area->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(in<QProgressBar>(*banner, "syncBannerBar")->isVisible());
    EXPECT_EQ(in<PlainLabel>(*banner, "syncBannerBytes")->fullText(),
        current(pair.id).progress.bytesDescription() + " (" + current(pair.id).progress.progressPercentDescription() + ")");
    EXPECT_TRUE(in<PlainLabel>(*banner, "syncBannerFiles")->isVisible());
    // Two files in the run, so the count reads out of 2.
    EXPECT_TRUE(in<PlainLabel>(*banner, "syncBannerFiles")->fullText().endsWith("/2 files)"));
    EXPECT_FALSE(in<PlainLabel>(*banner, "syncBannerStatus")->isVisible());

    // The row and the button.
    EXPECT_FALSE(in<QToolButton>(*row, "syncNowButton")->isEnabled());
    EXPECT_FALSE(in<QToolButton>(*row, "syncSettingsButton")->isEnabled());
    EXPECT_TRUE(in<QProgressBar>(*row, "syncPairBar")->isVisible());
    EXPECT_TRUE(in<PlainLabel>(*row, "syncPairFiles")->fullText().endsWith("/2 files"));
    // While a run is going, the menu's badge shows the spinner and its tooltip shows the
    // percentage.
    EXPECT_EQ(m_menu->model().badge(), SyncMenuModel::Badge::spinner);
    EXPECT_TRUE(m_menu->toolTip().startsWith("Syncing: "));
    EXPECT_TRUE(m_menu->toolTip().endsWith("%)"));
    // Sync All stays disabled while this pair runs.
    EXPECT_FALSE(in<QPushButton>(*m_menu->popover(), "syncAllButton")->isEnabled());

    // Releases the held upload and every later one, so the run can finish.
    m_uploads.open();
    waitUntilNoRun();
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(current(pair.id).status, SyncStatus::completed());
    EXPECT_EQ(in<PlainLabel>(*row, "syncPairStatus")->fullText(), "Up to date");
    EXPECT_TRUE(in<QToolButton>(*row, "syncNowButton")->isEnabled());
    EXPECT_FALSE(in<QWidget>(*row, "syncPairProgress")->isVisible());
    // Both computer files reached the device.
    EXPECT_EQ(m_side.visibleFiles(), (QStringList { "a.txt", "b.txt" }));
}

TEST_F(SyncMenuViewTest, TheBannerShowsTheRunsMessageUntilTheRunHasCountedItsBytes)
{
    const SyncPair pair = addPair("/Documents", "Pair");
    FileBrowserView& browser = openBrowser();
    // Only the status changes, with no run started: the banner follows the pair's status alone.
    m_manager.changePair(pair.id, [](SyncPair& live) { live.status = SyncStatus::syncing("Scanning files\u2026"); });
    auto* area = in<SyncBannerArea>(browser, "syncBannerArea");
    ASSERT_TRUE(area->isVisible());
    SyncProgressBannerView* banner = area->banner();
    // No bytes have been counted yet, so a spinner and the status message show in place of the
    // bar.
    EXPECT_FALSE(in<QProgressBar>(*banner, "syncBannerBar")->isVisible());
    EXPECT_TRUE(in<QWidget>(*banner, "syncBannerSpinner")->isVisible());
    EXPECT_EQ(in<PlainLabel>(*banner, "syncBannerStatus")->fullText(), QStringLiteral("Scanning files\u2026"));
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Syncing: Scanning files\u2026"));
    // An idle status hides the banner area again.
    m_manager.changePair(pair.id, [](SyncPair& live) { live.status = SyncStatus::idle(); });
    EXPECT_FALSE(area->isVisible());
}

TEST_F(SyncMenuViewTest, SyncAllRunsEveryPairAndWaitsWhileOneRuns)
{
    // Each pair's folder has one device-only file, which its run copies to the computer.
    m_side.write("A/a.txt", "a", past());
    m_side.write("B/b.txt", "b", past());
    const SyncPair first = addPair("/Documents/A", "A");
    const SyncPair second = addPair("/Documents/B", "B");
    openBrowser();
    SyncMenuPopover& popover = openPopover();
    auto* syncAll = in<QPushButton>(popover, "syncAllButton");
    ASSERT_TRUE(syncAll->isVisible());
    QTest::mouseClick(syncAll, Qt::LeftButton);
    // Disabled as soon as it is clicked, before any run has finished.
    EXPECT_FALSE(syncAll->isEnabled());
    waitUntilNoRun();
    // No pair running is not enough on its own here, so the test also waits for the second pair to
    // report completed.
    ASSERT_TRUE(waitUntil([&] { return current(second.id).status == SyncStatus::completed(); }));
    EXPECT_EQ(current(first.id).status, SyncStatus::completed());
    EXPECT_TRUE(syncAll->isEnabled());
    EXPECT_EQ(readFile(m_local.filePath("A/a.txt")), "a");
    EXPECT_EQ(readFile(m_local.filePath("B/b.txt")), "b");
}

// name labels the test instance, files is how many device files the run proposes to delete, and
// deleteFiles picks Delete or Skip.
struct QuestionCase {
    const char* name;
    int files;
    bool deleteFiles;
};

class SyncDeletionAlertTest : public SyncMenuViewTest, public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(SyncDeletionAlertTest, TheRunWaitsForTheAnswerAndFollowsIt)
{
    const QuestionCase& test = GetParam();
    QStringList names;
    // Device files f1.txt to fN.txt, each holding its own name.
    for (int index = 1; index <= test.files; ++index) {
        names.append(QStringLiteral("f%1.txt").arg(index));
        m_side.write(names.last(), names.last().toUtf8(), past());
    }
    // A computer folder emptied whole proposes no deletions: one file stays.
    m_side.write("keep.txt", "keep", past());
    const SyncPair pair = addPair("/Documents", "Pair");
    FileBrowserView& browser = openBrowser();
    // The presenter shows questions from the same queue the menu uses, over the browser pane.
    DeletionAlertPresenter presenter(m_questions, [&] { return &browser; });
    m_menu->model().syncNow(pair);
    // The first run copies every device file to the computer, so the second run's local deletions
    // show up as proposed device deletions.
    waitUntilNoRun();
    ASSERT_EQ(visibleFilesBelow(m_local.filePath("Pair")), names + QStringList { "keep.txt" });

    for (const QString& name : names)
        ASSERT_TRUE(QFile::remove(m_local.filePath("Pair/" + name)));
    QTest::mouseClick(in<QToolButton>(*openPopover().rowOf(pair.id), "syncNowButton"), Qt::LeftButton);
    // The second run has asked; its question is now shown as an alert.
    ASSERT_TRUE(waitUntil([&] { return presenter.alert() != nullptr; }));
    SyncDeletionAlert* alert = presenter.alert();
    EXPECT_EQ(alert->text(), "Confirm File Deletions");
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("The following %1 item(s)").arg(test.files)));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("\u2022 f1.txt (on iPhone)")));
    // The alert lists three names at most: with five files it lists three and adds that 2 more
    // remain (5 minus 3); with three files there is no tail.
    EXPECT_EQ(alert->informativeText().contains(QStringLiteral("\u2026and 2 more item(s).")), test.files == 5);
    EXPECT_EQ(alert->informativeText().count(QStringLiteral("\u2022")), 3);
    // The detailed text carries one line per proposed deletion.
    EXPECT_EQ(alert->detailedText().split('\n').size(), test.files);
    // The run stays open until the alert is answered.
    EXPECT_TRUE(m_manager.isRunning(pair.id)); // waiting for the answer
    // Meanwhile the banner says so, not how the last run ended (its figures are still the pair's).
    ASSERT_TRUE(waitUntil([&] { return current(pair.id).status.isAwaitingDeletionConfirmation(); }));
    // The previous run's byte figures are kept, yet the banner shows no bar or file count while
    // the question is pending.
    ASSERT_GT(current(pair.id).progress.totalBytes, 0);
    SyncProgressBannerView* banner = in<SyncBannerArea>(browser, "syncBannerArea")->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(in<QProgressBar>(*banner, "syncBannerBar")->isVisible());
    EXPECT_FALSE(in<PlainLabel>(*banner, "syncBannerFiles")->isVisible());
    EXPECT_TRUE(in<QWidget>(*banner, "syncBannerSpinner")->isVisible());
    EXPECT_EQ(in<PlainLabel>(*banner, "syncBannerStatus")->fullText(),
        QStringLiteral("Awaiting deletion confirmation\u2026"));
    EXPECT_EQ(m_menu->toolTip(), QStringLiteral("Syncing: Awaiting deletion confirmation\u2026"));

    // Delete removes the files from the device; Skip keeps them.
    QTest::mouseClick(test.deleteFiles ? alert->deleteButton() : alert->skipButton(), Qt::LeftButton);
    waitUntilNoRun();
    EXPECT_EQ(presenter.alert(), nullptr);
    EXPECT_EQ(m_questions.size(), 0);
    // keep.txt stays on the device either way.
    EXPECT_EQ(m_side.visibleFiles(), (test.deleteFiles ? QStringList() : names) + QStringList { "keep.txt" });
}

// The fourth argument names each instance by its case name.
INSTANTIATE_TEST_SUITE_P(Answers, SyncDeletionAlertTest,
    ::testing::Values(QuestionCase { "ThreeYes", 3, true }, QuestionCase { "ThreeNo", 3, false },
        QuestionCase { "FiveYes", 5, true }, QuestionCase { "FiveNo", 5, false }),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

TEST_F(SyncMenuViewTest, TwoRunsAskInTurnAndAClosedMenuLeavesTheQuestionAsked)
{
    // Each folder also keeps a file, so neither computer folder is emptied whole when one file is
    // removed.
    for (const char* name : { "A/a.txt", "A/keep.txt", "B/b.txt", "B/keep.txt" })
        m_side.write(name, name, past());
    const SyncPair first = addPair("/Documents/A", "A");
    const SyncPair second = addPair("/Documents/B", "B");
    FileBrowserView& browser = openBrowser();
    DeletionAlertPresenter presenter(m_questions, [&] { return &browser; });
    // The first pass copies all four files to the computer.
    m_menu->model().syncAll();
    waitUntilNoRun();
    ASSERT_TRUE(waitUntil([&] { return current(second.id).status == SyncStatus::completed(); }));
    ASSERT_TRUE(QFile::remove(m_local.filePath("A/a.txt")));
    ASSERT_TRUE(QFile::remove(m_local.filePath("B/b.txt")));

    // Both runs start and each queues one deletion question.
    m_menu->model().syncNow(first);
    m_menu->model().syncNow(second);
    ASSERT_TRUE(waitUntil([&] { return m_questions.size() == 2; }));
    delete m_menu; // the runs and their questions outlive the menu that started them
    m_menu = nullptr;
    // With the menu gone, the presenter still shows the first queued question.
    ASSERT_TRUE(waitUntil([&] { return presenter.alert() != nullptr; }));
    const QString firstAsked = presenter.alert()->informativeText();
    QTest::mouseClick(presenter.alert()->deleteButton(), Qt::LeftButton);
    // After the first answer, the next alert is the other run's question, with different text.
    ASSERT_TRUE(waitUntil([&] { return presenter.alert() != nullptr; }));
    EXPECT_NE(presenter.alert()->informativeText(), firstAsked);
    QTest::mouseClick(presenter.alert()->skipButton(), Qt::LeftButton);
    waitUntilNoRun();
    // One of the two files was deleted on the device, the other kept.
    EXPECT_EQ(m_side.visibleFiles().size(), 3);
}

// Dropping a question without an answer keeps the device file, the same result as Skip.
TEST_F(SyncMenuViewTest, ARunWhoseQuestionIsDroppedKeepsItsFiles)
{
    m_side.write("a.txt", "a", past());
    m_side.write("keep.txt", "keep", past());
    const SyncPair pair = addPair("/Documents", "Pair");
    openBrowser();
    m_menu->model().syncNow(pair);
    waitUntilNoRun();
    ASSERT_TRUE(QFile::remove(m_local.filePath("Pair/a.txt")));
    {
        // A model and queue of their own, both destroyed at the end of this block with the
        // question still unanswered.
        DeletionConfirmationQueue questions;
        SyncMenuModel model(m_manager, [this] { return QList<DeviceInfo> { m_side.device() }; }, questions);
        model.syncNow(pair);
        ASSERT_TRUE(waitUntil([&] { return questions.size() == 1; }));
    }
    waitUntilNoRun();
    // a.txt is still on the device after the run ends.
    EXPECT_EQ(m_side.visibleFiles(), (QStringList { "a.txt", "keep.txt" }));
}

TEST_F(SyncMenuViewTest, TheSheetSavesItsEditsDropsThemOnCloseAndRemovesThePair)
{
    const SyncPair pair = addPair("/Documents", "Pair");
    openBrowser();
    // Each opening goes through the gear button on the pair's row in the popover.
    auto openSheet = [&]() -> SyncSettingsSheet& {
        QTest::mouseClick(in<QToolButton>(*openPopover().rowOf(pair.id), "syncSettingsButton"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return m_menu->settingsSheet() != nullptr; }));
        return *m_menu->settingsSheet();
    };

    SyncSettingsSheet* sheet = &openSheet();
    EXPECT_EQ(in<QLabel>(*sheet, "syncSettingsApp")->text(), "Notes");
    EXPECT_EQ(in<QCheckBox>(*sheet, "syncSettingsOption")->text(), "Delete sync");
    // The folder answer changes the sheet only; nothing is saved until Save is pressed.
    m_panels.syncFolders = { m_local.filePath("Other") };
    QTest::mouseClick(in<QPushButton>(*sheet, "syncSettingsChangeButton"), Qt::LeftButton);
    EXPECT_EQ(in<PlainLabel>(*sheet, "syncSettingsFolder")->fullText(), m_local.filePath("Other"));
    EXPECT_EQ(m_panels.prompts.last(), "Select Sync Folder");
    // Closing drops the edit, so the stored pair is still the one addPair returned.
    QTest::mouseClick(in<QToolButton>(*sheet, "syncSettingsCloseButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() == nullptr; }));
    EXPECT_EQ(current(pair.id), pair);

    sheet = &openSheet();
    m_panels.syncFolders = { m_local.filePath("Other") };
    QTest::mouseClick(in<QPushButton>(*sheet, "syncSettingsChangeButton"), Qt::LeftButton);
    auto* mode = in<QComboBox>(*sheet, "syncSettingsMode");
    EXPECT_EQ(mode->itemText(1), "To iPhone");
    // setCurrentIndex does not emit activated, so the test emits it itself to run the sheet's
    // handler as a user pick would.
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    auto* option = in<QCheckBox>(*sheet, "syncSettingsOption");
    // In the device-to-computer mode the option becomes move files, in place of delete sync.
    EXPECT_EQ(option->text(), "Move files instead of copy");
    EXPECT_EQ(in<QLabel>(*sheet, "syncSettingsModeDescription")->text(), "One-way sync from device to Computer");
    // Turns on moving files for this mode.
    option->click();
    QTest::mouseClick(in<QPushButton>(*sheet, "syncSettingsSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() == nullptr; }));
    // Only the folder, the mode and moving files change; every other field keeps addPair's value.
    SyncPair expected = pair;
    expected.localFolderPath = m_local.filePath("Other");
    expected.syncMode = SyncMode::toMac;
    expected.moveFilesEnabled = true;
    EXPECT_EQ(current(pair.id), expected);
    // Save also stores the edited pair in the settings.
    EXPECT_EQ(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray()),
        QList<SyncPair> { expected });

    sheet = &openSheet();
    // Remove deletes the pair from the manager and from the settings at once, and the popover then
    // shows the empty state.
    QTest::mouseClick(in<QPushButton>(*sheet, "syncSettingsRemoveButton"), Qt::LeftButton);
    EXPECT_TRUE(m_manager.syncPairs().isEmpty());
    EXPECT_TRUE(SyncPair::decodeList(m_settings.open()->value("Velmora_SyncPairs").toByteArray()).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return m_menu->settingsSheet() == nullptr; }));
    EXPECT_NE(in<QWidget>(openPopover(), "syncMenuEmpty"), nullptr);
}

} // namespace
