// The browser's New Folder, rename and move on an Android phone where the name is held in another
// letter case: the phone's shared storage finds a name in any case, so such a name is taken, while a
// change of case alone renames the item. Over MTP against the simulated phone, and through the fake adb
// tool in Turbo Mode; both storages, like a phone's, ignore case and keep it.

#include "AndroidPaneFixture.h"

#include "Platform/ItemNameRule.h"
#include "ViewModels/Browser/ItemNameRefusalText.h"

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

class FileBrowserViewModelAndroidLetterCaseTest : public AndroidPaneFixture,
                                                  public ::testing::WithParamInterface<ProtocolMode> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t music = phone.addFolder(storage, root, "Music");
        phone.addFile(storage, music, "TODO.TXT", bytes(1, 'm'));
        phone.addFile(storage, root, "Notes.txt", bytes(1, 'n'));
        phone.addFile(storage, root, "todo.txt", bytes(1, 't'));
        phone.addFile(storage, root, "photo.jpg", bytes(1, 'p'));
        ASSERT_TRUE(fake.writeFile("Music/TODO.TXT", "m"));
        ASSERT_TRUE(fake.writeFile("Notes.txt", "n"));
        ASSERT_TRUE(fake.writeFile("todo.txt", "t"));
        ASSERT_TRUE(fake.writeFile("photo.jpg", "p"));
        makePane();
    }

    bool overMTP() const { return GetParam() == ProtocolMode::mtp; }
    // The phone's file at the path, as the route in use reaches it.
    QByteArray phoneFile(const QString& relativePath) const
    {
        if (!overMTP())
            return fakePhoneFile(relativePath);
        const std::optional<std::uint32_t> handle = phone.find(storage, relativePath.toStdString());
        if (!handle)
            return "(missing)";
        const std::vector<std::uint8_t> content = phone.object(*handle)->content;
        return QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }

    std::uint32_t storage = 0;
};

TEST_P(FileBrowserViewModelAndroidLetterCaseTest, ANameHeldInAnotherCaseIsTaken)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(GetParam()), "/sdcard")));

    ASSERT_TRUE(settle(viewModel->createFolder("music")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { ItemNameRefusalText::shown(ItemNameRule::Refusal::taken, "music") });
    ASSERT_TRUE(settle(viewModel->renameItem(shown("todo.txt"), "NOTES.TXT")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList {
            "Failed to rename todo.txt: File I/O error: An item named \"NOTES.TXT\" already exists" });
    viewModel->setSelectedItems({ shown("todo.txt").id() });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Music"))));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { "Failed to move todo.txt: File I/O error: An item named \"todo.txt\" already exists" });

    EXPECT_EQ(phoneFile("Notes.txt"), "n");
    EXPECT_EQ(phoneFile("todo.txt"), "t");
    EXPECT_EQ(phoneFile("Music/TODO.TXT"), "m");
    EXPECT_EQ(
        namesOf(viewModel->filteredItems()), QStringList({ "Music/", "Notes.txt", "photo.jpg", "todo.txt" }));
}

TEST_P(FileBrowserViewModelAndroidLetterCaseTest, AChangeOfCaseAloneRenamesTheItem)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(GetParam()), "/sdcard")));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("photo.jpg"), "Photo.jpg")));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("Music"), "MUSIC")));

    EXPECT_EQ(viewModel->operationFailures(), QStringList());
    EXPECT_EQ(phoneFile("Photo.jpg"), "p");
    EXPECT_EQ(phoneFile("MUSIC/TODO.TXT"), "m");
    EXPECT_EQ(
        namesOf(viewModel->filteredItems()), QStringList({ "MUSIC/", "Notes.txt", "Photo.jpg", "todo.txt" }));
}

INSTANTIATE_TEST_SUITE_P(Routes, FileBrowserViewModelAndroidLetterCaseTest,
    ::testing::Values(ProtocolMode::mtp, ProtocolMode::adbTurbo),
    [](const ::testing::TestParamInfo<ProtocolMode>& info) {
        return std::string(info.param == ProtocolMode::mtp ? "MTP" : "Turbo");
    });

} // namespace
