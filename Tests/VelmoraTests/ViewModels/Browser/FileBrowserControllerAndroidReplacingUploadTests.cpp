// The browser pane of an Android phone in Turbo Mode, without a window, uploading onto a name its folder
// shows already: a row that stops leaves the folder showing the phone's file as it was, and nothing
// else. The fake adb tool's push removes a file at its target before it writes and removes its part when
// it ends early, as adbd does.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::namesOf;

namespace {

using Status = TransferJob::TransferStatus;

class FileBrowserControllerAndroidReplacingUploadTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
        ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", "jpeg"));
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
        FileBrowserController::Inputs inputs;
        inputs.device = turbo;
        inputs.initialPath = QStringLiteral("/sdcard/DCIM");
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = &service();
        browsing.printLine = [](const QString&) {};
        pane = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, *transfers, browsing);
        ASSERT_TRUE(settle(pane->initializeConnection()));
        pane->handleAppear();
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        EXPECT_TRUE(waitUntil([&] { return !pane->viewModel().isLoading(); }));
        pane.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        EXPECT_TRUE(fake.waitUntilPushesEnd());
        TransferFixture::TearDown();
    }

    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }

    // The pane's entries as "<name>=<size>".
    QStringList shown() const
    {
        QStringList entries;
        for (const FileItem& item : pane->viewModel().filteredItems())
            entries.append(item.name + "=" + QString::number(item.size));
        return entries;
    }

    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<FileBrowserController> pane;
};

TEST_F(FileBrowserControllerAndroidReplacingUploadTest, AStoppedUploadLeavesThePhonesFileShownAsItWas)
{
    const struct {
        const char* name;
        bool cancelled; // else the push breaks off and MTP cannot be reached
    } cases[] = {
        { "cancelled mid-push", true },
        { "broken off, MTP not reachable", false },
    };
    EXPECT_EQ(shown(), QStringList({ "a.bin=7", "b.jpg=4" }));
    phones.clear();
    const QString path = localFile("a.bin", pattern(200'000));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.cancelled)
            fake.holdNext("push", 70'000);
        else
            fake.setTransferInterruption(70'000, 0, 1);

        const QList<QUuid> ids = pane->upload({ path });
        ASSERT_EQ(ids.size(), 1);
        if (row.cancelled) {
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
            transfers->cancelJob(ids[0]);
        }
        ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        ASSERT_TRUE(fake.waitUntilPushesEnd());
        EXPECT_NE(transfers->job(ids[0]).value_or(TransferJob()).status, Status::completed);

        ASSERT_TRUE(settle(pane->refreshCurrentFolder()));
        EXPECT_EQ(shown(), QStringList({ "a.bin=7", "b.jpg=4" }));
        EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
        fake.release();
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(FileBrowserControllerAndroidReplacingUploadTest, AWholeUploadShowsTheNewFileInPlaceOfTheOld)
{
    const QString path = localFile("a.bin", pattern(200'000));
    const QList<QUuid> ids = pane->upload({ path });
    ASSERT_EQ(ids.size(), 1);
    // The finished row lists the folder again.
    ASSERT_TRUE(waitUntil([&] { return shown().contains("a.bin=200000"); }));
    EXPECT_EQ(transfers->job(ids[0]).value_or(TransferJob()).status, Status::completed);
    EXPECT_EQ(shown(), QStringList({ "a.bin=200000", "b.jpg=4" }));
}

} // namespace
