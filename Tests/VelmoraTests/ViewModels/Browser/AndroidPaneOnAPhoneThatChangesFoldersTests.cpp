// A browser pane on a phone over MTP, with its window's transfer queue, whose own apps change a folder
// after the pane opened it: the gallery renames the album DCIM/Camera keeping its MTP handle, or the
// phone deletes the folder and makes another one of its name (with a new handle), or gives the handle
// number of a shown photo to a file of the same path on its memory card; and a camera's pending file
// comes and goes while the pane looks at the folder. The pane and its queue reach the folder that the
// path names now, or say that there is none; every file the user did not ask about stays as it was.

#include "AndroidPaneOverMTPPeersFixture.h"
#include "FileBrowserTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Services/Android/DeviceFileTransferBackend.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

#include <atomic>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::namesOf;
using FileBrowserTesting::shownItem;
using testing::HasSubstr;

namespace {

using Status = TransferJob::TransferStatus;

class PaneOnAPhoneThatChangesFolders : public AndroidPaneOverMTPPeersFixture {
protected:
    // The pane opens DCIM, then DCIM/Camera, as the user would.
    void SetUp() override
    {
        TransferFixture::SetUp();
        camera = phone.addFolder(storage, dcim, "Camera");
        photo = phone.addFile(storage, camera, "IMG_1.jpg", toBytes("the phone's photo"));
        phone.addFile(storage, camera, "IMG_2.jpg", toBytes("another photo"));
        makeService(MTPPeer::simulatedPhone);
        transfers = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        pane = paneOn(*transfers);
        ASSERT_TRUE(settle(pane->initializeConnection()));
        pane->handleAppear();
        ASSERT_EQ(shownNames(), QStringList { "Camera/" });
        ASSERT_TRUE(settle(browser().navigateTo("/sdcard/DCIM/Camera", true)));
        ASSERT_EQ(shownNames(), QStringList({ "IMG_1.jpg", "IMG_2.jpg" }));
    }

    void TearDown() override
    {
        phone.releaseHold();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        EXPECT_TRUE(waitUntil([&] { return !browser().isLoading(); }));
        pane.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        files.reset();
        TransferFixture::TearDown();
    }

    FileBrowserViewModel& browser() { return pane->viewModel(); }
    QStringList shownNames() const { return namesOf(pane->viewModel().filteredItems()); }

