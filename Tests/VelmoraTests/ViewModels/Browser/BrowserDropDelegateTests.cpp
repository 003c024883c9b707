// The drop rules of a browser pane and of its folder entries, without a window: what each drag is
// offered, what a drop uploads where, and which entries an internal drag moves.

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TransferOutcome.h"
#include "ViewModels/Browser/BrowserDragSource.h"
#include "ViewModels/Browser/FileBrowserDropDelegate.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/SubfolderDropDelegate.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A move the folder target asked for: the dragged entries' identities and the target folder's
// path. Defaulted equality lets lists of moves be compared.
struct Move {
    QStringList itemIds;
    QString folder;
    bool operator==(const Move&) const = default;
};

// Lets gtest print a failing Move as "ids -> folder".
void PrintTo(const Move& move, std::ostream* out)
{
    *out << move.itemIds.join(',').toStdString() << " -> " << move.folder.toStdString();
}

class BrowserDropDelegateTest : public ::testing::Test {
protected:
    // Five entries under /Documents: three files, Trips holding one file, and the empty Inbox.
    // SetUp checks that all five are listed.
    BrowserDropDelegateTest()
    {
        device.container->writeFile("/Documents/a.txt", "a");
        device.container->writeFile("/Documents/b.txt", "b");
        device.container->writeFile("/Documents/c.txt", "c");
        device.container->writeFile("/Documents/Trips/x.txt", "x");
        device.container->makeFolder("/Documents/Inbox");
    }

    // printLine is replaced by a no-op to keep output quiet. The pane connects to the simulated
    // app at /Documents, and SetUp waits for the connect future before checking the listing.
    void SetUp() override
    {
        FileBrowserViewModel::Dependencies quiet;
        quiet.printLine = [](const QString&) {};
        pane = std::make_unique<FileBrowserViewModel>(quiet);
        const QFuture<void> connected = pane->connect(SimulatedAppDevice::udid, SimulatedAppDevice::bundleId,
            QStringLiteral("Journal"), std::nullopt, QStringLiteral("/Documents"));
        ASSERT_TRUE(waitUntil([&] { return connected.isFinished(); }));
        ASSERT_EQ(pane->filteredItems().size(), 5);
    }

    // Drops may have queued uploads, so the queue must go idle before the pane it uploads from is
    // reset.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        pane.reset();
        QCoreApplication::processEvents();
    }

    // An entry missing from the listing records a failure and returns a default FileItem, so the
    // test runs on and fails at its checks.
    FileItem shown(const QString& name) const
    {
        for (const FileItem& item : pane->filteredItems()) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << "not shown: " << name.toStdString();
        return {};
    }

    // A drag of these entries out of the pane, as its list would start it.
    std::unique_ptr<QMimeData> ownDrag(const QStringList& names, const FileBrowserViewModel* from = nullptr)
    {
        // The drag carries this pane's entries but records "from" as its source, which lets a test
        // pose as another pane.
        QList<FileItem> items;
        for (const QString& name : names)
            items.append(shown(name));
        return BrowserDragSource::mimeData(items, from ? *from : *pane, transfers);
    }

    // The file's content is its own relative path, e.g. "one.txt" holds "one.txt", which lets an
    // upload's result be checked against it. Parent folders are created as needed.
    QString localFile(const QString& relativePath)
    {
        const QString path = local.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(relativePath.toUtf8());
        return path;
    }

    // Mime data with URLs only, as another program's drag would carry.
    static std::unique_ptr<QMimeData> urlsOf(const QList<QUrl>& urls)
    {
        auto mimeData = std::make_unique<QMimeData>();
        mimeData->setUrls(urls);
        return mimeData;
    }

    // With canMove false, the move action stays empty, which the delegate treats as a pane that
    // cannot move. Otherwise moves are recorded, and every highlight change is appended to
    // targeted.
    SubfolderDropDelegate folderTarget(const QString& name, bool canMove = true)
    {
        SubfolderDropDelegate::MoveItemsAction move;
        if (canMove) {
            move = [this](const QStringList& ids, const FileItem& folder) {
                moves.append({ ids, folder.path });
            };
        }
        return SubfolderDropDelegate(shown(name), pane.get(), &transfers, move,
            [this](bool isTargeted) { targeted.append(isTargeted); });
    }

    // One destination path per queued job, in queue order.
    QStringList uploads() const
    {
        QStringList jobs;
        for (const TransferJob& job : transfers.jobs())
            jobs.append(job.destinationPath);
        return jobs;
    }

    // Declared first so that it is destroyed last, after the pane and the transfer queue that use
    // its container.
    SimulatedAppDevice device;
    std::unique_ptr<FileBrowserViewModel> pane;
    TransferViewModel transfers;
    QTemporaryDir local;
    QList<Move> moves;
    QList<bool> targeted;
};

