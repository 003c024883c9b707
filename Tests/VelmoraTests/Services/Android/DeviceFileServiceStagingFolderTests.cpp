// The staging folder can go while the application runs (another run that removed leftover copies as this
// one started): the next copy makes it again, and every later preview and drag works.

#include "DeviceFileServiceTransferTestSupport.h"

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceStagingFolderTest : public TransferFixture {
protected:
    DeviceFileServiceStagingFolderTest()
    {
        const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
        photo = phone.addFile(storage, camera, "IMG_1.jpg", toBytes("photo bytes"));
    }

    void TearDown() override
    {
        destroyService();
        TransferFixture::TearDown();
    }

    std::uint32_t photo = 0;
};

TEST_F(DeviceFileServiceStagingFolderTest, ACopyMakesItsFoldersAgainWhenTheyAreGone)
{
    const QString staging = *service().stagingDirectory();
    const QString privateFolder = QFileInfo(staging).path();
    struct Case {
        const char* gone;
        QString folder;
    };
    const Case cases[] = { { "the staging folder", staging }, { "the private folder", privateFolder } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.gone);
        ASSERT_TRUE(QDir(test.folder).removeRecursively());
        // The first copy after the loss and every later one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const StagedItem staged
                = service().stageItemForDrag(phoneItem("/sdcard/DCIM/Camera/IMG_1.jpg", 11, photo), mtp);
            EXPECT_EQ(staged.state(), StagedItem::State::ready);
            EXPECT_EQ(contentOf(staged.path()), "photo bytes");
            EXPECT_TRUE(staged.path().startsWith(staging + '/')) << staged.path().toStdString();
        }
        EXPECT_EQ(QFileInfo(staging).permissions() & 0x0077, 0) << "made for this user alone";
        EXPECT_EQ(QFileInfo(privateFolder).permissions() & 0x0077, 0);
    }
}

} // namespace
