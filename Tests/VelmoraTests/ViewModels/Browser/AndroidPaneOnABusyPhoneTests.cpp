// The browser pane of an Android phone over MTP, without a window, showing a folder of 300 photos while
// the application's uses of the phone meet: twenty photos dropped on it start their rows while a preview
// copy holds the phone, and the pane lists its folder again (after each row, and when asked) while
// uploads hold it. Each use waits for its turn: every photo arrives, no row fails, the pane never shows
// its error page, and nothing else is stopped. While a use holds the phone, what the user no longer
// wants ends its wait at once and never reaches the phone (photos the preview moved past, folders left,
// a closed pane, a cancelled row, a sync pair removed), and what the user still wants goes on. Over the
// simulated phone, which refuses a second session, and over the USB seam, where the kernel refuses a
// second claim of the phone's interface.

#include "AndroidPaneOverMTPPeersFixture.h"
#include "FileBrowserTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingPreviewPanel.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Sync/AndroidSyncBackend.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Browser/FileBrowserDropDelegate.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::shownItem;

namespace {

using ContentState = FileBrowserController::ContentState;

constexpr int photosOnThePhone = 300;
constexpr int droppedPhotos = 20;

class AndroidPaneOnABusyPhoneTest : public AndroidPaneOverMTPPeersFixture,
                                    public ::testing::WithParamInterface<MTPPeer> {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        for (int index = 0; index < photosOnThePhone; ++index) {
            const std::string name
                = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')).toStdString();
            phone.addFile(storage, dcim, name, toBytes(QByteArray::fromStdString(name)));
        }
        makeService(GetParam());
        transfers = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        pane = paneOn(*transfers);
        QObject::connect(pane.get(), &FileBrowserController::contentStateChanged, pane.get(),
            [this] { states.append(pane->contentState()); });
        ASSERT_TRUE(settle(pane->initializeConnection()));
        pane->handleAppear();
        ASSERT_EQ(pane->viewModel().filteredItems().size(), photosOnThePhone);
    }

    void TearDown() override
    {
        phone.releaseHold();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        EXPECT_TRUE(waitUntil([&] { return !pane->viewModel().isLoading(); }));
        pane.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        otherWindow.reset();
        transfers.reset();
        files.reset();
        expectThePhoneLetGo();
        TransferFixture::TearDown();
    }

    // Holds the next command of the operation at the phone, before it acts on it.
    void holdNext(MTPOperationCode operation)
    {
        phone.holdCommand(
            [code = rawValue(operation)](const Command& command) { return command.code == code; },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
    }

    // The phone has been asked for by another use while it is held: that use waits for its turn, or
    // the phone (or, on USB, the kernel) refused it. Also true once done() holds, so that a use that
    // ended otherwise fails the test's checks rather than its patience.
    template <typename Done> bool waitUntilAnotherUseArrives(Done done)
    {
        return waitUntil([&] {
            return files->sessionTurns().waitingCount(mtp.udid) > 0 || !phone.refusedCommands().empty()
                || (usb && usb->busyClaims() > 0) || done();
        });
    }

    std::unique_ptr<QMimeData> dropOf(const QStringList& paths) const
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        auto mimeData = std::make_unique<QMimeData>();
        mimeData->setUrls(urls);
        return mimeData;
    }

    bool allRowsEnded() const { return !transfers->hasWaitingOrRunningJobs(); }

    // Another window's transfer queue uploads a video into the storage's top folder, which the phone
    // holds at its bytes (the upload holds the phone) until the test lets it go.
    void holdPhoneWithAnotherWindowsUpload()
    {
        otherWindow
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        holdNext(MTPOperationCode::sendObject);
        otherWindow->enqueueUpload(localFile("video.mp4", "a long video"), "/sdcard", nullptr, true, mtp);
        ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    }
    // Lets the upload go and waits until it has ended.
    void endOtherWindowsUpload()
    {
        phone.releaseHold();
        ASSERT_TRUE(
            waitUntil([&] { return !otherWindow->isBusy() && !otherWindow->hasWaitingOrRunningJobs(); }));
        ASSERT_EQ(otherWindow->jobs().size(), 1);
        EXPECT_EQ(otherWindow->jobs()[0].status, TransferJob::TransferStatus::completed);
    }