// ---- Folder targets ----

TEST_F(BrowserDropDelegateTest, AnInternalDragMovesExactlyTheEntriesItCarries)
{
    const auto drag = ownDrag({ "a.txt", "b.txt" });
    // The selection changed after the drag began: it is not what moves.
    pane->setSelectedItems({ "/Documents/c.txt" });
    // The calls follow a drag's course: validate, enter, hover updates, then the drop.
    const SubfolderDropDelegate trips = folderTarget("Trips");

    EXPECT_TRUE(trips.validateDrop(*drag));
    trips.dropEntered(*drag);
    EXPECT_EQ(trips.dropUpdated(*drag), DropOperation::move);
    EXPECT_TRUE(trips.performDrop(*drag));

    EXPECT_EQ(moves, QList<Move>({ { { "/Documents/a.txt", "/Documents/b.txt" }, "/Documents/Trips" } }));
    // The highlight goes on at entry and is cleared by the drop. No upload is queued for an
    // internal move.
    EXPECT_EQ(targeted, QList<bool>({ true, false }));
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDropDelegateTest, AFolderRefusesAnInternalDragThatCarriesIt)
{
    // The drag carries Trips itself, so dropping onto Trips is refused.
    const auto drag = ownDrag({ "Trips", "a.txt" });
    const SubfolderDropDelegate trips = folderTarget("Trips");

    EXPECT_FALSE(trips.validateDrop(*drag));
    trips.dropEntered(*drag);
    EXPECT_EQ(trips.dropUpdated(*drag), DropOperation::forbidden);
    EXPECT_FALSE(trips.performDrop(*drag));

    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(targeted, QList<bool>({ false })); // never highlighted; the release clears it
    // The same drag may go into another folder.
    EXPECT_EQ(folderTarget("Inbox").dropUpdated(*drag), DropOperation::move);
}

// Without a move action, even the pane's own drag has nothing it may do here.
TEST_F(BrowserDropDelegateTest, APaneThatCannotMoveRefusesItsOwnDrag)
{
    const auto drag = ownDrag({ "a.txt" });
    const SubfolderDropDelegate trips = folderTarget("Trips", false);

    EXPECT_FALSE(trips.validateDrop(*drag));
    EXPECT_EQ(trips.dropUpdated(*drag), DropOperation::forbidden);
    EXPECT_FALSE(trips.performDrop(*drag));
}

