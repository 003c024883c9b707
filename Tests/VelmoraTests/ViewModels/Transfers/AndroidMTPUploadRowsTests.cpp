// Upload rows of the transfer queue over MTP against a simulated phone that, like an Android phone,
// makes no second object of a name a folder holds: uploads onto such names, and of a file that is
// written while it is sent.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;

namespace {

// Adds nothing to the fixture and only gives these tests their own suite name.
class AndroidMTPUploadRowsTest : public AndroidTransferQueueFixture { };

TEST_F(AndroidMTPUploadRowsTest, UploadsOntoNamesTheFolderHolds)
{
    // DCIM starts with a file a.jpg, a folder Trip holding kept.txt, and an empty folder Notes, so
    // each of the three rows below lands on a name DCIM already holds.
    phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
    phone.addFile(storage, phone.addFolder(storage, dcim, "Trip"), "kept.txt", toBytes("kept"));
    phone.addFolder(storage, dcim, "Notes");
    // The local Trip holds only b.txt, yet the expected tree keeps the phone's kept.txt beside it:
    // uploading a folder adds to the one already there.
    localFile("Trip/b.txt", "b");

    const QUuid file
        = viewModel->enqueueUpload(localFile("a.jpg", "new"), "/sdcard/DCIM", nullptr, true, mtp);
    const QUuid folder = viewModel->enqueueUpload(local.filePath("Trip"), "/sdcard/DCIM", nullptr, true, mtp);
    // A local file named Notes meets the phone's folder Notes, and this row is expected to fail
    // rather than replace the folder.
    const QUuid onFolder
        = viewModel->enqueueUpload(localFile("Notes", "n"), "/sdcard/DCIM", nullptr, true, mtp);
    // waitUntilEnded counts only completed or failed as ended, so each row must reach one of those
    // two states.
    ASSERT_TRUE(waitUntilEnded(file));
    ASSERT_TRUE(waitUntilEnded(folder));
    ASSERT_TRUE(waitUntilEnded(onFolder));

    EXPECT_EQ(jobOf(file).status, Status::completed) << jobOf(file).error.value_or("").toStdString();
    EXPECT_EQ(jobOf(folder).status, Status::completed) << jobOf(folder).error.value_or("").toStdString();
    EXPECT_EQ(jobOf(onFolder).status, Status::failed);
    EXPECT_EQ(
        jobOf(onFolder).error, "File I/O error: Cannot replace the folder /sdcard/DCIM/Notes with a file");
    // a.jpg now holds "new" and appears once, so the earlier object was replaced and not joined by
    // a second one of that name.
    EXPECT_EQ(phoneTree(dcim),
        QStringList({ "Notes/", "Trip/", "Trip/b.txt=b", "Trip/kept.txt=kept", "a.jpg=new" }));
}

TEST_F(AndroidMTPUploadRowsTest, AFileThatGrowsWhileItIsSentFailsItsRow)
{
    const QString path = localFile("a.bin", pattern(3000));
    // Holds the phone before it answers SendObject, so the local file can grow while the send is
    // still pending.
    phone.holdCommand(
        [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);
    const QUuid id = viewModel->enqueueUpload(path, "/sdcard/DCIM", nullptr, true, mtp);
    // Waits for either the hold or an early failure, so that an early failure shows its error in
    // the next assertion instead of ending in a timeout.
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding() || jobOf(id).status == Status::failed; }));
    ASSERT_TRUE(phone.isHolding()) << jobOf(id).error.value_or("").toStdString();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(pattern(500)), 500);
    }
    phone.releaseHold();
    ASSERT_TRUE(waitUntilEnded(id));

    EXPECT_EQ(jobOf(id).status, Status::failed);
    EXPECT_EQ(jobOf(id).error, "File I/O error: The file changed while it was being sent: " + path);
    // DCIM is empty afterwards, so the phone keeps no object from the failed send.
    EXPECT_EQ(phoneTree(dcim), QStringList());
}

} // namespace