    // The phone's commands of the operation from the index first of commands() on.
    std::size_t commandsSince(std::size_t first, MTPOperationCode operation) const
    {
        const std::vector<SimulatedMTPResponder::Command> received = phone.commands();
        return std::size_t(std::count_if(received.begin() + std::ptrdiff_t(std::min(first, received.size())),
            received.end(), [&](const Command& command) { return command.code == rawValue(operation); }));
    }
    std::size_t waitingUses() const { return files->sessionTurns().waitingCount(mtp.udid); }

    QStringList jobStates() const
    {
        QStringList rows;
        for (const TransferJob& job : transfers->jobs())
            rows.append(QFileInfo(job.sourcePath).fileName() + "=" + rawValue(job.status)
                + (job.error ? " (" + *job.error + ")" : QString()));
        return rows;
    }

    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<TransferViewModel> otherWindow;
    std::unique_ptr<FileBrowserController> pane;
    QList<ContentState> states;
};

TEST_P(AndroidPaneOnABusyPhoneTest, ADropOnALargeFolderLosesNothingWhileThePhoneTakesTurns)
{
    QStringList photos;
    QStringList expected;
    for (int index = 0; index < droppedPhotos; ++index) {
        const QString name = QStringLiteral("NEW_%1.jpg").arg(index, 2, 10, QLatin1Char('0'));
        photos.append(localFile(name, "photo " + name.toUtf8()));
        expected.append(name + "=Completed");
    }

    // A preview copy holds the phone while the dropped photos' rows start: the first one waits.
    holdNext(MTPOperationCode::getObject);
    QFuture<std::optional<QString>> preview
        = pane->viewModel().cacheFileForPreview(shownItem(pane->viewModel(), "IMG_0007.jpg"));
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    const FileBrowserDropDelegate target(
        &pane->viewModel(), transfers.get(), privateRoot.filePath("private"));
    ASSERT_TRUE(target.performDrop(*dropOf(photos)));
    ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return !transfers->isBusy(); }));

    // Then three uploads, one after another, hold the phone at their data while the pane lists its folder
    // again; each next hold is armed before the one before lets go, so no row passes unheld meanwhile.
    holdNext(MTPOperationCode::sendObject);
    phone.releaseHold();
    int rounds = 0;
    for (; rounds < 3; ++rounds) {
        ASSERT_TRUE(waitUntil([&] { return phone.isHolding() || !transfers->isBusy(); }));
        if (!phone.isHolding())
            break;
        const QFuture<void> listing = pane->refreshCurrentFolder();
        ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return listing.isFinished(); }));
        if (rounds < 2)
            holdNext(MTPOperationCode::sendObject);
        phone.releaseHold();
    }
    EXPECT_EQ(rounds, 3);

    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && allRowsEnded(); }));
    ASSERT_TRUE(waitUntil([&] { return preview.isFinished(); }));
    ASSERT_TRUE(settle(pane->refreshCurrentFolder()));

    EXPECT_EQ(jobStates(), expected);
    EXPECT_EQ(pane->viewModel().filteredItems().size(), photosOnThePhone + droppedPhotos);
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_FALSE(states.contains(ContentState::error)) << "the pane showed its error page";
    EXPECT_FALSE(states.contains(ContentState::dataInaccessible)) << "the pane asked to free the phone";
    for (const QString& photo : photos) {
        const QString name = QFileInfo(photo).fileName();
        EXPECT_EQ(phoneContent("DCIM/" + name.toStdString()), "photo " + name.toUtf8());
    }
    EXPECT_EQ(phone.children(storage, dcim).size(), std::size_t(photosOnThePhone + droppedPhotos));
    ASSERT_EQ(preview.resultCount(), 1);
    ASSERT_TRUE(preview.result().has_value());
    EXPECT_EQ(contentOf(*preview.result()), "IMG_0007.jpg");

    EXPECT_EQ(phone.refusedCommands().size(), 0u) << "the phone was asked for by a second session";
    EXPECT_EQ(phone.violations(), std::vector<std::string>());
    if (usb)
        EXPECT_EQ(usb->busyClaims(), 0) << "a claim of the phone's interface was refused";
    EXPECT_EQ(processes->runs().size(), 0u) << "the application stopped other programs";
}

