// Android jobs of the transfer queue through the real Android file service: over MTP against simulated
// phones, and through the fake adb tool in Turbo Mode.

#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QTest>

using namespace DeviceFileServiceTesting;
using namespace std::chrono_literals;

namespace {

using Status = TransferJob::TransferStatus;

// Adds a second simulated phone with its own storage and DCIM, registered under PHONE0002 in the
// shared phones map, so a test can check that MTP jobs reach the phone their device names and not
// the fixture's first phone.
class TransferViewModelAndroidTest : public TransferFixture {
protected:
    // This runs in the constructor, so the second phone is already in the map when SetUp runs.
    TransferViewModelAndroidTest()
    {
        otherStorage = otherPhone.addStorage("Internal shared storage", 1'000'000, 500'000);
        otherDCIM = otherPhone.addFolder(otherStorage, root, "DCIM");
        phones["PHONE0002"] = &otherPhone;
    }

    void SetUp() override
    {
        TransferFixture::SetUp();
        viewModel
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
        // Counts each job the view model reports complete; failed and cancelled jobs must leave
        // the count unchanged, as the tests check.
        viewModel->setOnTransferComplete([this] { ++transfersCompleted; });
    }

    void TearDown() override
    {
        // Every job has ended, and let go of what it used, before the service and the phones go.
        EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        QCoreApplication::processEvents();
        // The view model is dropped before the base fixture's teardown because its jobs use the
        // service and the phones.
        viewModel.reset();
        TransferFixture::TearDown();
    }

    TransferJob jobOf(const QUuid& id) const { return viewModel->job(id).value_or(TransferJob()); }
    // A cancelled job never counts as ended here, so waiting on one lasts until waitUntil gives
    // up.
    bool waitUntilEnded(const QUuid& id) const
    {
        return waitUntil([&] {
            const Status status = jobOf(id).status;
            return status == Status::completed || status == Status::failed;
        });
    }

    SimulatedMTPResponder otherPhone;
    std::uint32_t otherStorage = 0, otherDCIM = 0;
    std::unique_ptr<TransferViewModel> viewModel;
    int transfersCompleted = 0;
};

TEST_F(TransferViewModelAndroidTest, TurboModeJobsGoThroughTheToolForTheirPhone)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    const QByteArray sent = pattern(3000);
    const QByteArray received = pattern(2000);
    ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", received));
    const QString upload = localFile("a.jpg", sent);

    const QUuid up = viewModel->enqueueUpload(upload, "/sdcard/DCIM", nullptr, true, turbo);
    const QUuid down = viewModel->enqueueDownload(
        phoneItem("/sdcard/DCIM/b.jpg", 2000), local.filePath("down/b.jpg"), nullptr, true, turbo);
    // Both jobs are awaited because either one could end first.
    ASSERT_TRUE(waitUntilEnded(down));
    ASSERT_TRUE(waitUntilEnded(up));

    EXPECT_EQ(jobOf(up).status, Status::completed) << jobOf(up).error.value_or("").toStdString();
    EXPECT_EQ(jobOf(up).progress,
        (TransferProgress {
            .totalFiles = 1, .completedFiles = 1, .totalBytes = 3000, .completedBytes = 3000 }));
    EXPECT_EQ(jobOf(down).status, Status::completed) << jobOf(down).error.value_or("").toStdString();
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/a.jpg")), sent);
    EXPECT_EQ(contentOf(local.filePath("down/b.jpg")), received);
    // Keeps only the push and pull invocations, cut to the command and its first argument, so any
    // other calls logged meanwhile do not affect the comparison.
    Invocations transfers;
    for (const QStringList& invocation : fake.invocations()) {
        if (invocation.value(0) == "push" || invocation.value(0) == "pull")
            transfers.append(invocation.mid(0, 2));
    }
    EXPECT_EQ(transfers, Invocations({ { "push", upload }, { "pull", "/sdcard/DCIM/b.jpg" } }));
    // Without the phone's record the service would have gone over MTP.
    EXPECT_EQ(transportsMade, 0);
    // Both jobs completed, and each was counted once.
    EXPECT_EQ(transfersCompleted, 2);
}

TEST_F(TransferViewModelAndroidTest, MTPJobsReachThePhoneTheyName)
{
    // The device names PHONE0002, so the upload and the download below must reach otherPhone.
    const DeviceInfo second = androidDevice(ProtocolMode::mtp, "PHONE0002");
    const QByteArray content = pattern(700);
    const FileItem item = phoneItem(
        "/sdcard/DCIM/c.txt", 4, otherPhone.addFile(otherStorage, otherDCIM, "c.txt", toBytes("from")));

    const QUuid up
        = viewModel->enqueueUpload(localFile("a.txt", content), "/sdcard/DCIM", nullptr, true, second);
    const QUuid down = viewModel->enqueueDownload(item, local.filePath("c.txt"), nullptr, true, second);
    // Only the download is awaited, yet the checks below also expect the upload to have completed
    // by then.
    ASSERT_TRUE(waitUntilEnded(down));

    EXPECT_EQ(jobOf(up).status, Status::completed) << jobOf(up).error.value_or("").toStdString();
    EXPECT_EQ(jobOf(down).status, Status::completed) << jobOf(down).error.value_or("").toStdString();
    const std::optional<std::uint32_t> sent = otherPhone.find(otherStorage, "DCIM/a.txt");
    ASSERT_TRUE(sent);
    EXPECT_EQ(otherPhone.object(*sent)->content, toBytes(content));
    // The first phone receives neither the file nor any command.
    EXPECT_FALSE(phone.find(storage, "DCIM/a.txt"));
    EXPECT_EQ(contentOf(local.filePath("c.txt")), "from");
    EXPECT_TRUE(phone.commands().empty());
}

TEST_F(TransferViewModelAndroidTest, FolderJobsInTurboMode)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    localFile("album/a.txt", "aaa");
    localFile("album/sub/b.txt", "bbbbb");
    ASSERT_TRUE(fake.writeFile("Music/x.mp3", "xx"));
    ASSERT_TRUE(fake.writeFile("Music/live/y.mp3", "yyyy"));