    // The rows' ends, each "<status>" or "<status>: <error>".
    QStringList endsOf(const QList<QUuid>& ids) const
    {
        QStringList ends;
        for (const QUuid& id : ids) {
            if (!waitUntil([&] { return rowEnded(id); })) {
                ends.append("(not ended)");
                continue;
            }
            const TransferJob job = transfers->job(id).value_or(TransferJob());
            ends.append(job.status == Status::completed
                    ? QStringLiteral("Completed")
                    : QStringLiteral("Failed: ") + job.error.value_or(""));
        }
        return ends;
    }
    bool rowEnded(const QUuid& id) const
    {
        const Status status = transfers->job(id).value_or(TransferJob()).status;
        return status == Status::completed || status == Status::failed || status == Status::cancelled;
    }

    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<FileBrowserController> pane;
    std::uint32_t camera = 0, photo = 0;
};

using AndroidPaneOnAPhoneThatRenamesAFolderTest = PaneOnAPhoneThatChangesFolders;

// The gallery renames the album Camera, which the pane shows, to "Paris 2026", keeping its handle.
TEST_F(AndroidPaneOnAPhoneThatRenamesAFolderTest, ThePathOfItsOldNameNoLongerReachesIt)
{
    phone.renameObject(camera, "Paris 2026");

    ASSERT_TRUE(settle(pane->refreshCurrentFolder()));
    EXPECT_THAT(browser().errorMessage().value_or("(none)").toStdString(),
        HasSubstr("Folder not found: /sdcard/DCIM/Camera"));
    EXPECT_EQ(shownNames(), QStringList());

    ASSERT_TRUE(settle(browser().navigateUp()));
    EXPECT_EQ(shownNames(), QStringList { "Paris 2026/" });

    // A row queued for the old path before the user saw the change.
    const QUuid queued = transfers->enqueueUpload(
        localFile("queued/IMG_9.jpg", "queued"), "/sdcard/DCIM/Camera", nullptr, true, mtp);
    EXPECT_EQ(
        endsOf({ queued }), QStringList { "Failed: File I/O error: Folder not found: /sdcard/DCIM/Camera" });

    // The computer's folder of the old name, dropped on DCIM.
    localFile("drop/Camera/IMG_1.jpg", "from the computer");
    localFile("drop/Camera/new.jpg", "new from the computer");
    EXPECT_EQ(endsOf(pane->upload({ local.filePath("drop/Camera") })), QStringList { "Completed" });

    EXPECT_EQ(phoneTree(dcim),
        QStringList({ "Camera/", "Camera/IMG_1.jpg=from the computer", "Camera/new.jpg=new from the computer",
            "Paris 2026/", "Paris 2026/IMG_1.jpg=the phone's photo", "Paris 2026/IMG_2.jpg=another photo" }));
}

// What the phone does to the folder Camera that the pane shows, before its camera app makes a new
// Camera holding IMG_3.jpg.
enum class Change {
    renamedKeepingItsHandle, // to "Paris 2026"
    deleted, // with its photos
};

void PrintTo(Change change, std::ostream* out)
{
    *out << (change == Change::renamedKeepingItsHandle ? "RenamedKeepingItsHandle" : "Deleted");
}

class AndroidPaneOnAFolderMadeAgainTest : public PaneOnAPhoneThatChangesFolders,
                                          public ::testing::WithParamInterface<Change> { };

TEST_P(AndroidPaneOnAFolderMadeAgainTest, TheNewFolderIsTheOneShownUploadedIntoAndMadeIn)
{
    QStringList expected { "Camera/", "Camera/IMG_1.jpg=from the computer",
        "Camera/IMG_3.jpg=the camera's new photo", "Camera/Trip/" };
    if (GetParam() == Change::renamedKeepingItsHandle) {
        phone.renameObject(camera, "Paris 2026");
        expected << "Paris 2026/"
                 << "Paris 2026/IMG_1.jpg=the phone's photo"
                 << "Paris 2026/IMG_2.jpg=another photo";
    } else {
        phone.removeObject(camera);
    }
    const std::uint32_t newCamera = phone.addFolder(storage, dcim, "Camera");
    phone.addFile(storage, newCamera, "IMG_3.jpg", toBytes("the camera's new photo"));

    ASSERT_TRUE(settle(pane->refreshCurrentFolder()));
    EXPECT_EQ(browser().errorMessage(), std::nullopt);
    EXPECT_EQ(shownNames(), QStringList { "IMG_3.jpg" });

    EXPECT_EQ(endsOf(pane->upload({ localFile("upload/IMG_1.jpg", "from the computer") })),
        QStringList { "Completed" });
    ASSERT_TRUE(settle(browser().createFolder("Trip")));
    EXPECT_EQ(browser().operationFailures(), QStringList());

    expected.sort();
    EXPECT_EQ(phoneTree(dcim), expected);
    EXPECT_TRUE(waitUntil([&] {
        return shownNames() == QStringList({ "Trip/", "IMG_1.jpg", "IMG_3.jpg" });
    })) << shownNames().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, AndroidPaneOnAFolderMadeAgainTest,
    ::testing::Values(Change::renamedKeepingItsHandle, Change::deleted),
    [](const ::testing::TestParamInfo<Change>& info) {
        return std::string(
            info.param == Change::renamedKeepingItsHandle ? "RenamedKeepingItsHandle" : "Deleted");
    });

enum class Action { remove, rename };

void PrintTo(Action action, std::ostream* out)
{
    *out << (action == Action::remove ? "Delete" : "Rename");
}

class AndroidPaneOnAHandleGivenToTheCardTest : public PaneOnAPhoneThatChangesFolders,
                                               public ::testing::WithParamInterface<Action> { };

// The phone removes the shown IMG_1.jpg and gives its handle number to a new photo at the same path on
// its memory card. What the user asks of the IMG_1.jpg the pane shows never reaches the card's photo.
TEST_P(AndroidPaneOnAHandleGivenToTheCardTest, TheCardsPhotoIsNotTakenForTheShownOne)
{
    const std::uint32_t card = phone.addStorage("SD card", 32'000'000'000, 16'000'000'000, 4);
    const std::uint32_t cardCamera = phone.addFolder(card, phone.addFolder(card, root, "DCIM"), "Camera");
    const FileItem listed = shownItem(browser(), "IMG_1.jpg");
    phone.giveHandleToNewFile(photo, card, cardCamera, "IMG_1.jpg", toBytes("the card's photo"));
    ASSERT_EQ(phone.find(card, "DCIM/Camera/IMG_1.jpg"), photo);

    QString failure;
    if (GetParam() == Action::remove) {
        const QFuture<QList<FileItem>> deleting = browser().deleteItems({ listed.id() });
        ASSERT_TRUE(waitUntil([&] { return deleting.isFinished(); }));
        failure = "Failed to delete IMG_1.jpg: ";
    } else {
        ASSERT_TRUE(settle(browser().renameItem(listed, "beach.jpg")));
        failure = "Failed to rename IMG_1.jpg: ";
    }

    EXPECT_EQ(browser().operationFailures(), QStringList { failure + "The item is no longer shown" });
    ASSERT_TRUE(phone.object(photo));
    EXPECT_EQ(phone.object(photo)->name, "IMG_1.jpg");
    EXPECT_EQ(phone.object(photo)->storageID, card);
    EXPECT_EQ(phoneTree(dcim), QStringList({ "Camera/", "Camera/IMG_2.jpg=another photo" }));
    EXPECT_EQ(shownNames(), QStringList { "IMG_2.jpg" });
}

INSTANTIATE_TEST_SUITE_P(Actions, AndroidPaneOnAHandleGivenToTheCardTest,
    ::testing::Values(Action::remove, Action::rename), [](const ::testing::TestParamInfo<Action>& info) {
        return std::string(info.param == Action::remove ? "Delete" : "Rename");
    });

// What the user asks of a shown photo that the phone has since deleted.
enum class Request { remove, rename, move };

std::string requestName(Request request)
{
    switch (request) {
    case Request::remove:
        return "Delete";
    case Request::rename:
        return "Rename";
    case Request::move:
        return "Move";
    }
    return std::string();
}

void PrintTo(Request request, std::ostream* out)
{
    *out << requestName(request);
}

class AndroidPaneOnAPhotoTheGalleryDeletedTest : public PaneOnAPhoneThatChangesFolders,
                                                 public ::testing::WithParamInterface<Request> { };

// The gallery deletes IMG_1.jpg after the pane listed it. Delete, Rename or Move of the IMG_1.jpg the pane
// shows says in words that the item is no longer shown, the pane lists the folder again, and nothing on
// the phone changes.
TEST_P(AndroidPaneOnAPhotoTheGalleryDeletedTest, TheItemIsNoLongerShown)
{
    const FileItem listed = shownItem(browser(), "IMG_1.jpg");
    phone.removeObject(photo);

    QString failure;
    switch (GetParam()) {
    case Request::remove: {
        const QFuture<QList<FileItem>> deleting = browser().deleteItems({ listed.id() });
        ASSERT_TRUE(waitUntil([&] { return deleting.isFinished(); }));
        failure = "Failed to delete IMG_1.jpg: ";
        break;
    }
    case Request::rename:
        ASSERT_TRUE(settle(browser().renameItem(listed, "beach.jpg")));
        failure = "Failed to rename IMG_1.jpg: ";
        break;
    case Request::move:
        ASSERT_TRUE(settle(browser().moveItemsToPath({ listed.id() }, "/sdcard/DCIM")));
        failure = "Failed to move IMG_1.jpg: ";
        break;
    }

    EXPECT_EQ(browser().operationFailures(), QStringList { failure + "The item is no longer shown" });
    EXPECT_EQ(phoneTree(dcim), QStringList({ "Camera/", "Camera/IMG_2.jpg=another photo" }));
    EXPECT_EQ(shownNames(), QStringList { "IMG_2.jpg" });
}

INSTANTIATE_TEST_SUITE_P(Requests, AndroidPaneOnAPhotoTheGalleryDeletedTest,
    ::testing::Values(Request::remove, Request::rename, Request::move),
    [](const ::testing::TestParamInfo<Request>& info) { return requestName(info.param); });

using AndroidPaneOnAFolderWithAPendingFileTest = PaneOnAPhoneThatChangesFolders;

// The camera app makes a pending file in the shown folder and removes it again just before the phone is
// asked to describe it, while New Folder looks at the folder's names.
TEST_F(AndroidPaneOnAFolderWithAPendingFileTest, NewFolderCountsTheFileAsGone)
{
    const std::uint32_t pending
        = phone.addFile(storage, camera, ".pending-IMG_4.jpg", toBytes("half a photo"));
    std::atomic_bool removed = false;
    phone.holdCommand(
        [&](const Command& command) {
            if (command.code == rawValue(MTPOperationCode::getObjectInfo) && !command.parameters.empty()
                && command.parameters[0] == pending && !removed.exchange(true))
                phone.removeObject(pending);
            return false;
        },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);

    ASSERT_TRUE(settle(browser().createFolder("Trip")));

    EXPECT_TRUE(removed);
    EXPECT_EQ(browser().operationFailures(), QStringList());
    EXPECT_EQ(phoneTree(camera),
        QStringList({ "IMG_1.jpg=the phone's photo", "IMG_2.jpg=another photo", "Trip/" }));
}

} // namespace
