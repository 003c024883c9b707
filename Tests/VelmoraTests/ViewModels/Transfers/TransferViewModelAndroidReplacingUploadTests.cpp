// Rows of the transfer queue for Turbo Mode uploads onto names the phone holds already, through the
// real Android file service and the fake adb tool, whose push removes a file at its target before it
// writes and removes its part when it ends early, as adbd does.

#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"
#include "Platform/LocalFileVersion.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;

namespace {

using Status = TransferJob::TransferStatus;

// Each test starts with an empty DCIM on the fake tool's storage and a queue over the real Android
// backend.
class TransferViewModelAndroidReplacingUploadTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(fake.makeFolder("DCIM"));
        viewModel
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    void TearDown() override
    {
        // Teardown order: wait until no job runs, deliver pending events, drop the view model,
        // then wait for the fake tool's pushes to end before the base fixture tears down the
        // service and storage.
        EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        QCoreApplication::processEvents();
        viewModel.reset();
        EXPECT_TRUE(fake.waitUntilPushesEnd());
        TransferFixture::TearDown();
    }

    TransferJob jobOf(const QUuid& id) const { return viewModel->job(id).value_or(TransferJob()); }
    // The queue counts as settled once it is idle, its pending events are delivered and the fake
    // tool's pushes have ended, so the storage tree is never read while a push still writes.
    bool waitUntilSettled()
    {
        if (!waitUntil([&] { return !viewModel->isBusy(); }))
            return false;
        QCoreApplication::processEvents();
        return fake.waitUntilPushesEnd();
    }

    std::unique_ptr<TransferViewModel> viewModel;
    // Large enough that the pushes below are stopped partway through.
    const QByteArray content = pattern(200'000);
};

TEST_F(TransferViewModelAndroidReplacingUploadTest, AStoppedRowKeepsThePhonesFile)
{
    const struct {
        const char* name;
        bool cancelled; // else the push breaks off and MTP cannot be reached
        Status status;
    } cases[] = {
        { "cancelled mid-push", true, Status::cancelled },
        { "broken off, MTP not reachable", false, Status::failed },
    };
    // Without simulated phones MTP cannot be reached, which the broken-off case needs.
    phones.clear();
    const QString path = localFile("a.bin", content);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts again from the earlier file, because the loop reuses one storage.
        ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
        if (row.cancelled)
            fake.holdNext("push", 70'000);
        else
            fake.setTransferInterruption(70'000, 0, 1);

        const QUuid id = viewModel->enqueueUpload(path, "/sdcard/DCIM", nullptr, true, turbo);
        if (row.cancelled) {
            // The cancellation waits for the fake to hold the push, so it lands mid-push.
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
            viewModel->cancelJob(id);
        }
        ASSERT_TRUE(waitUntilSettled());

        EXPECT_EQ(jobOf(id).status, row.status);
        // In both cases the phone keeps its earlier a.bin, even though the fake's push removes the
        // target before it writes.
        EXPECT_EQ(treeOf(fake.storageFilePath("DCIM")), QStringList({ "a.bin=earlier" }));
        // Clears the hold and the interruption so that neither carries into the next case.
        fake.release();
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(TransferViewModelAndroidReplacingUploadTest, AFileOntoAFolderOfItsNameFailsItsRow)
{
    // Two folders stand on names the uploads use for files, DCIM/Notes and Trip/a.jpg, and the
    // kept.txt inside each must survive.
    ASSERT_TRUE(fake.writeFile("DCIM/Notes/kept.txt", "kept"));
    ASSERT_TRUE(fake.writeFile("DCIM/Trip/a.jpg/kept.txt", "kept"));
    localFile("Trip/a.jpg", "jpeg");

    const QUuid file
        = viewModel->enqueueUpload(localFile("Notes", "notes"), "/sdcard/DCIM", nullptr, true, turbo);
    // The folder row fails at its file a.jpg with the same message as the single-file row, and the
    // phone's Trip and a.jpg folders stay.
    const QUuid folder
        = viewModel->enqueueUpload(local.filePath("Trip"), "/sdcard/DCIM", nullptr, true, turbo);
    ASSERT_TRUE(waitUntilSettled());

    EXPECT_EQ(jobOf(file).status, Status::failed);
    EXPECT_EQ(jobOf(file).error, "File I/O error: Cannot replace the folder /sdcard/DCIM/Notes with a file");
    EXPECT_EQ(jobOf(folder).status, Status::failed);
    EXPECT_EQ(
        jobOf(folder).error, "File I/O error: Cannot replace the folder /sdcard/DCIM/Trip/a.jpg with a file");
    EXPECT_EQ(treeOf(fake.storageFilePath("DCIM")),
        QStringList({ "Notes/", "Notes/kept.txt=kept", "Trip/", "Trip/a.jpg/", "Trip/a.jpg/kept.txt=kept" }));
}

TEST_F(TransferViewModelAndroidReplacingUploadTest, ASourceThatGrowsDuringThePushFailsItsRow)
{
    const QString path = localFile("a.bin", content);
    // The push is held so the local file can grow while it is underway.
    fake.holdNext("push", 70'000);
    const QUuid id = viewModel->enqueueUpload(path, "/sdcard/DCIM", nullptr, true, turbo);
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::Append));
    ASSERT_EQ(source.write("more"), 4);
    source.close();
    fake.release();
    ASSERT_TRUE(waitUntilSettled());

    EXPECT_EQ(jobOf(id).status, Status::failed);
    // The expected text comes from LocalFileVersion::changedWhileSentDetail, behind the file I/O
    // error prefix.
    EXPECT_EQ(jobOf(id).error, "File I/O error: " + LocalFileVersion::changedWhileSentDetail(path));
    // DCIM stays empty, so no part of the push is left under the file's name.
    EXPECT_EQ(treeOf(fake.storageFilePath("DCIM")), QStringList());
}

} // namespace