    const QUuid up = viewModel->enqueueUpload(local.filePath("album"), "/sdcard/DCIM", nullptr, true, turbo);
    // The folder's totals are known right after enqueueing: two files of 3 + 5 = 8 bytes, none
    // done yet.
    EXPECT_EQ(jobOf(up).progress, (TransferProgress { .totalFiles = 2, .totalBytes = 8 }));
    // Downloading /sdcard/Music brings its subfolder live along with its files, as the expected
    // tree shows.
    const QUuid down = viewModel->enqueueDownload(
        phoneItem("/sdcard/Music", 0, std::nullopt, true), local.filePath("Music"), nullptr, true, turbo);
    ASSERT_TRUE(waitUntilEnded(down));

    EXPECT_EQ(jobOf(up).status, Status::completed) << jobOf(up).error.value_or("").toStdString();
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/album/a.txt")), "aaa");
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/album/sub/b.txt")), "bbbbb");
    EXPECT_EQ(jobOf(down).status, Status::completed) << jobOf(down).error.value_or("").toStdString();
    EXPECT_EQ(treeOf(local.filePath("Music")), QStringList({ "live/", "live/y.mp3=yyyy", "x.mp3=xx" }));
    // Folder jobs also stay on the tool and open no MTP transport.
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(TransferViewModelAndroidTest, FailuresShowTheServicesText)
{
    // /sdcard/Nope does not exist on the phone, so the row shows the service's folder-not-found
    // text behind the file I/O error prefix.
    const QUuid up = viewModel->enqueueUpload(localFile("a.txt", "abc"), "/sdcard/Nope", nullptr, true, mtp);
    // gone.jpg has no object on the phone, so the service finds no MTP handle for it.
    const QUuid down = viewModel->enqueueDownload(
        phoneItem("/sdcard/DCIM/gone.jpg", 10), local.filePath("gone.jpg"), nullptr, true, mtp);
    ASSERT_TRUE(waitUntilEnded(down));

    EXPECT_EQ(jobOf(up).status, Status::failed);
    EXPECT_EQ(jobOf(up).error, "File I/O error: Folder not found: /sdcard/Nope");
    EXPECT_EQ(jobOf(down).status, Status::failed);
    EXPECT_EQ(jobOf(down).error, "File I/O error: No MTP handle for file gone.jpg");
    // Neither failed job is counted as completed.
    EXPECT_EQ(transfersCompleted, 0);
}

TEST_F(TransferViewModelAndroidTest, CancellingARunningPushEndsTheTool)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    const QString path = localFile("a.bin", pattern(1000));
    // The tool would run for ten minutes: the job ends only because the cancellation ends the tool.
    fake.setResponse({ "push", path, "/sdcard/DCIM/a.bin" }, "", 0, 600);
    const QUuid id = viewModel->enqueueUpload(path, "/sdcard/DCIM", nullptr, true, turbo);
    // The polls that start while the push runs may log before it.
    ASSERT_TRUE(waitUntil([&] { return !fake.invocations("push").isEmpty(); }));

    // Cancelling marks the row cancelled at once, before the tool has ended.
    viewModel->cancelJob(id);
    EXPECT_EQ(jobOf(id).status, Status::cancelled);
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
    QCoreApplication::processEvents();
    // Once the queue is idle and its events have run, the row is still cancelled with no error, so
    // the ending tool does not turn it into a failure.
    EXPECT_EQ(jobOf(id).status, Status::cancelled);
    EXPECT_EQ(jobOf(id).error, std::nullopt);
    EXPECT_EQ(transfersCompleted, 0);
}

} // namespace
