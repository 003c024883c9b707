// Over MTP the Android file service finds folders and items by their names as the phone has them: blanks
// at the end of a name are part of it, so "Notes " and "Notes" are two folders.

#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceNameEndsTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // Notes and "Notes " sit side by side at the root, and inside "Notes " so do a.txt and
        // "a.txt ". Their sizes of 1 and 2 bytes tell the two apart.
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t plain = phone.addFolder(storage, root, "Notes");
        phone.addFile(storage, plain, "plain.txt", bytes(3));
        const std::uint32_t trailing = phone.addFolder(storage, root, "Notes ");
        phone.addFile(storage, trailing, "trailing.txt", bytes(5));
        phone.addFile(storage, trailing, "a.txt", bytes(1));
        phone.addFile(storage, trailing, "a.txt ", bytes(2));
    }

    // Each test must release every transport it used and leave the simulated phone with no
    // recorded violations.
    void TearDown() override
    {
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // Sorted so that the comparisons do not depend on the order in which the phone lists its
    // objects.
    QStringList pathsIn(const QString& path)
    {
        QStringList paths;
        for (const FileItem& item : offMainThread([&] { return service.listDirectory(path, mtp); }))
            paths.append(item.path);
        paths.sort();
        return paths;
    }

    DeviceFileService service { dependencies() };
    std::uint32_t storage = 0;
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
};

TEST_F(DeviceFileServiceNameEndsTest, AFolderIsListedUnderItsOwnName)
{
    // The trailing blank stays in the folder's part of each path and in the file name "a.txt ".
    EXPECT_EQ(pathsIn("/sdcard/Notes "),
        QStringList({ "/sdcard/Notes /a.txt", "/sdcard/Notes /a.txt ", "/sdcard/Notes /trailing.txt" }));
    EXPECT_EQ(pathsIn("/sdcard/Notes"), QStringList({ "/sdcard/Notes/plain.txt" }));
}

// The item carries only a name and a path, so deleteFile must find the object by name. The
// trailing blank must lead it to "a.txt " and not to "a.txt".
TEST_F(DeviceFileServiceNameEndsTest, AnItemWithoutAHandleIsFoundUnderItsOwnName)
{
    FileItem item;
    item.name = QStringLiteral("a.txt ");
    item.path = QStringLiteral("/sdcard/Notes /a.txt ");
    EXPECT_EQ(failureOf([&] { service.deleteFile(item, mtp); }), nullptr);
    // Only the object whose name has the trailing blank is gone; its neighbour and the other
    // folder's file remain.
    EXPECT_FALSE(phone.find(storage, "Notes /a.txt "));
    EXPECT_TRUE(phone.find(storage, "Notes /a.txt"));
    EXPECT_TRUE(phone.find(storage, "Notes/plain.txt"));
}

} // namespace
