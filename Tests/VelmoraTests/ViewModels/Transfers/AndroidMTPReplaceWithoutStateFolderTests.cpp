// An upload row of the transfer queue over MTP onto a name the phone holds, where the user's state
// folder, in which a replace is recorded so that a restart finds it, cannot be used. The replace is not
// started: the row fails naming the folder and why, and the phone's file keeps its name, also when the
// phone is unplugged at the step that would have renamed it aside and the computer then starts again
// (which empties its temporary directory).

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/TransferPrinting.h"
#include "Fixtures/UnusableStateFolders.h"

using namespace DeviceFileServiceTesting;

namespace {

class AndroidMTPReplaceWithoutStateFolderTest : public AndroidTransferQueueFixture,
                                                public ::testing::WithParamInterface<UnusableStateFolder> {
protected:
    void SetUp() override
    {
        phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("jpeg"));
        made = GetParam().make(stateRoot.path(), DeviceFileService::replaceRecordFolderName);
        if (made)
            serviceStateFolder = made->stateFolder;
        AndroidTransferQueueFixture::SetUp();
        if (!made)
            GTEST_SKIP() << "this user cannot make the case here";
    }

    // The computer starts again, and with it the window's transfer queue.
    void restartWithTheQueue()
    {
        viewModel.reset();
        restart();
        viewModel
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    const StateHomeVariable stateHome;
    std::optional<UnusableStateFolder::Made> made;
    const DeviceInfo device = androidDevice(ProtocolMode::mtp);
};

TEST_P(AndroidMTPReplaceWithoutStateFolderTest, TheReplaceIsNotStartedAndThePhotoKeepsItsName)
{
    // Should the replace start, the phone goes once it has renamed its photo aside.
    phone.injectFaultAfter(MTPOperationCode::setObjectPropValue, 0, Fault::unpluggedAfterActing);
    const QUuid id
        = viewModel->enqueueUpload(localFile("a.jpg", "newer"), "/sdcard/DCIM", nullptr, true, device);
    ASSERT_TRUE(waitUntilEnded(id));

    const TransferJob job = jobOf(id);
    EXPECT_EQ(job.status, Status::failed);
    const QString error = job.error.value_or(QString());
    EXPECT_TRUE(error.contains(made->named + ": " + GetParam().why)) << error.toStdString();
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));

    restartWithTheQueue();
    QStringList listed
        = pathsOf(offMainThread([&] { return service().listDirectory("/sdcard/DCIM", device); }));
    listed.sort();
    EXPECT_EQ(listed, QStringList({ "/sdcard/DCIM/a.jpg", "/sdcard/DCIM/b.jpg" }));
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
}

INSTANTIATE_TEST_SUITE_P(StateFolders, AndroidMTPReplaceWithoutStateFolderTest,
    ::testing::ValuesIn(unusableStateFolders()),
    [](const ::testing::TestParamInfo<UnusableStateFolder>& info) { return std::string(info.param.name); });

} // namespace
