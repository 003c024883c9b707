// Drag and drop on the browser's list of an Android phone, offscreen, through the real Android file
// service: over MTP against the simulated phone and through the fake adb tool in Turbo Mode. Entries
// dragged out are fetched by Android download jobs; dropped local files become Android uploads.

#include "BrowserViewTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "Views/Browser/EntryDragHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStackedWidget>

#include <atomic>
#include <functional>
#include <memory>

using namespace DeviceFileServiceTesting;
using namespace BrowserViewTesting;

namespace {

class BrowserDragAndDropAndroidTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        // The queue is built after the base SetUp because its backend wraps service(), which the
        // base fixture provides.
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    void TearDown() override
    {
        // Teardown order: wait until the queue is idle, remove the folders where dragged files
        // landed, let the browser's follow-up listing end, then destroy the browser and flush
        // background work and posted events, and only then drop the queue and the base fixture,
        // since the browser was built on this queue.
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        for (const QString& folder : dragFolders)
            QDir(folder).removeRecursively();
        // A finished transfer lists the folder again: that listing must not outlive the phone.
        if (browser)
            EXPECT_TRUE(waitUntil([&] { return !browser->viewModel().isLoading(); }));
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        TransferFixture::TearDown();
    }

    // The browser at /sdcard/DCIM, listing Camera, a.jpg and b.jpg.
    FileBrowserView& openDCIM(const DeviceInfo& device)
    {
        // Rows are awaited separately because the table page can show before the listing has
        // filled it; exactly three rows are expected.
        browser = shownAndroidBrowser(service(), *transfers, panels, device, QStringLiteral("/sdcard/DCIM"));
        EXPECT_TRUE(waitForContent(*browser, "fileTableView"));
        EXPECT_TRUE(waitUntil([&] { return rowNames(*browser).size() == 3; }));
        EXPECT_EQ(rowNames(*browser), QStringList({ "Camera", "a.jpg", "b.jpg" }));
        // Replacing the drag runner keeps a platform drag loop from running: the runner only keeps
        // the drag's data, and dragged stays null if that data is not FilePromiseMimeData.
        browser->tableView()->dragHandler().setDragRunner(
            [this](QWidget&, std::unique_ptr<QMimeData> mimeData, const QPixmap&) {
                dragged.reset(qobject_cast<FilePromiseMimeData*>(mimeData.release()));
            });
        return *browser;
    }