// A row that waits for the phone while a preview copy holds it, and is cancelled, ends as cancelled at
// once, sends nothing, and the copy goes on.
TEST_P(AndroidPaneOnABusyPhoneTest, ARowCancelledWhileItWaitsForThePhoneEndsCancelled)
{
    const QString photo = localFile("NEW.jpg", "photo");
    holdNext(MTPOperationCode::getObject);
    QFuture<std::optional<QString>> preview
        = pane->viewModel().cacheFileForPreview(shownItem(pane->viewModel(), "IMG_0007.jpg"));
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    const QList<QUuid> rows = pane->upload({ photo });
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return !transfers->isBusy(); }));

    transfers->cancelJob(rows[0]);
    ASSERT_TRUE(waitUntil([&] { return allRowsEnded(); }));
    EXPECT_EQ(jobStates(), QStringList({ "NEW.jpg=Cancelled" }));
    EXPECT_TRUE(phone.isHolding()) << "the copy still holds the phone";
    phone.releaseHold();
    ASSERT_TRUE(waitUntil([&] { return preview.isFinished(); }));
    ASSERT_EQ(preview.resultCount(), 1);
    EXPECT_TRUE(preview.result().has_value());
    EXPECT_EQ(phoneContent("DCIM/NEW.jpg"), "<missing>");
    EXPECT_EQ(phone.refusedCommands().size(), 0u);
    EXPECT_EQ(processes->runs().size(), 0u);
}

// The preview shows a photo; an upload of another window holds the phone while the down arrow, held,
// moves the preview through the next 99 photos. Each photo moved past stops its copy before it reaches
// the phone, so that the one the key stopped at is the only one copied, and shows once the upload ends;
// the window's next row, asked for meanwhile, gets its turn, and a folder opened afterwards shows.
TEST_P(AndroidPaneOnABusyPhoneTest, AKeyHeldThroughAHundredPreviewsCopiesOnlyThePhotoItStopsAt)
{
    RecordingPreviewPanel panel;
    BrowserQuickLook quickLook(pane->viewModel(), panel);
    pane->viewModel().selectNextItem();
    quickLook.performQuickLookForSelection();
    ASSERT_TRUE(waitUntil([&] { return panel.shown == QStringList({ "IMG_0000.jpg" }); }));

    holdPhoneWithAnotherWindowsUpload();
    const std::size_t first = phone.commands().size();
    for (int press = 1; press < 100; ++press) {
        pane->viewModel().selectNextItem();
        QCoreApplication::processEvents();
    }
    const QList<QUuid> rows = pane->upload({ localFile("NEW.jpg", "photo") });
    ASSERT_EQ(rows.size(), 1);
    // The copy of the photo shown last and the row wait for the phone; nothing else does.
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 2; }));

    endOtherWindowsUpload();
    ASSERT_TRUE(waitUntil([&] { return panel.shown.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && allRowsEnded(); }));
    EXPECT_EQ(panel.shown, QStringList({ "IMG_0000.jpg", "IMG_0099.jpg" }));
    EXPECT_EQ(commandsSince(first, MTPOperationCode::getObject), 1u) << "photos copied from the phone";
    EXPECT_EQ(jobStates(), QStringList({ "NEW.jpg=Completed" }));
    EXPECT_EQ(phoneContent("DCIM/NEW.jpg"), "photo");

    ASSERT_TRUE(settle(pane->viewModel().navigateTo("/sdcard", true)));
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_EQ(FileBrowserTesting::namesOf(pane->viewModel().filteredItems()),
        QStringList({ "DCIM/", "video.mp4" }));
    EXPECT_EQ(phone.refusedCommands().size(), 0u);
}

