// An MTP upload that replaces a phone's file ended by a kill (a crash, a power cut) once the phone's file
// was renamed aside, and the computer started again, which empties its temporary directory: the next
// session with the phone finds the file under its own name, and no hidden copy stays. A record of a
// replace that an earlier version left in the temporary directory is still settled.

#include "DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/KilledProcess.h"
#include "Services/Android/MTPReplaceRecord.h"

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceMTPReplaceRestartTest : public TransferFixture {
protected:
    DeviceFileServiceMTPReplaceRestartTest()
    {
        phones.clear();
        phones["PHONE0001"] = &phone;
        phone.addFile(storage, dcim, "photo.jpg", toBytes("taken on the phone"));
    }
};

TEST_F(DeviceFileServiceMTPReplaceRestartTest, AReplaceKilledOnceThePhonesFileWentAsideEndsAfterARestart)
{
    const QString path = localFile("photo.jpg", "edited on the computer");
    // What the killed process did to its copy of the phone is what the phone holds after the kill.
    const std::string left = QFile::encodeName(local.filePath("phone-after-the-kill")).toStdString();
    KilledProcess::Gates gates;
    gates.reachedInChild = [&] { return phone.isHolding() && phone.saveStorage(left); };
    ASSERT_TRUE(KilledProcess::killAtGate(
        [&](const std::function<void()>&) {
            // Held at the new file's rename, once the phone's file is aside.
            auto renames = std::make_shared<int>(0);
            phone.holdCommand(
                [renames](const Command& command) {
                    return command.code == rawValue(MTPOperationCode::setObjectPropValue) && ++*renames == 2;
                },
                SimulatedMTPResponder::HoldPoint::beforeAnswer);
            service().uploadFile(path, "/sdcard/DCIM", mtp);
        },
        gates))
        << "the upload was not killed there";
    ASSERT_TRUE(phone.loadStorage(left));
    ASSERT_EQ(phoneContent("DCIM/photo.jpg"), "<missing>") << "the phone's file is not aside";

    restart();
    const QList<FileItem> listed
        = offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp); });

    EXPECT_EQ(pathsOf(listed), QStringList { "/sdcard/DCIM/photo.jpg" });
    // Finished or undone, whichever the phone shows to be safe: the file under its name, and nothing else.
    const QStringList tree = phoneTree(dcim);
    EXPECT_TRUE(tree == QStringList { "photo.jpg=taken on the phone" }
        || tree == QStringList { "photo.jpg=edited on the computer" })
        << tree.join(", ").toStdString();
}

TEST_F(DeviceFileServiceMTPReplaceRestartTest, AReplaceAnEarlierVersionRecordedInTheTemporaryFolderIsSettled)
{
    // An earlier version's replace cut off with the phone's file aside, before the new one was sent.
    phone.removeObject(*phone.find(storage, "DCIM/photo.jpg"));
    phone.addFile(storage, dcim, ".velmora-Asid1234", toBytes("taken on the phone"));
    const QString earlierPlace
        = privateRoot.filePath("private") + "/" + DeviceFileService::replaceRecordFolderName;
    ASSERT_TRUE(QDir().mkpath(privateRoot.filePath("private")));
    ASSERT_TRUE(MTPReplaceRecord::create(earlierPlace,
        { "PHONE0001", storage, "/DCIM", "photo.jpg", ".velmora-Temp1234", ".velmora-Asid1234" }));

    const QList<FileItem> listed
        = offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp); });

    EXPECT_EQ(pathsOf(listed), QStringList { "/sdcard/DCIM/photo.jpg" });
    EXPECT_EQ(phoneTree(dcim), QStringList { "photo.jpg=taken on the phone" });
    EXPECT_EQ(QDir(earlierPlace).entryList(QDir::Files), QStringList());
}

// The phone refused to give a replace's hidden copy its name back, and the record stayed; then, on the
// same attachment, the phone removed the copy and gave its handle number to a new photo. The next
// session's settling of the record does not take the new photo, which the folder's reading still names
// as the copy, for it: the photo keeps its name.
TEST_F(DeviceFileServiceMTPReplaceRestartTest, AHiddenCopysHandleGivenToANewPhotoIsNotTakenForTheCopy)
{
    const std::uint32_t photo = *phone.find(storage, "DCIM/photo.jpg");
    phone.renameObject(photo, ".velmora-Asid1234");
    const QString records
        = stateRoot.filePath(QStringLiteral("service/") + DeviceFileService::replaceRecordFolderName);
    service();
    ASSERT_TRUE(QDir().mkpath(stateRoot.filePath(QStringLiteral("service"))));
    ASSERT_TRUE(MTPReplaceRecord::create(
        records, { "PHONE0001", storage, "/DCIM", "photo.jpg", ".velmora-Temp1234", ".velmora-Asid1234" }));
    // Every round of the first settling.
    for (int round = 0; round < 3; ++round)
        phone.injectFault(MTPOperationCode::setObjectPropValue, Fault::errorResponse);
    offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp); });
    ASSERT_EQ(phoneTree(dcim), QStringList { ".velmora-Asid1234=taken on the phone" });

    phone.giveHandleToNewFile(photo, storage, dcim, "vacation.jpg", toBytes("a new photo"));
    const QList<FileItem> listed
        = offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp); });

    EXPECT_EQ(pathsOf(listed), QStringList { "/sdcard/DCIM/vacation.jpg" });
    EXPECT_EQ(phoneTree(dcim), QStringList { "vacation.jpg=a new photo" });
}

} // namespace