    // Selects both pictures and drags them out; returns the files a receiver gets.
    QStringList dragBothPicturesOut(FileBrowserView& view)
    {
        // The Shift-click extends the selection from a.jpg to b.jpg. The press then lands on an
        // already selected row, so the drag carries both pictures.
        clickRow(view, "a.jpg");
        clickRow(view, "b.jpg", Qt::ShiftModifier);
        QWidget* viewport = view.tableView()->viewport();
        const QPoint start = cellOf(view, "b.jpg");
        QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        // An 8-point move with the button held starts the drag, and the runner is called inside
        // this sendEvent.
        const QPoint end = start + QPoint(0, 8);
        QMouseEvent move(
            QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        EXPECT_TRUE(dragged);
        if (!dragged)
            return {};
        QStringList files;
        // Reading urls() is what makes the promise deliver through download jobs. The folder of
        // each returned file is remembered so TearDown can remove it.
        for (const QUrl& url : dragged->urls()) {
            files.append(url.toLocalFile());
            dragFolders.insert(QFileInfo(url.toLocalFile()).absolutePath());
        }
        return files;
    }

    // Drops local files on the viewport at pos once the listing shows (the downloads just ended list the
    // folder again, and the loading page refuses drops); returns whether the drop was taken.
    bool dropLocalFiles(FileBrowserView& view, const QPoint& pos, const QStringList& paths)
    {
        if (!waitUntil([&] { return !view.viewModel().isLoading(); })
            || !waitForContent(view, "fileTableView"))
            return false;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        QMimeData mimeData;
        mimeData.setUrls(urls);
        QWidget* viewport = view.tableView()->viewport();
        // Enter, move and drop are sent in the order a real drag delivers them. Only the drop's
        // acceptance is reported.
        QDragEnterEvent enter(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    // Drops local files on what the content shows now, the listing or another page; returns whether the
    // drop was taken.
    static bool dropOnContent(FileBrowserView& view, const QStringList& paths)
    {
        // browserContent is the stacked widget that switches between the listing and the other
        // pages. Without it, the drop counts as refused.
        auto* content = view.findChild<QStackedWidget*>(QStringLiteral("browserContent"));
        if (!content)
            return false;
        QWidget* target = content->currentWidget();
        QPoint pos = target->rect().center();
        // On the listing, events go to the viewport at 200 points below b.jpg, the last row. That
        // point is empty space, so the drop targets the folder on screen rather than a row.
        if (target == view.tableView()) {
            target = view.tableView()->viewport();
            pos = cellOf(view, "b.jpg") + QPoint(0, 200);
        }
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        QMimeData mimeData;
        mimeData.setUrls(urls);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // A refused enter ends the drag the way a platform does, so no move or drop is sent.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // An upload into the folder on screen ends, and the listing of the folder that follows it is held
    // on the phone (holdListing arms the hold); meanwhile one more file is dropped on the pane: it is
    // taken and goes into the folder.
    void dropWhileListedAfterAnUpload(FileBrowserView& view, const std::function<void()>& holdListing,
        const std::function<bool()>& isHolding, const std::function<void()>& release)
    {
        // The hold is armed before the upload starts, so the listing that follows the upload is
        // the one caught.
        holdListing();
        view.controller().upload({ localFile("up/first.txt", "first") });
        // A fatal assertion here returns only from this helper; the calling test goes on to its
        // own checks.
        ASSERT_TRUE(waitUntil(isHolding));
        ASSERT_EQ(statusesOf(*transfers), QStringList({ "Completed" }))
            << "the listing held follows the upload";

        // The pane may show the listing or the loading page while the listing is held; the message
        // names which one.
        EXPECT_TRUE(dropOnContent(view, { localFile("up/late.txt", "late") }))
            << "showing " << view.currentContentName().toStdString();
        // Both destinations are in DCIM: the late drop went into the folder being listed again,
        // and not into a row under the pointer.
        EXPECT_EQ(uploadDestinations(), QStringList({ "/sdcard/DCIM/first.txt", "/sdcard/DCIM/late.txt" }));
        // Releasing the held listing lets it finish; the second upload then ends, and a later
        // listing shows late.txt.
        release();
        ASSERT_TRUE(waitUntilEnded(*transfers));
        EXPECT_EQ(statusesOf(*transfers), QStringList({ "Completed", "Completed" }));
        ASSERT_TRUE(waitUntil([&] { return rowNames(view).contains("late.txt"); }));
    }

    // Collects destination paths of upload jobs in queue order, skipping the download jobs made by
    // drags out.
    QStringList uploadDestinations() const
    {
        QStringList destinations;
        for (const TransferJob& job : transfers->jobs()) {
            if (job.type == TransferJob::TransferType::upload)
                destinations.append(job.destinationPath);
        }
        return destinations;
    }

    // Held by pointer so it can be created in SetUp after service() exists and destroyed before
    // the base fixture tears down.
    std::unique_ptr<TransferViewModel> transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
    std::unique_ptr<FilePromiseMimeData> dragged;
    // A set, so several files landing in one folder cause one removal.
    QSet<QString> dragFolders;
    // The two contents differ in size (5000 and 200000 bytes), so swapped or truncated files fail
    // the comparisons.
    const QByteArray a = pattern(5000), b = pattern(200'000);
};

TEST_F(BrowserDragAndDropAndroidTest, DraggedOutAndDroppedInOverMTP)
{
    phone.addFile(storage, dcim, "a.jpg", toBytes(a));
    phone.addFile(storage, dcim, "b.jpg", toBytes(b));
    phone.addFolder(storage, dcim, "Camera");
    FileBrowserView& view = openDCIM(androidDevice(ProtocolMode::mtp));

    const QStringList files = dragBothPicturesOut(view);
    ASSERT_EQ(files.size(), 2);
    // Files come in display order, so a.jpg is first.
    EXPECT_EQ(QFileInfo(files.at(0)).fileName(), "a.jpg");
    EXPECT_EQ(contentOf(files.at(0)), a);
    EXPECT_EQ(contentOf(files.at(1)), b);
    // One Completed download job per dragged picture.
    EXPECT_EQ(statusesOf(*transfers), QStringList({ "Completed", "Completed" }));

    const QString upload = localFile("up/new.txt", "new");
    // Dropping on the Camera row sends the upload into that folder instead of DCIM.
    ASSERT_TRUE(dropLocalFiles(view, cellOf(view, "Camera"), { upload }));
    EXPECT_EQ(uploadDestinations(), QStringList({ "/sdcard/DCIM/Camera/new.txt" }));
    ASSERT_TRUE(waitUntilEnded(*transfers));
    EXPECT_EQ(transfers->jobs().last().status, TransferJob::TransferStatus::completed);
    EXPECT_TRUE(phone.find(storage, "DCIM/Camera/new.txt").has_value());
}

TEST_F(BrowserDragAndDropAndroidTest, DraggedOutAndDroppedInInTurboMode)
{
    ASSERT_TRUE(fake.makeFolder("DCIM/Camera"));
    ASSERT_TRUE(fake.writeFile("DCIM/a.jpg", a));
    ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", b));
    FileBrowserView& view = openDCIM(androidDevice(ProtocolMode::adbTurbo));

    const QStringList files = dragBothPicturesOut(view);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(contentOf(files.at(0)), a);
    EXPECT_EQ(contentOf(files.at(1)), b);

    const QString upload = localFile("up/new.txt", "new");
    // 200 points below the last row is background, so the upload goes into DCIM itself.
    const QPoint below = cellOf(view, "b.jpg") + QPoint(0, 200);
    ASSERT_TRUE(dropLocalFiles(view, below, { upload }));
    EXPECT_EQ(uploadDestinations(), QStringList({ "/sdcard/DCIM/new.txt" }));
    ASSERT_TRUE(waitUntilEnded(*transfers));
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/new.txt")), "new");
}

TEST_F(BrowserDragAndDropAndroidTest, ADropWhileTheFolderIsListedAgainAfterAnUploadGoesIntoItOverMTP)
{
    phone.addFile(storage, dcim, "a.jpg", toBytes(a));
    phone.addFile(storage, dcim, "b.jpg", toBytes(b));
    phone.addFolder(storage, dcim, "Camera");
    FileBrowserView& view = openDCIM(androidDevice(ProtocolMode::mtp));
    // The first listing of DCIM once the upload's bytes were sent.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    dropWhileListedAfterAnUpload(
        view,
        [&] {
            phone.holdCommand(
                [sent, folder = dcim](const Command& command) {
                    // Once sendObject is seen, the upload's bytes have gone out; listings before
                    // that point are not held.
                    if (command.code == rawValue(MTPOperationCode::sendObject))
                        *sent = true;
                    // Holds only getObjectHandles whose third parameter is DCIM's handle; the size
                    // check guards the index. The answer is held, not the request.
                    return *sent && command.code == rawValue(MTPOperationCode::getObjectHandles)
                        && command.parameters.size() >= 3 && command.parameters[2] == folder;
                },
                SimulatedMTPResponder::HoldPoint::beforeAnswer);
        },
        [&] { return phone.isHolding(); }, [&] { phone.releaseHold(); });
    // After the helper, late.txt exists in the simulated phone's storage.
    EXPECT_TRUE(phone.find(storage, "DCIM/late.txt").has_value());
}

TEST_F(BrowserDragAndDropAndroidTest, ADropWhileTheFolderIsListedAgainAfterAnUploadGoesIntoItInTurboMode)
{
    ASSERT_TRUE(fake.makeFolder("DCIM/Camera"));
    ASSERT_TRUE(fake.writeFile("DCIM/a.jpg", a));
    ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", b));
    FileBrowserView& view = openDCIM(androidDevice(ProtocolMode::adbTurbo));
    dropWhileListedAfterAnUpload(
        view, [&] { fake.holdNext("shell TZ=UTC ls -la '/sdcard/DCIM/'"); }, [&] { return fake.isHolding(); },
        [&] { fake.release(); });
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/late.txt")), "late");
}

} // namespace