// Two windows preview the same photo while an upload holds the phone: they share one copy. The user
// closes the preview of one; the other still wants the copy, which goes on and shows there.
TEST_P(AndroidPaneOnABusyPhoneTest, ACopyThatAnotherWindowStillWantsGoesOnWhenOnePreviewCloses)
{
    TransferViewModel secondQueue(std::make_shared<DeviceFileTransferBackend>(*files));
    std::unique_ptr<FileBrowserController> second = paneOn(secondQueue);
    ASSERT_TRUE(settle(second->initializeConnection()));
    holdPhoneWithAnotherWindowsUpload();
    const std::size_t first = phone.commands().size();

    RecordingPreviewPanel panel;
    BrowserQuickLook quickLook(pane->viewModel(), panel);
    RecordingPreviewPanel secondPanel;
    BrowserQuickLook secondQuickLook(second->viewModel(), secondPanel);
    const FileItem photo = shownItem(pane->viewModel(), "IMG_0005.jpg");
    pane->viewModel().setSelectedItems({ photo.id() });
    quickLook.performQuickLookForSelection();
    second->viewModel().setSelectedItems({ shownItem(second->viewModel(), "IMG_0005.jpg").id() });
    secondQuickLook.performQuickLookForSelection();
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 1; }));
    secondQuickLook.closeQuickLook();

    endOtherWindowsUpload();
    ASSERT_TRUE(waitUntil([&] { return !quickLook.isPreparing(); }));
    EXPECT_EQ(panel.shown, QStringList({ "IMG_0005.jpg" }));
    EXPECT_EQ(secondPanel.shown, QStringList());
    EXPECT_EQ(commandsSince(first, MTPOperationCode::getObject), 1u) << "photos copied from the phone";
}

// The user opens Music and DCIM in turn, 80 folders, while an upload holds the phone. Each folder left
// ends its listing's wait at once; once the upload ends, only DCIM, shown last, is read from the phone.
TEST_P(AndroidPaneOnABusyPhoneTest, FoldersOpenedWhileAnUploadHoldsThePhoneReadOnlyTheLastFromIt)
{
    const std::uint32_t music = phone.addFolder(storage, root, "Music");
    for (int song = 0; song < 20; ++song)
        phone.addFile(storage, music, "song_" + std::to_string(song) + ".mp3", toBytes("song"));
    holdPhoneWithAnotherWindowsUpload();
    const std::size_t first = phone.commands().size();

    QList<QFuture<void>> openings;
    for (int opening = 0; opening < 80; ++opening) {
        openings.append(pane->viewModel().navigateTo(
            opening % 2 == 0 ? QStringLiteral("/sdcard/Music") : QStringLiteral("/sdcard/DCIM"), true));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(openings.begin(), openings.end() - 1,
            [](const QFuture<void>& left) { return left.isFinished(); });
    })) << "a listing of a folder left still waits";
    // The listing of DCIM reaches its wait on a thread of its own, maybe only now.
    EXPECT_TRUE(waitUntil([&] { return waitingUses() == 1; })) << waitingUses() << " uses wait";
    EXPECT_TRUE(phone.isHolding());

    endOtherWindowsUpload();
    ASSERT_TRUE(settle(openings.last()));
    EXPECT_EQ(pane->viewModel().currentPath(), "/sdcard/DCIM");
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_EQ(pane->viewModel().filteredItems().size(), photosOnThePhone);
    EXPECT_EQ(commandsSince(first, MTPOperationCode::getObjectHandles), 1u) << "folder readings";
    // Each photo, and DCIM itself: the listing confirms that the path still names the folder it found.
    EXPECT_EQ(commandsSince(first, MTPOperationCode::getObjectInfo), std::size_t(photosOnThePhone) + 1);
    EXPECT_FALSE(states.contains(ContentState::error)) << "the pane showed its error page";
}

