// Download rows of the transfer queue for phone files listed over MTP before the phone was unplugged and
// plugged in again, when the phone hands out its handles in another order: each row saves the bytes of
// the file it names, or fails saying that file is not there.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;

namespace {

class AndroidDownloadAfterAReplugTest : public AndroidTransferQueueFixture { };

TEST_F(AndroidDownloadAfterAReplugTest, EachRowSavesTheFileItNamesOrSaysItIsGone)
{
    const std::uint32_t c = phone.addFile(storage, dcim, "c.jpg", toBytes("CC"));
    const std::uint32_t a = phone.addFile(storage, dcim, "a.jpg", toBytes("AAAA"));
    phone.addFile(storage, dcim, "b.jpg", toBytes("BBBBBB"));
    const QList<FileItem> listed
        = offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp); });
    ASSERT_EQ(
        pathsOf(listed), QStringList({ "/sdcard/DCIM/c.jpg", "/sdcard/DCIM/a.jpg", "/sdcard/DCIM/b.jpg" }));
    // Removed on the phone while it was unplugged; plugged in again, the phone gives a.jpg's handle to
    // b.jpg.
    phone.removeObject(c);
    phone.plugInAgain();
    ASSERT_EQ(phone.object(a)->name, "b.jpg");

    const QUuid gone = viewModel->enqueueDownload(listed[0], local.filePath("c.jpg"), nullptr, true, mtp);
    const QUuid kept = viewModel->enqueueDownload(listed[1], local.filePath("a.jpg"), nullptr, true, mtp);
    ASSERT_TRUE(waitUntilEnded(kept));
    ASSERT_TRUE(waitUntilEnded(gone));

    EXPECT_EQ(jobOf(gone).status, Status::failed);
    EXPECT_EQ(jobOf(gone).error, "File I/O error: Not found: /sdcard/DCIM/c.jpg");
    EXPECT_EQ(jobOf(kept).status, Status::completed) << jobOf(kept).error.value_or("").toStdString();
    EXPECT_EQ(treeOf(local.path()), QStringList({ "a.jpg=AAAA" }));
}

} // namespace
