// Drag and drop on the browser's list, offscreen, over an app container of the simulated iPhone: entries
// dragged out become files fetched through the window's transfer queue, local files dropped on the
// pane or on a folder row become uploads into the right folder, and the browser's own drags are refused
// where they would move nothing. Drags are synthetic: the drag runner takes the drag's data instead of
// the platform's drag loop, and drops are QDrag… events sent to the table.

#include "BrowserViewTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/BrowserDragSource.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "Views/Browser/EntryDragHandler.h"
#include "Views/Browser/EntryDropHandler.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace BrowserViewTesting;

namespace {

// Byte i is seed + i % 23, so the bytes cycle through 23 values. For example, seed 'a' gives 'a'
// at index 0 and 'b' at index 24. Contents made with different seeds or sizes never compare equal.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char(seed + index % 23);
    return bytes;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a missing file fails the comparison
    // instead of matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move names no changed button, while buttons still says the left one is held; press and
    // release name the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// What a drop target answered to one synthetic drag.
struct DropAnswer {
    // When the enter is refused, dragOver stops there, and the later fields keep their defaults.
    bool enterAccepted = false;
    bool moveAccepted = false;
    // The action the target set on the move event; it stays IgnoreAction if the move was never
    // sent.
    Qt::DropAction proposed = Qt::IgnoreAction;
    bool dropAccepted = false;
};

class BrowserDragAndDropTest : public ::testing::Test {
protected:
    // Documents gets a.txt, b.txt and c.txt of 3000, 70000 and 1500000 bytes, Trips holding x.txt,
    // and an empty Inbox. The phone's udid is the simulated device's, so the browser reaches this
    // container.
    BrowserDragAndDropTest()
    {
        device.container->writeFile("/Documents/a.txt", pattern(3000, 'a'));
        device.container->writeFile("/Documents/b.txt", pattern(70'000, 'b'));
        device.container->writeFile("/Documents/c.txt", pattern(1'500'000, 'c'));
        device.container->writeFile("/Documents/Trips/x.txt", "x");
        device.container->makeFolder("/Documents/Inbox");
        phone.udid = SimulatedAppDevice::udid;
        phone.deviceName = QStringLiteral("Ana's iPhone");
    }

    void TearDown() override
    {
        // Same order as the Android fixture: idle queue, drag folders removed, follow-up listing
        // ended, browser destroyed, background work and events flushed.
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        for (const QString& folder : dragFolders)
            QDir(folder).removeRecursively();
        // A finished transfer lists the folder again: that listing must not outlive the phone.
        if (browser)
            EXPECT_TRUE(waitUntil([&] { return !browser->viewModel().isLoading(); }));
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
    }

    // A pane at /Documents, showing Inbox, Trips, a.txt, b.txt and c.txt, with its window's queue.
    std::unique_ptr<FileBrowserView> openPane(TransferViewModel& queue)
    {
        // The inputs pick the simulated app by its bundle id and open at /Documents. The pane uses
        // the queue passed in, so two panes can use two queues.
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        inputs.initialPath = QStringLiteral("/Documents");
        auto pane
            = std::make_unique<FileBrowserView>(inputs, FileBrowserController::Environment {}, queue, panels);
        pane->resize(900, 700);
        pane->show();
        EXPECT_TRUE(waitForContent(*pane, "fileTableView"));
        // Five rows are awaited: the two folders first, then the three files.
        EXPECT_TRUE(waitUntil([&] { return rowNames(*pane).size() == 5; }));
        EXPECT_EQ(rowNames(*pane), QStringList({ "Inbox", "Trips", "a.txt", "b.txt", "c.txt" }));
        return pane;
    }

    // The browser at /Documents; drags are taken here.
    FileBrowserView& openDocuments()
    {
        browser = openPane(transfers);
        // The pixmap is kept too, so a test can check that a drag image was made.
        browser->tableView()->dragHandler().setDragRunner(
            [this](QWidget&, std::unique_ptr<QMimeData> mimeData, const QPixmap& pixmap) {
                dragImage = pixmap;
                dragged.reset(qobject_cast<FilePromiseMimeData*>(mimeData.release()));
            });
        return *browser;
    }

    QWidget* viewport() { return browser->tableView()->viewport(); }

    // Presses the name cell of an entry and moves the pointer by distance points with the button held.
    void pressAndMove(const QString& name, int distance, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint start = cellOf(*browser, name);
        sendMouse(viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
        // The move is along x by distance points, with the button and modifiers still held.
        sendMouse(viewport(), QEvent::MouseMove, start + QPoint(distance, 0), Qt::LeftButton, modifiers);
    }
    void release(const QString& name)
    {
        sendMouse(viewport(), QEvent::MouseButtonRelease, cellOf(*browser, name), Qt::NoButton);
    }

    // The files a receiver of the drag gets, each remembered for removal.
    QStringList receivedFiles()
    {
        QStringList files;
        // Calling urls() is what starts the downloads for the promise. The folder of each file is
        // remembered for removal in TearDown.
        for (const QUrl& url : dragged->urls()) {
            files.append(url.toLocalFile());
            dragFolders.insert(QFileInfo(url.toLocalFile()).absolutePath());
        }
        return files;
    }

    // Offers both copy and move, so the target's choice shows in proposed. With release false, no
    // drop is sent and the drag stays over the target, which lets a test check the outlined
    // folder.
    DropAnswer dragOver(QWidget* target, QPoint pos, const QMimeData& mimeData, bool release = true)
    {
        DropAnswer answer;
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        answer.enterAccepted = enter.isAccepted();
        if (!answer.enterAccepted)
            return answer;
        QDragMoveEvent move(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        answer.moveAccepted = move.isAccepted();
        answer.proposed = move.dropAction();
        if (!release)
            return answer;
        QDropEvent drop(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        answer.dropAccepted = drop.isAccepted();
        return answer;
    }

    // Local files dragged in from the file manager.
    QMimeData* localFiles(const QStringList& names)
    {
        // Each file is created in the temporary folder with the content "local " plus its name;
        // one.txt, for example, holds "local one.txt".
        QList<QUrl> urls;
        for (const QString& name : names) {
            const QString path = local.filePath(name);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("local " + name.toUtf8());
            urls.append(QUrl::fromLocalFile(path));
        }
        // The fixture owns the mime data, so the returned pointer stays valid for the whole test
        // and a test may change its urls.
        auto* mimeData = new QMimeData;
        mimeData->setUrls(urls);
        ownedMimeData.emplace_back(mimeData);
        return mimeData;
    }

    QPoint background()
    {
        // 200 points below the name cell of c.txt, the last row, lands on empty space in the
        // table.
        const QPoint last = cellOf(*browser, "c.txt");
        return { last.x(), last.y() + 200 };
    }

    QStringList uploadDestinations() const
    {
        QStringList destinations;
        for (const TransferJob& job : transfers.jobs()) {
            if (job.type == TransferJob::TransferType::upload)
                destinations.append(job.destinationPath);
        }
        return destinations;
    }

    // Members are destroyed in reverse order. The drag data and the browser go before the queue
    // and the panels, and the simulated device goes last.
    SimulatedAppDevice device;
    DeviceInfo phone;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> browser;
    std::unique_ptr<FilePromiseMimeData> dragged;
    QPixmap dragImage;
    QSet<QString> dragFolders;
    std::vector<std::unique_ptr<QMimeData>> ownedMimeData;
};

// ---- Drags out ----

TEST_F(BrowserDragAndDropTest, APaneThatGoesDuringItsDragIsNotTouchedAfterIt)
{
    openDocuments();
    const QPointer<QWidget> source = viewport();
    // This runner destroys the pane before keeping the data, as an unplugged phone would during a
    // real drag.
    browser->tableView()->dragHandler().setDragRunner(
        [this](QWidget&, std::unique_ptr<QMimeData> mimeData, const QPixmap&) {
            // The phone is unplugged mid-drag: the pane goes inside the drag's own event loop.
            browser.reset();
            dragged.reset(qobject_cast<FilePromiseMimeData*>(mimeData.release()));
        });
    pressAndMove("a.txt", 20);
    // The viewport went with the pane, and the drag's data no longer points to a source pane.
    EXPECT_TRUE(source.isNull());
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->sourcePane(), nullptr);
}

TEST_F(BrowserDragAndDropTest, ADragThatGoesWhileItsFilesArriveHandsOutNothingAndStopsTheirDownload)
{
    openDocuments();
    pressAndMove("b.txt", 20);
    release("b.txt");
    ASSERT_NE(dragged, nullptr);
    FilePromiseMimeData* data = dragged.get();
    // The phone holds the download once it has begun; meanwhile the receiver gives up and finishes its
    // drop, and the platform lets go of the drag's data.
    device.container->holdNextRead();
    QString dragFolder;
    // The handler runs during urls(). It records the job's folder, waits until the download is
    // stopped mid-read, then posts the deletion of the drag's data to the event loop. Because
    // dragged is already null when urls() returns, that loop ran meanwhile.
    QObject::connect(data, &FilePromiseMimeData::promisesRequested, data, [&, data] {
        for (const TransferJob& job : transfers.jobs()) {
            if (data->jobIds().contains(job.id))
                dragFolder = QFileInfo(job.destinationPath).absolutePath();
        }
        dragFolders.insert(dragFolder);
        ASSERT_TRUE(device.container->waitForHeldRead());
        QTimer::singleShot(0, [this] { dragged.reset(); });
    });

    const QList<QUrl> urls = data->urls();
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(dragged, nullptr);
    // The read is released only after the data is gone; the download must then end Cancelled and
    // leave no folder behind.
    device.container->releaseRead();
    ASSERT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(statusesOf(transfers), QStringList({ "Cancelled" }));
    ASSERT_FALSE(dragFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dragFolder)) << "nothing of the download stays";
}

TEST_F(BrowserDragAndDropTest, DraggingOneEntryOutGivesTheDevicesFileWhenTheReceiverAsks)
{
    FileBrowserView& view = openDocuments();

    pressAndMove("b.txt", 10);
    release("b.txt");

    // The press on b.txt selected it alone, and the drag left that selection unchanged.
    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/Documents/b.txt" }));
    ASSERT_TRUE(dragged);
    EXPECT_FALSE(dragImage.isNull());
    EXPECT_EQ(dragged->itemIds(), QStringList({ "/Documents/b.txt" }));
    EXPECT_TRUE(transfers.jobs().isEmpty()); // nothing is fetched before a receiver asks
    const QStringList files = receivedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.at(0)).fileName(), "b.txt");
    // The received file holds the same bytes as the container's file.
    EXPECT_EQ(contentOf(files.at(0)), *device.container->readFile("/Documents/b.txt"));
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Completed" }));
    // The download job's destination is exactly the file handed to the receiver.
    EXPECT_EQ(transfers.jobs().at(0).destinationPath, files.at(0));
}

TEST_F(BrowserDragAndDropTest, DraggingASelectedEntryTakesTheWholeSelectionInDisplayOrder)
{
    FileBrowserView& view = openDocuments();
    clickRow(view, "c.txt");
    clickRow(view, "a.txt", Qt::ControlModifier);
    clickRow(view, "Trips", Qt::ControlModifier);

    pressAndMove("c.txt", 12);
    release("c.txt");

    ASSERT_TRUE(dragged);
    // The entries come in display order (Trips, a.txt, c.txt), not in click order (c.txt, a.txt,
    // Trips).
    EXPECT_EQ(
        dragged->itemIds(), QStringList({ "/Documents/Trips", "/Documents/a.txt", "/Documents/c.txt" }));
    // The press on a selected entry clicked nothing: the selection is still whole.
    EXPECT_EQ(view.viewModel().selectedItems().size(), 3);
    const QStringList files = receivedFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(contentOf(files.at(1)), *device.container->readFile("/Documents/a.txt"));
    EXPECT_EQ(contentOf(files.at(2)), *device.container->readFile("/Documents/c.txt"));
    // Trips is a folder: it arrives as a folder with x.txt inside.
    EXPECT_EQ(contentOf(files.at(0) + "/x.txt"), "x");
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Completed", "Completed", "Completed" }));
}

TEST_F(BrowserDragAndDropTest, AnUnselectedEntryIsDraggedAloneAndAFourPointMoveIsAClick)
{
    FileBrowserView& view = openDocuments();
    clickRow(view, "a.txt");
    clickRow(view, "b.txt", Qt::ControlModifier);

    // A 4-point move is no drag, and the press on the unselected c.txt has already selected it
    // alone.
    pressAndMove("c.txt", 4);
    EXPECT_FALSE(dragged);
    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/Documents/c.txt" }));
    // Moving on to 5 points from the press starts the drag, carrying only c.txt.
    sendMouse(viewport(), QEvent::MouseMove, cellOf(view, "c.txt") + QPoint(5, 0), Qt::LeftButton);
    release("c.txt");

    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->itemIds(), QStringList({ "/Documents/c.txt" }));
}

TEST_F(BrowserDragAndDropTest, APlainClickOnASelectedEntryNarrowsTheSelectionAtTheRelease)
{
    FileBrowserView& view = openDocuments();
    clickRow(view, "a.txt");
    clickRow(view, "b.txt", Qt::ControlModifier);

    sendMouse(viewport(), QEvent::MouseButtonPress, cellOf(view, "a.txt"), Qt::LeftButton);
    // The press on a selected row keeps the whole selection, so a drag that follows could carry
    // both.
    EXPECT_EQ(view.viewModel().selectedItems().size(), 2);
    release("a.txt");

    EXPECT_EQ(view.viewModel().selectedItems(), QSet<QString>({ "/Documents/a.txt" }));
    EXPECT_FALSE(dragged);
}

TEST_F(BrowserDragAndDropTest, CancellingTheRunningDownloadAnswersThePromise)
{
    openDocuments();
    pressAndMove("c.txt", 10);
    ASSERT_TRUE(dragged);
    device.container->holdNextRead();
    // While the download is stopped mid-read, the handler cancels its job and then releases the
    // read.
    QObject::connect(dragged.get(), &FilePromiseMimeData::promisesRequested, [&] {
        ASSERT_TRUE(device.container->waitForHeldRead());
        transfers.cancelJob(dragged->jobIds().at(0));
        device.container->releaseRead();
    });

    // The cancelled promise gives the receiver no files and records one failure.
    EXPECT_TRUE(receivedFiles().isEmpty());
    ASSERT_EQ(dragged->failures().size(), 1);
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Cancelled" }));
}

// ---- Drops in ----

TEST_F(BrowserDragAndDropTest, LocalFilesDroppedOnTheBackgroundGoIntoTheFolderOnScreen)
{
    openDocuments();

    const DropAnswer answer = dragOver(viewport(), background(), *localFiles({ "one.txt", "two.txt" }));

    EXPECT_TRUE(answer.dropAccepted);
    // Copy is proposed even though move is offered, because local files are copied onto the phone.
    EXPECT_EQ(answer.proposed, Qt::CopyAction);
    EXPECT_EQ(uploadDestinations(), QStringList({ "/Documents/one.txt", "/Documents/two.txt" }));
    ASSERT_TRUE(waitUntilEnded(transfers));
    EXPECT_EQ(device.container->readFile("/Documents/two.txt"), QByteArray("local two.txt"));
}

TEST_F(BrowserDragAndDropTest, LocalFilesDroppedOnAFileRowGoIntoTheFolderOnScreen)
{
    openDocuments();

    const DropAnswer answer = dragOver(viewport(), cellOf(*browser, "a.txt", 2), *localFiles({ "one.txt" }));

    EXPECT_TRUE(answer.dropAccepted);
    // A file row is no folder, so the drop goes into the folder on screen.
    EXPECT_EQ(uploadDestinations(), QStringList({ "/Documents/one.txt" }));
}

TEST_F(BrowserDragAndDropTest, LocalFilesDroppedOnAFolderRowGoIntoThatFolder)
{
    openDocuments();
    QTemporaryDir folder;
    QFile inside(folder.filePath("inside.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("in a folder");
    inside.close();
    QMimeData* mimeData = localFiles({ "one.txt" });
    // A local folder and a non-file URL are added. The folder becomes one upload, and the web URL
    // gives none, so there are two destinations.
    mimeData->setUrls(
        mimeData->urls() << QUrl::fromLocalFile(folder.path()) << QUrl("https://example.com/x"));

    const DropAnswer answer = dragOver(viewport(), cellOf(*browser, "Trips", 1), *mimeData);

    EXPECT_TRUE(answer.dropAccepted);
    EXPECT_EQ(answer.proposed, Qt::CopyAction);
    const QString folderName = QFileInfo(folder.path()).fileName();
    EXPECT_EQ(
        uploadDestinations(), QStringList({ "/Documents/Trips/one.txt", "/Documents/Trips/" + folderName }));
    ASSERT_TRUE(waitUntilEnded(transfers));
    // The folder's contents arrive under its own name inside Trips.
    EXPECT_EQ(device.container->readFile("/Documents/Trips/" + folderName + "/inside.txt"),
        QByteArray("in a folder"));
}

TEST_F(BrowserDragAndDropTest, AFolderRowIsOutlinedWhileADropWouldGoIntoIt)
{
    openDocuments();
    const EntryDropHandler& handler = browser->tableView()->dropHandler();
    QMimeData* mimeData = localFiles({ "one.txt" });

    // Without a drop, the drag stays over Inbox, which becomes the outlined folder.
    dragOver(viewport(), cellOf(*browser, "Inbox"), *mimeData, false);
    EXPECT_EQ(handler.targetedFolderId(), QString("/Documents/Inbox"));
    QDragMoveEvent move(cellOf(*browser, "a.txt"), Qt::CopyAction, mimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &move);
    // Moving onto a file row clears the outline, and leaving the viewport clears it as well.
    EXPECT_EQ(handler.targetedFolderId(), std::nullopt);
    dragOver(viewport(), cellOf(*browser, "Trips"), *mimeData, false);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport(), &leave);
    EXPECT_EQ(handler.targetedFolderId(), std::nullopt);
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDragAndDropTest, TheBrowsersOwnDragIsRefusedOnTheBackgroundAndOnAFileRow)
{
    FileBrowserView& view = openDocuments();
    pressAndMove("a.txt", 10);
    ASSERT_TRUE(dragged);

    // Dropped on this folder's background or one of its file rows, the browser's own entries would
    // stay where they are, so both move and drop are refused.
    for (const QPoint pos : { background(), cellOf(view, "b.txt") }) {
        const DropAnswer answer = dragOver(viewport(), pos, *dragged);
        EXPECT_FALSE(answer.moveAccepted);
        EXPECT_FALSE(answer.dropAccepted);
    }
    // Neither a download nor a move was started.
    EXPECT_TRUE(dragged->jobIds().isEmpty());
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDragAndDropTest, TheBrowsersOwnDragIsRefusedOnASelectedFolderItCarries)
{
    FileBrowserView& view = openDocuments();
    clickRow(view, "Trips");
    clickRow(view, "a.txt", Qt::ControlModifier);
    pressAndMove("a.txt", 10);
    ASSERT_TRUE(dragged);

    // Trips is one of the dragged entries, so it is neither a target nor outlined.
    const DropAnswer answer = dragOver(viewport(), cellOf(view, "Trips"), *dragged);

    EXPECT_FALSE(answer.moveAccepted);
    EXPECT_FALSE(answer.dropAccepted);
    EXPECT_EQ(view.tableView()->dropHandler().targetedFolderId(), std::nullopt);
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDragAndDropTest, TheBrowsersOwnDragOntoAnotherFolderMovesExactlyTheDraggedEntries)
{
    FileBrowserView& view = openDocuments();
    clickRow(view, "a.txt");
    clickRow(view, "c.txt", Qt::ControlModifier);
    pressAndMove("c.txt", 10);
    ASSERT_TRUE(dragged);
    // The selection changes while the drag is under way: what the drag carries is what moves.
    view.viewModel().setSelectedItems({ "/Documents/b.txt" });

    const DropAnswer answer = dragOver(viewport(), cellOf(view, "Inbox", 2), *dragged);

    EXPECT_TRUE(answer.moveAccepted);
    // Move is proposed for the browser's own entries dropped on another folder in the same pane.
    EXPECT_EQ(answer.proposed, Qt::MoveAction);
    EXPECT_TRUE(answer.dropAccepted);
    // After the move the listing is left with Inbox, Trips and b.txt.
    ASSERT_TRUE(waitUntil([&] { return rowNames(view) == QStringList({ "Inbox", "Trips", "b.txt" }); }));
    EXPECT_EQ(device.container->readFile("/Documents/Inbox/a.txt"), pattern(3000, 'a'));
    EXPECT_TRUE(device.container->exists("/Documents/Inbox/c.txt"));
    EXPECT_TRUE(device.container->exists("/Documents/b.txt"));
    EXPECT_TRUE(dragged->jobIds().isEmpty()); // nothing was fetched for the move
    EXPECT_TRUE(transfers.jobs().isEmpty());
}

TEST_F(BrowserDragAndDropTest, APaneThatGoesWhileADropOnItsFolderRowWaitsIsNotTouchedAfterIt)
{
    // An entry of one window's pane dropped on a folder row of another window's pane: the phone holds
    // the promised file, and meanwhile the target pane goes (its window closes).
    openDocuments();
    pressAndMove("b.txt", 20);
    release("b.txt");
    ASSERT_NE(dragged, nullptr);
    TransferViewModel otherQueue;
    std::unique_ptr<FileBrowserView> other = openPane(otherQueue);
    const QPointer<QWidget> target = other->tableView()->viewport();
    const QPoint inbox = cellOf(*other, "Inbox");
    device.container->holdNextRead();
    // When the promise is asked for, the download folders are recorded. On the next loop turn the
    // other pane is deleted, and the held read is released only once that pane is destroyed, so
    // the download finishes after its target has gone.
    QObject::connect(dragged.get(), &FilePromiseMimeData::promisesRequested, [this, &other] {
        for (const TransferJob& job : transfers.jobs())
            dragFolders.insert(QFileInfo(job.destinationPath).absolutePath());
        QTimer::singleShot(0, [this, &other] {
            QObject::connect(other.get(), &QObject::destroyed, [this] { device.container->releaseRead(); });
            other.release()->deleteLater();
        });
    });

    const DropAnswer answer = dragOver(target, inbox, *dragged);

    EXPECT_TRUE(target.isNull());
    // The drop is still accepted and the download completes, but nothing is queued for the pane
    // that went.
    EXPECT_TRUE(answer.dropAccepted);
    EXPECT_TRUE(otherQueue.jobs().isEmpty()); // nothing is uploaded into a pane that went
    EXPECT_EQ(statusesOf(transfers), QStringList({ "Completed" }));
}

TEST_F(BrowserDragAndDropTest, TheContentStatesTakeDropsIntoTheFolderOnScreen)
{
    openDocuments();
    // A search that matches nothing shows the no-results page instead of the listing.
    browser->viewModel().setSearchText(QStringLiteral("nothing matches"));
    ASSERT_TRUE(waitForContent(*browser, "noSearchResultsState"));
    auto* content = browser->findChild<QStackedWidget*>(QStringLiteral("browserContent"));
    ASSERT_NE(content, nullptr);

    // The drop goes to the stacked content itself, which takes it for the folder on screen.
    const DropAnswer answer = dragOver(content, content->rect().center(), *localFiles({ "one.txt" }));

    EXPECT_TRUE(answer.dropAccepted);
    EXPECT_EQ(uploadDestinations(), QStringList({ "/Documents/one.txt" }));
}

// While the pane shows no entries, a drag from another program cannot drop on its content: the folder on
// record is the one the user has left (another folder loads), or one missing on the phone.
TEST_F(BrowserDragAndDropTest, ThePagesWithoutEntriesRefuseDrops)
{
    openDocuments();
    auto* content = browser->findChild<QStackedWidget*>(QStringLiteral("browserContent"));
    ASSERT_NE(content, nullptr);
    QMimeData* files = localFiles({ "one.txt" });

    // Holding the listing of Trips keeps the pane on its loading page after the double click.
    device.container->holdNext("ReadDirectory", "/Documents/Trips");
    doubleClickRow(*browser, "Trips");
    ASSERT_TRUE(device.container->waitForHeldRead());
    ASSERT_TRUE(waitForContent(*browser, "loadingState"));
    QWidget* loading = content->currentWidget();
    const DropAnswer whileLoading = dragOver(loading, loading->rect().center(), *files);
    EXPECT_FALSE(whileLoading.enterAccepted) << "the drag shows it cannot drop there";
    device.container->releaseRead();
    ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
    ASSERT_EQ(browser->viewModel().currentPath(), "/Documents/Trips");

    // Inbox is removed from disk, so navigating to it shows the error page.
    ASSERT_TRUE(QDir(device.container->localPath("/Documents/Inbox")).removeRecursively());
    browser->viewModel().navigateTo(QStringLiteral("/Documents/Inbox"), true);
    ASSERT_TRUE(waitForContent(*browser, "errorState"));
    QWidget* failure = content->currentWidget();
    const DropAnswer onTheFailure = dragOver(failure, failure->rect().center(), *files);
    EXPECT_FALSE(onTheFailure.enterAccepted);

    EXPECT_TRUE(uploadDestinations().isEmpty());
    // No write request reached the phone from either refused drag.
    EXPECT_TRUE(device.container->requests("FileWrite").isEmpty());
}

// While the pane lists again the very folder it shows (after an upload into it has ended, or after
// Refresh), a file dragged in from another program and dropped on its content goes into that folder.
TEST_F(BrowserDragAndDropTest, ADropWhileTheFolderOnScreenIsListedAgainGoesIntoIt)
{
    openDocuments();
    auto* content = browser->findChild<QStackedWidget*>(QStringLiteral("browserContent"));
    ASSERT_NE(content, nullptr);
    struct Case {
        const char* name;
        bool afterUpload;
        const char* dropped;
    };
    // Case one holds the listing that follows an upload into /Documents; case two holds the
    // listing that Refresh starts. Each drops a different file.
    for (const Case& test :
        { Case { "after an upload", true, "late.txt" }, Case { "after Refresh", false, "later.txt" } }) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(waitUntilEnded(transfers));
        // With completed jobs cleared, the last upload destination is this case's drop.
        transfers.clearCompleted();
        // The hold is armed before the upload or Refresh, so it catches the listing they start.
        device.container->holdNext("ReadDirectory", "/Documents");
        if (test.afterUpload)
            browser->controller().upload({ localFiles({ "first.txt" })->urls().first().toLocalFile() });
        else
            action(*browser, "refreshAction")->trigger();
        ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
        // For Refresh there is no transfer, so this passes at once.
        ASSERT_TRUE(waitUntilEnded(transfers)) << "the listing held is the one after the upload";

        // Whatever the content shows meanwhile: the listing, or the loading page.
        QWidget* shown = content->currentWidget();
        const bool listing = shown == browser->tableView();
        // The drop goes to the viewport's background if the listing shows, and otherwise to the
        // page shown.
        QWidget* target = listing ? viewport() : shown;
        const DropAnswer answer = dragOver(
            target, listing ? background() : shown->rect().center(), *localFiles({ test.dropped }));
        EXPECT_TRUE(answer.dropAccepted) << "showing " << browser->currentContentName().toStdString();
        EXPECT_EQ(uploadDestinations().last(), QString("/Documents/") + test.dropped);

        // Releasing the held listing lets it end, and a later listing shows the dropped file.
        device.container->releaseRead();
        ASSERT_TRUE(waitUntilEnded(transfers));
        EXPECT_EQ(device.container->readFile(QString("/Documents/") + test.dropped),
            QByteArray("local ") + test.dropped);
        ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).contains(test.dropped); }));
    }
}

} // namespace
