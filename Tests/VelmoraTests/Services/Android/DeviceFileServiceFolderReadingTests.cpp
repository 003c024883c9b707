// An MTP upload after the folder was read (listed by the browser, or looked at by an earlier upload)
// asks the phone only for the folder's handles and the entries of new ones. What it remembers must not
// mislead it: the handles of an earlier attachment name other objects, a file renamed by the application
// keeps its handle under another name, and a file the phone removed is no longer there. In each case the
// upload acts on the file that holds its name now, and on no other.

#include "DeviceFileServiceTransferTestSupport.h"

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceFolderReadingTest : public TransferFixture {
protected:
    DeviceFileServiceFolderReadingTest()
    {
        a = phone.addFile(storage, dcim, "a.jpg", toBytes("the phone's a"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("the phone's b"));
    }

    void readFolder()
    {
        ASSERT_EQ(offMainThread([&] { return service().listDirectory("/sdcard/DCIM", mtp).size(); }), 2);
    }

    std::exception_ptr upload(const QString& name, const QByteArray& content)
    {
        const QString path = localFile(name, content);
        return failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", mtp); });
    }

    std::uint32_t a = 0;
};

TEST_F(DeviceFileServiceFolderReadingTest, TheReadingOfAnEarlierAttachmentIsNotUsed)
{
    readFolder();
    phone.plugInAgain(); // a.jpg and b.jpg now have each other's handles
    EXPECT_FALSE(upload("a.jpg", "new a"));

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=new a", "b.jpg=the phone's b" }));
}

TEST_F(DeviceFileServiceFolderReadingTest, AFileTheApplicationRenamedIsNotTakenForItsOldName)
{
    readFolder();
    ASSERT_FALSE(
        failureOf([&] { service().renameItem(phoneItem("/sdcard/DCIM/a.jpg", 13, a), "c.jpg", mtp); }));
    EXPECT_FALSE(upload("a.jpg", "new a"));

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=new a", "b.jpg=the phone's b", "c.jpg=the phone's a" }));
}

TEST_F(DeviceFileServiceFolderReadingTest, AFileThePhoneRemovedLeavesItsNameFree)
{
    readFolder();
    phone.removeObject(a);
    const std::size_t before = phone.commands().size();
    EXPECT_FALSE(upload("a.jpg", "new a"));

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=new a", "b.jpg=the phone's b" }));
    // Sent under its name at once: no hidden copy, no rename.
    EXPECT_EQ(countOf(phone, MTPOperationCode::setObjectPropValue), 0u);
    EXPECT_LE(phone.commands().size() - before, std::size_t(8));
}

} // namespace
