// Drops on a crumb: files from outside are uploaded into the crumb's folder; a drag of the pane's own
// entries moves exactly those entries, only within the pane and device it began in.

#include "BrowserPaneFixture.h"

#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferOutcome.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "Views/Browser/BreadcrumbBarController.h"
#include "Views/Browser/BreadcrumbDropDelegate.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using Operation = DropOperation;

// Records one call to the move action: the ids it was given and the folder they go to. The
// defaulted == lets a whole QList<Move> be compared in one expectation.
struct Move {
    QStringList itemIds;
    QString targetPath;
    bool operator==(const Move&) const = default;
};

// Each test starts in "/Documents" of the connected app. SetUp asserts both the connection and the
// navigation, so a test never runs against an empty pane.
class BreadcrumbDropDelegateTest : public BrowserPaneFixture {
protected:
    void SetUp() override { ASSERT_TRUE(connectToApp() && open({ "/Documents" })); }

    // Builds the crumb for targetPath with three actions. The first records each move into
    // `moves`, the second is left empty, and the third records each highlight change into
    // `highlights`. Tests compare those lists afterwards instead of watching the widgets.
    BreadcrumbDropDelegate crumb(const QString& targetPath, TransferViewModel* queue)
    {
        return BreadcrumbDropDelegate(targetPath, viewModel.get(), queue,
            { [this](const QStringList& ids, const QString& path) {
                 moves.append({ ids, path });
             },
                {}, [this](bool isTargeted) { highlights.append(isTargeted); } });
    }
    // The usual crumb, uploading into the fixture's own transfer queue.
    BreadcrumbDropDelegate crumb(const QString& targetPath) { return crumb(targetPath, transfers.get()); }

    // Writes each named file into the temporary folder, with its own name as content. This lets a
    // later readFile be compared with the name, e.g. "one.txt" holds "one.txt". It returns a plain
    // QMimeData carrying only file URLs, which is what a drop from another program looks like.
    std::unique_ptr<QMimeData> localFiles(const QStringList& names)
    {
        QList<QUrl> urls;
        for (const QString& name : names) {
            const QString path = localFolder.filePath(name);
            QFile file(path);
            // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
            // returning void.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
            urls.append(QUrl::fromLocalFile(path));
        }
        auto mimeData = std::make_unique<QMimeData>();
        mimeData->setUrls(urls);
        return mimeData;
    }
    // A drag as if it began in this very pane on the simulated device, carrying exactly `ids`.
    std::unique_ptr<BrowserDragMimeData> ownDrag(const QStringList& ids)
    {
        return std::make_unique<BrowserDragMimeData>(viewModel.get(), SimulatedAppDevice::udid, ids);
    }
    // Flattens each queued job into "source -> destination", so the order of the jobs and their
    // targets are checked in one comparison.
    QStringList queuedUploads() const
    {
        QStringList uploads;
        for (const TransferJob& job : transfers->jobs())
            uploads.append(job.sourcePath + " -> " + job.destinationPath);
        return uploads;
    }

    // Removed together with the fixture, so the files written by localFiles do not outlive the
    // test.
    QTemporaryDir localFolder;
    QList<Move> moves;
    // One entry per dropEntered or performDrop that reports a highlight change; true means the
    // crumb shows itself as the target.
    QList<bool> highlights;
};

} // namespace

// The upload jobs keep the order of the dropped URLs, and the crumb's highlight goes on when the
// drag enters and off after the drop.
TEST_F(BreadcrumbDropDelegateTest, FilesFromOutsideAreUploadedIntoTheCrumbsFolderInTheirOrder)
{
    const auto files = localFiles({ "one.txt", "two.txt" });
    const BreadcrumbDropDelegate root = crumb("/");
    EXPECT_TRUE(root.validateDrop(*files));
    root.dropEntered(*files);
    EXPECT_EQ(root.dropUpdated(*files), Operation::copy);
    EXPECT_TRUE(root.performDrop(*files));
    EXPECT_EQ(highlights, QList<bool>({ true, false }));

    EXPECT_EQ(queuedUploads(), QStringList({ "one.txt -> /one.txt", "two.txt -> /two.txt" }));
    // Waits for the last file only, then checks the first file's content against what localFiles
    // wrote.
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/two.txt"); }));
    EXPECT_EQ(device.container->readFile("/one.txt"), "one.txt");
    // Files from outside are uploaded, never handed to the move action.
    EXPECT_TRUE(moves.isEmpty());
}

