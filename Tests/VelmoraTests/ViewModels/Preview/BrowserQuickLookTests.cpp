// How a browser pane drives the preview panel, over the simulated iPhone with a panel that records what
// it is asked: toggling with its guard, following the selection, abandoned preparations, closing.

#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingPreviewPanel.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Preview/PreviewPanel.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

using RecordingPanel = RecordingPreviewPanel;

class BrowserQuickLookTest : public ::testing::Test {
protected:
    // Files are written before SetUp connects, so the first listing already holds all four
    // entries.
    BrowserQuickLookTest()
    {
        device.container->writeFile("/a.txt", "first");
        device.container->writeFile("/b.txt", "second");
        device.container->makeFolder("/Photos");
        device.container->writeFile("/z.txt", "last");
    }

    void SetUp() override
    {
        ASSERT_TRUE(privateRoot.isValid());
        // Connecting is asynchronous, so the returned future is polled until it finishes before
        // any test selects something.
        const QFuture<void> connecting = viewModel->connect(SimulatedAppDevice::udid,
            SimulatedAppDevice::bundleId, QStringLiteral("Journal"), std::nullopt, {});
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        // Folders first: Photos, a.txt, b.txt, z.txt.
        ASSERT_EQ(viewModel->filteredItems().size(), 4);
    }

    void TearDown() override
    {
        // The controller is reset before the view model it refers to, and queued events are then
        // processed while the device and panel members still exist.
        quickLook.reset();
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    // Runs in viewModel's member initialiser, which is valid because privateRoot is declared
    // earlier and members are built in declaration order.
    FileBrowserViewModel::Dependencies dependencies()
    {
        FileBrowserViewModel::Dependencies result;
        result.printLine = [](const QString&) {};
        result.privateRoot = privateRoot.filePath("private");
        return result;
    }
    void select(const QString& path) { viewModel->setSelectedItems({ path }); }
    // Waits until no preview is being prepared any more.
    bool settled() const
    {
        // Preparation completes asynchronously, so this polls; false means waitUntil gave up with
        // a preview still being prepared.
        return waitUntil([&] { return !quickLook->isPreparing(); });
    }
    void toggle()
    {
        // Stepping the clock before every call means consecutive toggles never fall inside the
        // guard.
        now += 1s; // well past the guard
        quickLook->performQuickLookForSelection();
    }

    // Declaration order matters: device and privateRoot must exist before viewModel is built, and
    // panel and now must exist before quickLook refers to them.
    SimulatedAppDevice device;
    QTemporaryDir privateRoot;
    std::chrono::steady_clock::time_point now { 1000s };
    RecordingPanel panel;
    std::unique_ptr<FileBrowserViewModel> viewModel = std::make_unique<FileBrowserViewModel>(dependencies());
    // The clock lambda reads now on every call, so a test moves time by changing the member.
    std::unique_ptr<BrowserQuickLook> quickLook
        = std::make_unique<BrowserQuickLook>(*viewModel, panel, [this] { return now; });
};

TEST_F(BrowserQuickLookTest, ToggleShowsTheSelectedFileAndThenHidesIt)
{
    select("/a.txt");
    toggle();
    // Preparation starts at once, and the previewed id is set before the copy finishes.
    EXPECT_TRUE(quickLook->isPreparing());
    EXPECT_EQ(quickLook->previewedItemID(), "/a.txt");
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown, QStringList({ "a.txt" }));
    EXPECT_TRUE(panel.open);

    // A toggle while the panel is open hides it and clears the previewed id.
    toggle();
    EXPECT_FALSE(panel.open);
    EXPECT_EQ(quickLook->previewedItemID(), std::nullopt);
}

TEST_F(BrowserQuickLookTest, SecondToggleWithinTheGuardIsIgnored)
{
    select("/a.txt");
    quickLook->performQuickLookForSelection();
    ASSERT_TRUE(settled());

    now += 250ms; // exactly the guard still counts
    // Still within the guard of the accepted toggle, so the call is ignored and the panel stays
    // open.
    quickLook->performQuickLookForSelection();
    EXPECT_TRUE(panel.open);

    now += 1ms;
    // Now 251 ms after the last accepted toggle, past the guard, so this call closes the panel;
    // the ignored call did not restart the guard.
    quickLook->performQuickLookForSelection();
    EXPECT_FALSE(panel.open);
}

TEST_F(BrowserQuickLookTest, ToggleWithoutASingleSelectedFileDoesNothingAndKeepsTheGuard)
{
    // An empty selection, a folder alone and two files each leave canToggle false; toggle() still
    // advances the clock, yet nothing starts and nothing closes.
    const QList<QSet<QString>> selections { {}, { "/Photos" }, { "/a.txt", "/b.txt" } };
    for (const QSet<QString>& selection : selections) {
        viewModel->setSelectedItems(selection);
        EXPECT_FALSE(quickLook->canToggle());
        toggle();
        EXPECT_FALSE(quickLook->isPreparing());
        EXPECT_EQ(panel.closings, 0);
    }
    // The ignored toggles did not restart the guard: a file selected at once still toggles.
    select("/a.txt");
    EXPECT_TRUE(quickLook->canToggle());
    // The clock is not stepped here, so if the ignored toggles had restarted the guard, this call
    // would fall inside it and start nothing.
    quickLook->performQuickLookForSelection();
    EXPECT_TRUE(quickLook->isPreparing());
}