TEST_F(BrowserDropDelegateTest, ADragFromAnotherPaneMovesNothingHere)
{
    // A pane that was never connected; the drag claims to come from it.
    FileBrowserViewModel otherPane;
    const auto drag = ownDrag({ "a.txt" }, &otherPane);
    const SubfolderDropDelegate trips = folderTarget("Trips");

    // Its files are offered like any program's, to be copied in.
    EXPECT_TRUE(trips.validateDrop(*drag));
    // Copy, not move, because the entries belong to another pane.
    EXPECT_EQ(trips.dropUpdated(*drag), DropOperation::copy);
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(BrowserDropDelegateTest, LocalFilesDroppedOnAFolderAreAllUploadedIntoIt)
{
    // The web URL is skipped, while a file under a cache-like folder is still uploaded by a folder
    // target.
    const auto drop = urlsOf({ QUrl::fromLocalFile(localFile("one.txt")),
        QUrl::fromLocalFile(localFile("private/VelmoraCache/cached.txt")), QUrl("https://example.com/page"),
        QUrl::fromLocalFile(localFile("two.txt")) });
    const SubfolderDropDelegate inbox = folderTarget("Inbox");

    EXPECT_TRUE(inbox.validateDrop(*drop));
    inbox.dropEntered(*drop);
    EXPECT_EQ(inbox.dropUpdated(*drop), DropOperation::copy);
    // dropExited appends a false, and the drop appends another.
    inbox.dropExited();
    EXPECT_TRUE(inbox.performDrop(*drop));

    // Uploads land in the folder in drop order, one per local file.
    EXPECT_EQ(uploads(),
        QStringList(
            { "/Documents/Inbox/one.txt", "/Documents/Inbox/cached.txt", "/Documents/Inbox/two.txt" }));
    EXPECT_EQ(targeted, QList<bool>({ true, false, false }));
}

TEST_F(BrowserDropDelegateTest, AFolderDropWithoutLocalFilesIsTakenAndQueuesNothing)
{
    const auto drop = urlsOf({ QUrl("https://example.com/page") });
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("just words"));
    const SubfolderDropDelegate inbox = folderTarget("Inbox");

    // Plain text fails validation. A drop of URLs with no local file is still taken, but queues
    // nothing.
    EXPECT_FALSE(inbox.validateDrop(*text));
    EXPECT_TRUE(inbox.performDrop(*drop));
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

// ---- The pane's target ----

TEST_F(BrowserDropDelegateTest, LocalFilesGoIntoTheFolderOnScreenExceptThoseOfTheOwnTemporaryFolders)
{
    // The own folders are derived from the root given: "<root>/VelmoraCache" and
    // "<root>/VelmoraAndroidStaging".
    const QString root = local.filePath("private");
    const FileBrowserDropDelegate target(pane.get(), &transfers, root);
    EXPECT_EQ(
        target.ownFolderPaths(), QStringList({ root + "/VelmoraCache", root + "/VelmoraAndroidStaging" }));
    // One URL is a folder: "Folder/inner.txt" with its file name removed leaves the local "Folder"
    // directory.
    const auto drop = urlsOf({ QUrl::fromLocalFile(localFile("one.txt")),
        QUrl::fromLocalFile(localFile("private/VelmoraCache/cached.txt")),
        QUrl::fromLocalFile(localFile("private/VelmoraAndroidStaging/staged.jpg")),
        // A plain prefix test: a sibling whose name only begins like the cache is left out too.
        QUrl::fromLocalFile(localFile("private/VelmoraCache2/near.txt")), QUrl("https://example.com/page"),
        QUrl::fromLocalFile(localFile("Folder/inner.txt"))
            .adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash),
        QUrl::fromLocalFile(localFile("private/other/kept.txt")) });

    EXPECT_TRUE(target.validateDrop(*drop));
    EXPECT_EQ(target.dropUpdated(*drop), DropOperation::copy);
    EXPECT_TRUE(target.performDrop(*drop));

    // The cache, the staging folder and the near sibling are left out, and so is the web URL. The
    // folder goes up as one job.
    EXPECT_EQ(uploads(), QStringList({ "/Documents/one.txt", "/Documents/Folder", "/Documents/kept.txt" }));
    // The second job is "Folder", counted by the single file it holds.
    EXPECT_EQ(transfers.jobs().at(1).progress.totalFiles, 1); // the folder with its one file
}

// Both this pane and another pane are tried as the drag's source: each drag validates, is
// forbidden, and is not performed.
TEST_F(BrowserDropDelegateTest, ThePaneRefusesEveryDragOfABrowser)
{
    FileBrowserViewModel otherPane;
    const FileBrowserDropDelegate target(pane.get(), &transfers, local.path());

    for (const FileBrowserViewModel* from : { static_cast<const FileBrowserViewModel*>(pane.get()),
             static_cast<const FileBrowserViewModel*>(&otherPane) }) {
        const auto drag = ownDrag({ "a.txt" }, from);
        EXPECT_TRUE(target.validateDrop(*drag));
        EXPECT_EQ(target.dropUpdated(*drag), DropOperation::forbidden);
        EXPECT_FALSE(target.performDrop(*drag));
    }
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDropDelegateTest, ThePaneUploadsIntoTheFolderOnScreenAtTheDrop)
{
    // The pane moves to Trips after the target exists, so the destination is read at the drop.
    const FileBrowserDropDelegate target(pane.get(), &transfers, local.path() + "/private");
    const QFuture<void> opened = pane->navigateTo(QStringLiteral("/Documents/Trips"), true);
    ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));

    EXPECT_TRUE(target.performDrop(*urlsOf({ QUrl::fromLocalFile(localFile("one.txt")) })));

    EXPECT_EQ(uploads(), QStringList({ "/Documents/Trips/one.txt" }));
    // The job's own end, not an idle queue: the queue may still be idle when the wait begins.
    ASSERT_TRUE(waitUntil([&] { return hasEnded(transfers.jobs().at(0)); }));
    // The uploaded file's content is checked against what localFile wrote.
    EXPECT_EQ(transfers.jobs().at(0).status, TransferJob::TransferStatus::completed);
    EXPECT_EQ(device.container->readFile("/Documents/Trips/one.txt"), QByteArray("one.txt"));
}

