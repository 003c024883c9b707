// Uploads over MTP, through the transfer queue, onto a name that a folder's reading still gives to a
// photo the phone's own apps have changed since: the gallery renamed it keeping its MTP handle (phones
// whose handles come from their media database do), or the phone removed it and gave its handle number
// to a new file. The upload makes a new file beside the phone's, which keeps every file the user did not
// ask about.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"

using namespace DeviceFileServiceTesting;

namespace {

// How the folder came to have a reading before the upload.
enum class Reading {
    listedByThePane, // the browser pane lists the folder (the queue may run while it shows another)
    madeByAnEarlierUpload, // no listing: an upload queued before into the folder looked at it
};

// What the phone's own apps do to the photo IMG_1.jpg.
enum class Change {
    renamedKeepingItsHandle, // to IMG_1_edited.jpg
    handleGivenToANewFile, // IMG_1.jpg removed, and a new vacation.jpg given its handle number
};

// When they do it.
enum class When {
    beforeTheUpload,
    whileTheNewFileIsSent, // after the upload looked at the folder, before the old file would go aside
};

struct UploadCase {
    const char* name;
    Reading reading;
    Change change;
    When when;
    bool insideAFolderUpload; // the computer's IMG_1.jpg goes in a folder DCIM uploaded into /sdcard
};

void PrintTo(const UploadCase& row, std::ostream* out)
{
    *out << row.name;
}

const UploadCase uploadCases[] = {
    { "RenamedAfterTheListing", Reading::listedByThePane, Change::renamedKeepingItsHandle,
        When::beforeTheUpload, false },
    { "HandleGivenToANewFileAfterTheListing", Reading::listedByThePane, Change::handleGivenToANewFile,
        When::beforeTheUpload, false },
    { "RenamedAfterAnEarlierUpload", Reading::madeByAnEarlierUpload, Change::renamedKeepingItsHandle,
        When::beforeTheUpload, false },
    { "RenamedBeforeAFolderUpload", Reading::listedByThePane, Change::renamedKeepingItsHandle,
        When::beforeTheUpload, true },
    { "RenamedWhileTheNewFileIsSent", Reading::listedByThePane, Change::renamedKeepingItsHandle,
        When::whileTheNewFileIsSent, false },
    { "HandleGivenToANewFileWhileTheNewFileIsSent", Reading::madeByAnEarlierUpload,
        Change::handleGivenToANewFile, When::whileTheNewFileIsSent, false },
};

class AndroidMTPUploadOverARenamedPhotoTest : public AndroidTransferQueueFixture,
                                              public ::testing::WithParamInterface<UploadCase> {
protected:
    QUuid enqueue(const QString& localPath, const QString& remoteFolder)
    {
        return viewModel->enqueueUpload(localPath, remoteFolder, nullptr, true, mtp);
    }
    void expectCompleted(const QUuid& id)
    {
        ASSERT_TRUE(waitUntilEnded(id));
        EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
    }
};

TEST_P(AndroidMTPUploadOverARenamedPhotoTest, TheUploadMakesANewFileBesideThePhonesOwn)
{
    const UploadCase& row = GetParam();
    const std::uint32_t photo = phone.addFile(storage, dcim, "IMG_1.jpg", toBytes("the phone's photo"));
    QStringList expected { "IMG_1.jpg=from the computer" };
    if (row.reading == Reading::listedByThePane) {
        ASSERT_EQ(offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp).size(); }), 1);
    } else {
        expectCompleted(enqueue(localFile("earlier/other.jpg", "sent before"), "/sdcard/DCIM"));
        expected.append("other.jpg=sent before");
    }
    const auto change = [&] {
        if (row.change == Change::renamedKeepingItsHandle)
            phone.renameObject(photo, "IMG_1_edited.jpg");
        else
            phone.giveHandleToNewFile(photo, storage, dcim, "vacation.jpg", toBytes("the phone's new photo"));
    };
    expected.append(row.change == Change::renamedKeepingItsHandle ? "IMG_1_edited.jpg=the phone's photo"
                                                                  : "vacation.jpg=the phone's new photo");
    const QString uploaded = localFile("upload/DCIM/IMG_1.jpg", "from the computer");
    const auto enqueueTheUpload = [&] {
        return row.insideAFolderUpload ? enqueue(local.filePath("upload/DCIM"), "/sdcard")
                                       : enqueue(uploaded, "/sdcard/DCIM");
    };

    if (row.when == When::beforeTheUpload) {
        change();
        expectCompleted(enqueueTheUpload());
    } else {
        phone.holdCommand(
            [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
        const QUuid id = enqueueTheUpload();
        ASSERT_TRUE(waitUntil([&] { return phone.isHolding() || jobOf(id).status == Status::failed; }));
        change();
        phone.releaseHold();
        expectCompleted(id);
    }

    expected.sort();
    EXPECT_EQ(phoneTree(dcim), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AndroidMTPUploadOverARenamedPhotoTest, ::testing::ValuesIn(uploadCases),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

} // namespace