// Unlike the pane's own drag (see the test after the next ones), files from outside may land on
// the crumb of the folder already shown.
TEST_F(BreadcrumbDropDelegateTest, FilesDroppedOnTheFolderOnScreenAreUploadedThere)
{
    const auto files = localFiles({ "here.txt" });
    const BreadcrumbDropDelegate current = crumb("/Documents");
    EXPECT_TRUE(current.validateDrop(*files));
    EXPECT_EQ(current.dropUpdated(*files), Operation::copy);
    EXPECT_TRUE(current.performDrop(*files));
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/Documents/here.txt"); }));
}

// A URL that is not a local file is still taken by performDrop, but it yields no job. Text alone
// is refused outright because it carries no URL.
TEST_F(BreadcrumbDropDelegateTest, ADropWithoutLocalFilesIsTakenAndQueuesNothing)
{
    QMimeData links;
    links.setUrls({ QUrl("https://example.com/a.txt") });
    const BreadcrumbDropDelegate root = crumb("/");
    EXPECT_TRUE(root.performDrop(links));
    EXPECT_TRUE(transfers->jobs().isEmpty());

    // Plain text offers no file at all.
    QMimeData text;
    text.setText("a.txt");
    EXPECT_FALSE(root.validateDrop(text));
}

// A null queue is not a reason to refuse: the drop is accepted and nothing is queued.
TEST_F(BreadcrumbDropDelegateTest, WithoutATransferQueueFilesAreTakenButNothingIsUploaded)
{
    const auto files = localFiles({ "one.txt" });
    const BreadcrumbDropDelegate root = crumb("/", nullptr);
    EXPECT_TRUE(root.validateDrop(*files));
    EXPECT_TRUE(root.performDrop(*files));
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

// With no view model, both kinds of drop are refused. dropEntered still reports a highlight, but
// as false, once per drop: two drops give two falses.
TEST_F(BreadcrumbDropDelegateTest, WithoutAViewModelEveryDropIsRefusedWithoutHighlight)
{
    const auto files = localFiles({ "one.txt" });
    const auto drag = ownDrag({ "/Documents/b.txt" });
    const BreadcrumbDropDelegate orphan("/", nullptr, transfers.get(),
        { [this](const QStringList& ids, const QString& path) {
             moves.append({ ids, path });
         },
            {}, [this](bool isTargeted) { highlights.append(isTargeted); } });
    // Both are cast to QMimeData so the initializer list has one element type.
    for (const QMimeData* mimeData :
        { static_cast<const QMimeData*>(files.get()), static_cast<const QMimeData*>(drag.get()) }) {
        EXPECT_FALSE(orphan.validateDrop(*mimeData));
        orphan.dropEntered(*mimeData);
        EXPECT_EQ(orphan.dropUpdated(*mimeData), Operation::forbidden);
        EXPECT_FALSE(orphan.performDrop(*mimeData));
    }
    EXPECT_EQ(highlights, QList<bool>({ false, false }));
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

TEST_F(BreadcrumbDropDelegateTest, ThePanesOwnDragMovesExactlyItsEntriesToAnotherCrumb)
{
    // The selection differs from what the drag carries: the drag's entries move, not the selection.
    viewModel->setSelectedItems({ "/Documents/Trips" });
    const auto drag = ownDrag({ "/Documents/b.txt" });
    const BreadcrumbDropDelegate root = crumb("/");
    EXPECT_TRUE(root.validateDrop(*drag));
    root.dropEntered(*drag);
    // Move, not copy, because the drag comes from this pane and device.
    EXPECT_EQ(root.dropUpdated(*drag), Operation::move);
    EXPECT_TRUE(root.performDrop(*drag));

    // The move action receives the drag's ids, not the selection "/Documents/Trips".
    EXPECT_EQ(moves, QList<Move>({ { { "/Documents/b.txt" }, "/" } }));
    EXPECT_EQ(highlights, QList<bool>({ true, false }));
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

// The entries already sit in the crumb's folder, so the drop is forbidden. The single false comes
// from dropEntered.
TEST_F(BreadcrumbDropDelegateTest, ThePanesOwnDragOnTheFolderOnScreenIsRefusedWithoutHighlight)
{
    const auto drag = ownDrag({ "/Documents/b.txt" });
    const BreadcrumbDropDelegate current = crumb("/Documents");
    EXPECT_FALSE(current.validateDrop(*drag));
    current.dropEntered(*drag);
    EXPECT_EQ(current.dropUpdated(*drag), Operation::forbidden);
    EXPECT_FALSE(current.performDrop(*drag));
    EXPECT_EQ(highlights, QList<bool>({ false }));
    EXPECT_TRUE(moves.isEmpty());
}

// A drag only counts as the pane's own when both the pane and the device match. Otherwise it is
// judged as a drop from outside.
TEST_F(BreadcrumbDropDelegateTest, ADragOfAnotherPaneOrDeviceNeverMovesAnythingHere)
{
    viewModel->setSelectedItems({ "/Documents/b.txt" });
    FileBrowserViewModel otherPane(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    const BrowserDragMimeData fromOtherPane(&otherPane, SimulatedAppDevice::udid, { "/Documents/b.txt" });
    const BrowserDragMimeData fromOtherDevice(viewModel.get(), "OTHER-DEVICE", { "/Documents/b.txt" });
    // Non-const because setUrls adds local file URLs to this drag from another pane.
    BrowserDragMimeData withFiles(&otherPane, SimulatedAppDevice::udid, { "/x.txt" });
    const auto files = localFiles({ "x.txt" });
    withFiles.setUrls(files->urls());

    const BreadcrumbDropDelegate root = crumb("/");
    for (const BrowserDragMimeData* drag : { &fromOtherPane, &fromOtherDevice }) {
        // A drag from elsewhere counts as one from outside: it has no local file, so nothing to upload.
        EXPECT_FALSE(root.validateDrop(*drag));
        // Only "not a move" is required here; the drop result below is not checked.
        EXPECT_NE(root.dropUpdated(*drag), Operation::move);
        root.performDrop(*drag);
    }
    // One that offers local files has them uploaded, as any drop from outside.
    EXPECT_TRUE(root.validateDrop(withFiles));
    EXPECT_EQ(root.dropUpdated(withFiles), Operation::copy);
    EXPECT_TRUE(root.performDrop(withFiles));

    EXPECT_TRUE(moves.isEmpty());
    // The one local file is queued, and no move has been recorded for any of the three drags.
    EXPECT_EQ(queuedUploads(), QStringList({ "x.txt -> /x.txt" }));
}

// Once its pane is destroyed, the drag reports no source pane, and so it cannot count as this
// pane's own move.
TEST_F(BreadcrumbDropDelegateTest, ADragWhosePaneIsGoneIsNoMove)
{
    auto otherPane = std::make_unique<FileBrowserViewModel>(
        FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    const BrowserDragMimeData drag(otherPane.get(), SimulatedAppDevice::udid, { "/Documents/b.txt" });
    otherPane.reset();
    EXPECT_EQ(drag.sourcePane(), nullptr);
    EXPECT_FALSE(crumb("/").validateDrop(drag));
}

// With empty actions, the view model carries out the move itself on the device.
TEST_F(BreadcrumbDropDelegateTest, WithoutActionsTheViewModelMovesTheDraggedEntries)
{
    viewModel->setSelectedItems({ "/Documents/Trips" });
    const auto drag = ownDrag({ "/Documents/b.txt" });
    const BreadcrumbDropDelegate root("/", viewModel.get(), transfers.get(), {});
    EXPECT_TRUE(root.validateDrop(*drag));
    EXPECT_EQ(root.dropUpdated(*drag), Operation::move);
    EXPECT_TRUE(root.performDrop(*drag));
    // Waits for the new place, then checks that the old place is gone.
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/b.txt"); }));
    EXPECT_FALSE(device.container->exists("/Documents/b.txt"));
    // Only the dragged entry moved, not the selection.
    EXPECT_TRUE(device.container->exists("/Documents/Trips/a.txt"));
}

// Opening Trips and then "/Documents" again leaves "/Documents/Trips" reachable for a crumb. The
// drag holds that very folder.
TEST_F(BreadcrumbDropDelegateTest, TheViewModelRefusesAMoveIntoTheDraggedFolderItself)
{
    ASSERT_TRUE(open({ "/Documents/Trips" }) && open({ "/Documents" }));
    const auto drag = ownDrag({ "/Documents/Trips" });
    const BreadcrumbDropDelegate trips("/Documents/Trips", viewModel.get(), transfers.get(), {});
    // The crumb of the dragged folder itself (reached back through the history).
    EXPECT_FALSE(trips.validateDrop(*drag));
    EXPECT_EQ(trips.dropUpdated(*drag), Operation::forbidden);
}

// isFrom needs both the pane and the device id to match. The entries are also exposed as
// newline-joined data under itemIdsFormat, and from() returns the object itself for a pane's drag.
TEST(BrowserDragMimeData, CarriesItsPaneDeviceAndEntries)
{
    FileBrowserViewModel pane(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    FileBrowserViewModel otherPane(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    const BrowserDragMimeData drag(&pane, "UDID1", { "/a.txt", "/B" });
    EXPECT_TRUE(drag.isFrom(pane, "UDID1"));
    EXPECT_FALSE(drag.isFrom(pane, "UDID2"));
    EXPECT_FALSE(drag.isFrom(otherPane, "UDID1"));
    EXPECT_EQ(drag.itemIds(), QStringList({ "/a.txt", "/B" }));
    EXPECT_EQ(drag.data(BrowserDragMimeData::itemIdsFormat), "/a.txt\n/B");
    EXPECT_EQ(BrowserDragMimeData::from(&drag), &drag);

    // What another program sends, even with the same format, is no drag of a pane.
    QMimeData foreign;
    foreign.setData(BrowserDragMimeData::itemIdsFormat, "/a.txt");
    // from() answers null both for foreign data with the same format and for a null pointer.
    EXPECT_EQ(BrowserDragMimeData::from(&foreign), nullptr);
    EXPECT_EQ(BrowserDragMimeData::from(nullptr), nullptr);
}

// ---- Android panes ----

namespace {

// Builds a phone with one storage holding "DCIM" with a single 4-byte image. It then builds the
// service and a view model that uses it for Android files. SetUp waits until the pane has
// connected and shows "/sdcard/DCIM".
class AndroidPathBarTest : public DeviceFileServiceTesting::ServiceFixture {
protected:
    void SetUp() override
    {
        const std::uint32_t storage
            = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t dcim = phone.addFolder(storage, DeviceFileServiceTesting::root, "DCIM");
        phone.addFile(storage, dcim, "IMG_1.jpg", DeviceFileServiceTesting::bytes(4));
        service = std::make_unique<DeviceFileService>(dependencies());
        viewModel = std::make_unique<FileBrowserViewModel>(FileBrowserViewModel::Dependencies {
            .androidFiles = service.get(), .printLine = [](const QString&) {} });
        const QFuture<void> connecting
            = viewModel->connectAndroid(DeviceFileServiceTesting::androidDevice(), "/sdcard/DCIM");
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
    }
    // The view model goes first, then queued events are delivered while the service it used still
    // exists.
    void TearDown() override
    {
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
    // Provides the settings that FavoritesManager reads in the apps-button test.
    TemporarySettings settingsFile;
};

} // namespace

TEST_F(AndroidPathBarTest, ThePanesOwnEntriesMoveThroughThePhone)
{
    ASSERT_EQ(viewModel->currentPath(), "/sdcard/DCIM");
    QList<bool> highlights;
    // No transfer queue and no move action: only the highlight is recorded, so the view model
    // performs the move.
    const BreadcrumbDropDelegate root("/sdcard", viewModel.get(), nullptr,
        { {}, {}, [&](bool isTargeted) { highlights.append(isTargeted); } });
    // Over MTP an entry's identity is its object handle.
    ASSERT_EQ(viewModel->items().size(), 1);
    // The device id must be the pane's own for the drag to count as a move, as the other-device
    // test shows.
    const BrowserDragMimeData drag(viewModel.get(), "PHONE0001", { viewModel->items().first().id() });

    EXPECT_TRUE(root.validateDrop(drag));
    root.dropEntered(drag);
    EXPECT_EQ(root.dropUpdated(drag), Operation::move);
    EXPECT_TRUE(root.performDrop(drag));
    EXPECT_EQ(highlights, QList<bool>({ true, false }));
    // Succeeds once DCIM has reloaded empty without an error. The error text is printed if the
    // wait times out.
    ASSERT_TRUE(waitUntil([&] {
        return !viewModel->isLoading() && viewModel->items().isEmpty() && !viewModel->errorMessage();
    })) << viewModel->errorMessage().value_or("").toStdString();
}

// An Android pane shows no apps button even after an action for it has been set.
TEST_F(AndroidPathBarTest, HasNoAppsButtonWhateverActionIsGiven)
{
    FavoritesManager favorites(*settingsFile.open());
    BreadcrumbBarController controller(*viewModel, &favorites);
    controller.setOnBackToApps([] {});
    EXPECT_FALSE(controller.showsAppsButton());
}

// Uploads from outside go through the phone's transfer backend into the crumb's folder, named
// after the file. An empty file is enough.
TEST_F(AndroidPathBarTest, FilesFromOutsideGoToThePhone)
{
    TransferViewModel transfers(std::make_shared<DeviceFileTransferBackend>(*service));
    const BreadcrumbDropDelegate root("/sdcard", viewModel.get(), &transfers, {});
    QTemporaryDir folder;
    QFile file(folder.filePath("song.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file.fileName()) });

    EXPECT_EQ(root.dropUpdated(files), Operation::copy);
    EXPECT_TRUE(root.performDrop(files));
    ASSERT_EQ(transfers.jobs().size(), 1);
    EXPECT_EQ(transfers.jobs()[0].destinationPath, "/sdcard/song.mp3");
    // The job's own end, not an idle queue: the queue may still be idle when the wait begins.
    ASSERT_TRUE(waitUntil([&] { return hasEnded(transfers.jobs()[0]); }));
    EXPECT_EQ(transfers.jobs()[0].status, TransferJob::TransferStatus::completed)
        << transfers.jobs()[0].error.value_or("").toStdString();
}

// The second action is asked before each move with the ids and the target. While it answers false,
// validate, update and drop all refuse.
TEST_F(BreadcrumbDropDelegateTest, AMoveThePaneWouldNotCarryOutIsRefused)
{
    QStringList asked;
    bool permitted = false;
    const BreadcrumbDropDelegate root("/", viewModel.get(), transfers.get(),
        { [this](const QStringList& ids, const QString& path) {
             moves.append({ ids, path });
         },
            [&](const QStringList& ids, const QString& path) {
                asked.append(ids.join(',') + " -> " + path);
                return permitted;
            },
            {} });
    const auto drag = ownDrag({ "/Documents/b.txt" });
    EXPECT_FALSE(root.validateDrop(*drag));
    EXPECT_EQ(root.dropUpdated(*drag), Operation::forbidden);
    EXPECT_FALSE(root.performDrop(*drag));
    // The question joins the ids with commas; "asked" holds at least one entry by now.
    EXPECT_EQ(asked.first(), "/Documents/b.txt -> /");

    // The same delegate now moves, so the answer is asked again rather than kept from the first
    // call.
    permitted = true;
    EXPECT_EQ(root.dropUpdated(*drag), Operation::move);
    EXPECT_TRUE(root.performDrop(*drag));
    EXPECT_EQ(moves, QList<Move>({ { { "/Documents/b.txt" }, "/" } }));
}