// A second window renames a photo, has a copy of another made for its preview and opens the storage's
// top folder while an upload holds the phone; the window is closed. All three end their waits at once,
// and the phone gets none of them.
TEST_P(AndroidPaneOnABusyPhoneTest, AClosedPaneEndsItsWaitsAndSendsThePhoneNothing)
{
    auto secondQueue
        = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
    std::unique_ptr<FileBrowserController> second = paneOn(*secondQueue);
    ASSERT_TRUE(settle(second->initializeConnection()));
    holdPhoneWithAnotherWindowsUpload();
    second->viewModel().renameItem(shownItem(second->viewModel(), "IMG_0001.jpg"), "renamed.jpg");
    const QFuture<std::optional<QString>> preview
        = second->viewModel().cacheFileForPreview(shownItem(second->viewModel(), "IMG_0002.jpg"));
    second->viewModel().navigateTo("/sdcard", true);
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 3; }));
    const std::size_t first = phone.commands().size();

    second.reset();
    secondQueue.reset();
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 0; })) << "the closed pane's work still waits";
    EXPECT_TRUE(phone.isHolding());

    endOtherWindowsUpload();
    waitForBackgroundWork();
    EXPECT_EQ(commandsSince(first, MTPOperationCode::getObjectHandles), 0u);
    EXPECT_EQ(commandsSince(first, MTPOperationCode::setObjectPropValue), 0u);
    EXPECT_EQ(commandsSince(first, MTPOperationCode::openSession), 0u) << "a session of the closed pane";
    EXPECT_NE(phoneContent("DCIM/IMG_0001.jpg"), "<missing>");
    EXPECT_TRUE(preview.isCanceled());
}

// A folder upload waits for the phone at its look at the names of its new folder, behind an upload of
// another window. The user cancels its row: its wait ends at once, and the window's next row starts.
TEST_P(AndroidPaneOnABusyPhoneTest, ACancelledFolderUploadEndsItsWaitAndTheNextRowStarts)
{
    localFile("Album/a.jpg", "a");
    localFile("Album/b.jpg", "b");
    // The folder upload makes its folder first, holding the phone at that command meanwhile; the other
    // window's upload asks for the phone then, and gets it next, held at its bytes.
    holdNext(MTPOperationCode::sendObjectInfo);
    const QList<QUuid> rows = pane->upload({ local.filePath("Album"), localFile("NEXT.jpg", "next") });
    ASSERT_EQ(rows.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    otherWindow = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
    otherWindow->enqueueUpload(localFile("video.mp4", "a long video"), "/sdcard", nullptr, true, mtp);
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 1; }));
    holdNext(MTPOperationCode::sendObject);
    phone.releaseHold();
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding() && waitingUses() == 1; }));
    ASSERT_EQ(phone.children(storage, *phone.find(storage, "DCIM/Album")).size(), 0u);

    transfers->cancelJob(rows[0]);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TransferJob> next = transfers->job(rows[1]);
        return next && next->status == TransferJob::TransferStatus::inProgress;
    })) << "the next row stayed queued";
    EXPECT_TRUE(phone.isHolding());
    EXPECT_EQ(transfers->job(rows[0])->status, TransferJob::TransferStatus::cancelled);

    endOtherWindowsUpload();
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && allRowsEnded(); }));
    EXPECT_EQ(jobStates(), QStringList({ "Album=Cancelled", "NEXT.jpg=Completed" }));
    EXPECT_EQ(phone.children(storage, *phone.find(storage, "DCIM/Album")).size(), 0u);
    EXPECT_EQ(phoneContent("DCIM/NEXT.jpg"), "next");
}

