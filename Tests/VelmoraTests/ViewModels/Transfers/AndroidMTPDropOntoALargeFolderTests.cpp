// Files dropped onto a large folder of an Android phone over MTP, through the transfer queue: each
// upload must know whether its name is taken in any letter case, and over MTP a folder's names come one
// GetObjectInfo at a time. The folder is read at most once for the whole drop, and an upload into a
// folder that the browser has just listed costs a few commands besides its send; a name that the phone's
// own apps took since, in another letter case, is still found and replaced, never written into.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"

using namespace DeviceFileServiceTesting;

namespace {

constexpr int folderEntries = 1000;
constexpr int droppedFiles = 20;

class AndroidMTPDropOntoALargeFolderTest : public AndroidTransferQueueFixture {
protected:
    void SetUp() override
    {
        AndroidTransferQueueFixture::SetUp();
        for (int index = 0; index < folderEntries; ++index)
            phone.addFile(storage, dcim, "IMG_" + std::to_string(20240000 + index) + ".jpg", toBytes("jpeg"));
    }

    // Queues the uploads as a drop does, one row each, and waits for all of them.
    void drop(const QStringList& localPaths)
    {
        QList<QUuid> ids;
        for (const QString& path : localPaths)
            ids.append(viewModel->enqueueUpload(path, "/sdcard/DCIM", nullptr, true, mtp));
        for (const QUuid& id : ids) {
            ASSERT_TRUE(waitUntilEnded(id));
            EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
        }
    }

    std::size_t commandsSince(std::size_t before) const { return phone.commands().size() - before; }
    std::size_t objectInfosSince(std::size_t before) const
    {
        const std::vector<Command> commands = phone.commands();
        return std::size_t(std::count_if(
            commands.begin() + std::ptrdiff_t(before), commands.end(), [](const Command& command) {
                return command.code == rawValue(MTPOperationCode::getObjectInfo);
            }));
    }
};

TEST_F(AndroidMTPDropOntoALargeFolderTest, ADropReadsTheFolderOnceAndAListedFolderNotAgain)
{
    QStringList dropped;
    for (int index = 0; index < droppedFiles; ++index)
        dropped.append(localFile(QStringLiteral("drop/PXL_%1.jpg").arg(index), "new photo"));
    std::size_t before = phone.commands().size();
    drop(dropped);

    // Each entry of the folder described once, each new file at most once more, and the folder itself
    // once for each upload after the first (which finds it): an upload confirms that the path still names
    // the folder found before.
    EXPECT_LE(objectInfosSince(before), std::size_t(folderEntries + 2 * droppedFiles));
    EXPECT_LE(commandsSince(before), std::size_t(folderEntries + 15 * droppedFiles));
    EXPECT_EQ(phoneContent("DCIM/PXL_7.jpg"), "new photo");
    EXPECT_EQ(phone.children(storage, dcim).size(), std::size_t(folderEntries + droppedFiles));

    // The browser lists the folder, as the pane showing it does; the next upload does not read it again.
    ASSERT_EQ(offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp).size(); }),
        qsizetype(folderEntries + droppedFiles));
    before = phone.commands().size();
    drop({ localFile("PXL_late.jpg", "one more") });
    EXPECT_LE(commandsSince(before), std::size_t(12));
    EXPECT_EQ(phoneContent("DCIM/PXL_late.jpg"), "one more");
}

TEST_F(AndroidMTPDropOntoALargeFolderTest, ANameThePhonesAppsTookSinceTheListingIsReplacedInAnyLetterCase)
{
    ASSERT_EQ(offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp).size(); }),
        qsizetype(folderEntries));
    // The phone's camera saves a photo after the listing, under the name in other letters.
    phone.addFile(storage, dcim, "PXL_NEW.JPG", toBytes("the camera's"));
    const std::size_t before = phone.commands().size();
    drop({ localFile("pxl_new.jpg", "from the computer") });

    EXPECT_LE(commandsSince(before), std::size_t(40));
    QStringList holders;
    for (const std::uint32_t child : phone.children(storage, dcim)) {
        const std::string name = phone.object(child)->name;
        if (QString::fromStdString(name).compare("pxl_new.jpg", Qt::CaseInsensitive) == 0)
            holders.append(QString::fromStdString(name) + "=" + phoneContent("DCIM/" + name));
        EXPECT_FALSE(name.starts_with(".")) << name;
    }
    EXPECT_EQ(holders, QStringList { "pxl_new.jpg=from the computer" });
}

} // namespace