TEST_F(BrowserQuickLookTest, OpenPanelFollowsTheSelectionAndClosesOnAFolder)
{
    select("/a.txt");
    toggle();
    ASSERT_TRUE(settled());

    // With the panel open, moving the selection starts a new preview without another toggle.
    viewModel->selectNextItem();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown, QStringList({ "a.txt", "b.txt" }));
    EXPECT_EQ(quickLook->previewedItemID(), "/b.txt");

    // A folder cannot be previewed, so selecting it closes the open panel at once.
    select("/Photos");
    EXPECT_FALSE(panel.open);
    EXPECT_EQ(quickLook->previewedItemID(), std::nullopt);
}

TEST_F(BrowserQuickLookTest, ClosedPanelIgnoresSelectionChanges)
{
    // No toggle came first, so the panel is closed and selection changes start nothing.
    select("/a.txt");
    select("/b.txt");
    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_TRUE(panel.shown.isEmpty());
}

TEST_F(BrowserQuickLookTest, PanelKeysCloseThroughTheBrowserAndMoveTheSelection)
{
    // attach installs the panel's close and navigation callbacks, and detach clears them; the test
    // checks both ends.
    quickLook->attach();
    ASSERT_TRUE(panel.onCloseRequested && panel.onNavigateSelection);
    select("/a.txt");
    toggle();
    ASSERT_TRUE(settled());

    // The panel's keys move the browser selection by one entry, which in turn starts a preview of
    // the newly selected file.
    panel.onNavigateSelection(1);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/b.txt" }));
    ASSERT_TRUE(settled());
    panel.onNavigateSelection(-1);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/a.txt" }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown, QStringList({ "a.txt", "b.txt", "a.txt" }));

    panel.onCloseRequested();
    EXPECT_FALSE(panel.open);

    quickLook->detach();
    EXPECT_FALSE(panel.onCloseRequested || panel.onNavigateSelection);
}

TEST_F(BrowserQuickLookTest, PreparationAbandonedByASecondToggleNeverOpensThePanel)
{
    // The next read from the device blocks until it is released, which holds the copy half-way so
    // that the second toggle lands during preparation.
    device.container->holdNextRead();
    select("/a.txt");
    toggle();
    ASSERT_TRUE(device.container->waitForHeldRead());

    // The second toggle abandons the preparation: isPreparing is false at once, even though the
    // read is still held.
    toggle();
    EXPECT_FALSE(quickLook->isPreparing());
    device.container->releaseRead();
    // The copy ends; its preview is dropped. A later preview shows that the first one was discarded.
    select("/b.txt");
    toggle();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown, QStringList({ "b.txt" }));
}

TEST_F(BrowserQuickLookTest, OnlyTheLastOfQuickSuccessivePreviewsIsShown)
{
    device.container->holdNextRead();
    const QList<FileItem> items = viewModel->filteredItems();
    quickLook->triggerQuickLook(items[1]); // a.txt, held
    ASSERT_TRUE(device.container->waitForHeldRead());
    // Issued while the first copy waits; whichever copy finishes first, only the latest request
    // reaches the panel.
    quickLook->triggerQuickLook(items[3]); // z.txt
    device.container->releaseRead();

    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown, QStringList({ "z.txt" }));
    EXPECT_EQ(quickLook->previewedItemID(), "/z.txt");
}

TEST_F(BrowserQuickLookTest, FolderEntryIsNeverPreviewed)
{
    // first() is Photos because folders sort first, so nothing is prepared.
    quickLook->triggerQuickLook(viewModel->filteredItems().first());

    EXPECT_FALSE(quickLook->isPreparing());
    EXPECT_EQ(quickLook->previewedItemID(), std::nullopt);
}

TEST_F(BrowserQuickLookTest, OpeningAnotherFolderClosesThePanel)
{
    select("/a.txt");
    toggle();
    ASSERT_TRUE(settled());

    // Opening another folder closes the panel once the listing finishes.
    const QFuture<void> opening = viewModel->navigateTo("/Photos", true);
    ASSERT_TRUE(waitUntil([&] { return opening.isFinished(); }));
    EXPECT_FALSE(panel.open);
}

TEST_F(BrowserQuickLookTest, CopyThatCannotBeMadeLeavesThePanelAsItWas)
{
    // Built by hand and absent from the device, so making the copy fails.
    FileItem gone;
    gone.name = "gone.txt";
    gone.path = "/gone.txt";
    quickLook->triggerQuickLook(gone);
    ASSERT_TRUE(settled());

    EXPECT_TRUE(panel.shown.isEmpty());
    EXPECT_FALSE(panel.open);
    // The previewed id stays at the requested item even though nothing was shown.
    EXPECT_EQ(quickLook->previewedItemID(), "/gone.txt");
}

} // namespace