// A sync run of a pair on the phone waits for it behind an upload; the user removes the pair. The run
// ends at once, without a trace, and never reaches the phone.
TEST_P(AndroidPaneOnABusyPhoneTest, ASyncRunWhosePairIsRemovedWhileItWaitsForThePhoneEndsAtOnce)
{
    TemporarySettings settings;
    const std::unique_ptr<QSettings> store = settings.open();
    SyncManager syncs(*store);
    syncs.setRunDependencies(SyncManager::RunDependencies {
        [this](const DeviceInfo& device, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
            return std::make_shared<AndroidSyncBackend>(device, *files, privateRoot.filePath("private"));
        },
        privateRoot.filePath("private"), "Studio", SyncDownloadTarget::systemSteps(),
        privateRoot.filePath("state") });
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = mtp.udid;
    pair.deviceName = "Pixel";
    pair.appBundleID = SyncPair::deviceStorageBundleID;
    pair.appName = "Photos";
    pair.remoteFolderPath = "/sdcard/DCIM";
    pair.localFolderPath = local.filePath("Photos");
    ASSERT_TRUE(QDir().mkpath(pair.localFolderPath));
    syncs.setSyncPairs({ pair });
    holdPhoneWithAnotherWindowsUpload();

    const QFuture<void> run = syncs.syncPair(
        pair, [this] { return QList<DeviceInfo> { mtp }; },
        [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
            confirmation.answer(true);
        });
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == 1; }));
    const std::size_t first = phone.commands().size();

    syncs.setSyncPairs({});
    ASSERT_TRUE(waitUntil([&] { return run.isFinished(); })) << "the run still waits for the phone";
    EXPECT_TRUE(phone.isHolding());
    EXPECT_EQ(waitingUses(), 0u);

    endOtherWindowsUpload();
    waitForBackgroundWork();
    EXPECT_EQ(commandsSince(first, MTPOperationCode::openSession), 0u) << "a session of the run";
    EXPECT_EQ(QDir(pair.localFolderPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(syncs.syncPairs().isEmpty());
}

// Seventy deletions wait for the phone while an upload holds it: the user still wants every one of
// them. Waiting takes no thread from other work: each of them waits for its turn, and a pane of an
// iPhone in another window lists its folder meanwhile; once the upload ends, all seventy are done.
TEST_P(AndroidPaneOnABusyPhoneTest, SeventyDeletionsWaitingForTheBusyPhoneLeaveThreadsForOtherWork)
{
    constexpr int deletions = 70;
    SimulatedAppDevice iPhone;
    iPhone.container->writeFile("/Photos/a.jpg", "a");
    holdPhoneWithAnotherWindowsUpload();
    for (int index = 0; index < deletions; ++index) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
        pane->viewModel().deleteItems({ shownItem(pane->viewModel(), name).id() });
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return waitingUses() == std::size_t(deletions); }))
        << "deletions wait for a thread behind other waits";

    TransferViewModel iPhoneQueue;
    FileBrowserController::Inputs inputs;
    inputs.device.udid = SimulatedAppDevice::udid;
    inputs.device.platform = DevicePlatform::iOS;
    inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
    inputs.initialPath = QStringLiteral("/Photos");
    FileBrowserViewModel::Dependencies browsing;
    browsing.printLine = [](const QString&) {};
    FileBrowserController iPhonePane(inputs, FileBrowserController::Environment {}, iPhoneQueue, browsing);
    ASSERT_TRUE(settle(iPhonePane.initializeConnection()));
    EXPECT_EQ(FileBrowserTesting::namesOf(iPhonePane.viewModel().filteredItems()), QStringList({ "a.jpg" }));
    EXPECT_TRUE(phone.isHolding());

    endOtherWindowsUpload();
    ASSERT_TRUE(waitUntil(
        [&] { return phone.children(storage, dcim).size() == std::size_t(photosOnThePhone - deletions); }));
    ASSERT_TRUE(waitUntil([&] { return pane->viewModel().listingsEnded().isFinished(); }));
    EXPECT_EQ(pane->viewModel().operationFailures(), QStringList());
    EXPECT_EQ(waitingUses(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Peers, AndroidPaneOnABusyPhoneTest,
    ::testing::Values(MTPPeer::simulatedPhone, MTPPeer::usbSeam),
    [](const ::testing::TestParamInfo<MTPPeer>& info) { return nameOf(info.param); });

} // namespace
