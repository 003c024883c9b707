// The browser pane of an Android phone over MTP, without a window, uploading onto a name its folder shows
// already, when the phone is unplugged right after it carried out a step of the replace (the new file
// sent under a hidden name, the old one renamed aside, the new one given the name, the old one deleted).
// The row fails; once the phone is plugged in again the pane shows the file under its own name, the new
// one where it had taken the name, the old one otherwise, and the phone keeps no hidden copy.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;

namespace {

using Status = TransferJob::TransferStatus;

struct UnplugCase {
    const char* name;
    MTPOperationCode operation;
    std::size_t passed; // commands of the operation answered before the one after which the phone goes
    bool newFileNamed; // whether the new file had taken the name when the phone went
};

void PrintTo(const UnplugCase& row, std::ostream* out)
{
    *out << row.name;
}

const UnplugCase unplugCases[] = {
    { "AfterTheUpload", MTPOperationCode::sendObject, 0, false },
    { "AfterTheRenameAside", MTPOperationCode::setObjectPropValue, 0, false },
    { "AfterTheNewFilesRename", MTPOperationCode::setObjectPropValue, 1, true },
    { "AfterTheDeletionOfTheOldFile", MTPOperationCode::deleteObject, 0, true },
};

class FileBrowserControllerAndroidMTPReplaceTest : public TransferFixture,
                                                   public ::testing::WithParamInterface<UnplugCase> {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("jpeg"));
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
        FileBrowserController::Inputs inputs;
        inputs.device = mtp;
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

TEST_P(FileBrowserControllerAndroidMTPReplaceTest, ThePhoneSeenAgainShowsTheFileUnderItsName)
{
    const UnplugCase& row = GetParam();
    EXPECT_EQ(shown(), QStringList({ "a.jpg=3", "b.jpg=4" }));
    phone.injectFaultAfter(row.operation, row.passed, Fault::unpluggedAfterActing);
    const QList<QUuid> ids = pane->upload({ localFile("a.jpg", "newer") });
    ASSERT_EQ(ids.size(), 1);
    // The row's notices may still be on their way when the queue rests.
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && !transfers->hasWaitingOrRunningJobs(); }));
    EXPECT_EQ(transfers->job(ids[0]).value_or(TransferJob()).status, Status::failed);

    phone.plugInAgain();
    ASSERT_TRUE(settle(pane->refreshCurrentFolder()));

    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_EQ(shown(), QStringList({ row.newFileNamed ? "a.jpg=5" : "a.jpg=3", "b.jpg=4" }));
    EXPECT_EQ(phoneTree(dcim), QStringList({ row.newFileNamed ? "a.jpg=newer" : "a.jpg=old", "b.jpg=jpeg" }));
}

INSTANTIATE_TEST_SUITE_P(Steps, FileBrowserControllerAndroidMTPReplaceTest, ::testing::ValuesIn(unplugCases),
    [](const ::testing::TestParamInfo<UnplugCase>& info) { return std::string(info.param.name); });

} // namespace