TEST_F(BrowserDropDelegateTest, ThePaneRefusesDropsWhileItShowsNoEntries)
{
    const FileBrowserDropDelegate target(pane.get(), &transfers, local.path() + "/private");
    const auto drop = urlsOf({ QUrl::fromLocalFile(localFile("one.txt")) });

    // Another folder loads: the folder still on record is the one the user has left.
    device.container->holdNext("ReadDirectory", "/Documents/Trips");
    const QFuture<void> opening = pane->navigateTo(QStringLiteral("/Documents/Trips"), true);
    // The Trips listing is now held, so the pane is mid-navigation when the checks below run.
    ASSERT_TRUE(device.container->waitForHeldRead());
    // While the listing is held, drops are refused and nothing is queued.
    EXPECT_FALSE(target.acceptsDrops());
    EXPECT_FALSE(target.validateDrop(*drop));
    EXPECT_FALSE(target.performDrop(*drop));
    device.container->releaseRead();
    ASSERT_TRUE(waitUntil([&] { return opening.isFinished(); }));
    // Once the listing finishes, the pane accepts drops again.
    EXPECT_TRUE(target.acceptsDrops());

    // A folder missing on the phone shows its failure.
    const QFuture<void> missing = pane->navigateTo(QStringLiteral("/Documents/Gone"), true);
    ASSERT_TRUE(waitUntil([&] { return missing.isFinished(); }));
    // A failed listing leaves an error message, and drops stay refused while it shows.
    ASSERT_TRUE(pane->errorMessage());
    EXPECT_FALSE(target.validateDrop(*drop));
    EXPECT_FALSE(target.performDrop(*drop));
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

// ---- What a drag carries ----

TEST_F(BrowserDropDelegateTest, APressedEntryDragsTheSelectionOnlyWhenItIsPartOfASelectionOfTwoOrMore)
{
    // Maps the dragged entries to their names, in the order returned.
    const auto names = [](const QList<FileItem>& items) {
        QStringList result;
        for (const FileItem& item : items)
            result.append(item.name);
        return result;
    };
    // The names come back in listing order, folders first, not in the order selected.
    pane->setSelectedItems({ "/Documents/c.txt", "/Documents/Inbox", "/Documents/a.txt" });
    EXPECT_EQ(names(BrowserDragSource::itemsToDrag(shown("a.txt"), *pane)),
        QStringList({ "Inbox", "a.txt", "c.txt" }));
    // b.txt is not selected, so it is dragged alone.
    EXPECT_EQ(names(BrowserDragSource::itemsToDrag(shown("b.txt"), *pane)), QStringList({ "b.txt" }));
    pane->setSelectedItems({ "/Documents/a.txt" });
    // A selection of one is just the pressed entry.
    EXPECT_EQ(names(BrowserDragSource::itemsToDrag(shown("a.txt"), *pane)), QStringList({ "a.txt" }));
}

TEST_F(BrowserDropDelegateTest, ADragOfAnIOSPaneIsFetchedThroughItsAFCClient)
{
    const auto drag = ownDrag({ "a.txt", "Trips" });
    // An iOS pane's drag is a file-promise mime data with one promise per entry. Each promise
    // holds the pane's AFC client and the transfer queue that will fetch it.
    const auto* promises = qobject_cast<FilePromiseMimeData*>(drag.get());
    ASSERT_NE(promises, nullptr);
    ASSERT_EQ(promises->promises().size(), 2);
    for (const FilePromisePayload& promise : promises->promises()) {
        EXPECT_FALSE(promise.isAndroid());
        EXPECT_EQ(promise.afcClient(), pane->afcClient());
        EXPECT_EQ(promise.transferVM(), &transfers);
    }
    // Promises keep the order of the names passed, so the second one is the Trips folder.
    EXPECT_TRUE(promises->promises().at(1).item().isDirectory);
    // isFrom matches on both the pane and the device's udid.
    EXPECT_TRUE(promises->isFrom(*pane, SimulatedAppDevice::udid));
}

} // namespace
