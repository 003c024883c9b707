// The browser's rename, New Folder and move on an Android phone onto names that a phone's storage may
// or may not take for names the folder holds, over MTP against the simulated phone and through the fake
// adb tool, each playing a storage that folds ASCII letters only and one that folds case as Unicode
// does: names that no storage folds together are two; names that only some storages fold together are
// refused, naming both, wherever the route cannot ask the phone, and nothing of the phone's changes.

#include "AndroidPaneFixture.h"
#include "VelmoraTests/Services/Android/FoldingPhones.h"

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

class FileBrowserViewModelAndroidNameFoldingTest : public AndroidPaneFixture,
                                                   public ::testing::WithParamInterface<FoldingPhone> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        phone.setNameFolding(GetParam().folding);
        fake.setNameFolding(GetParam().folding);
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t docs = phone.addFolder(storage, root, "Docs");
        phone.addFile(storage, docs, "masse.txt", bytes(1, 'd'));
        phone.addFolder(storage, root, "\u00C9t\u00E9");
        for (const char* name : { "a.txt", "b.txt", "k\u0131sa.txt", "Ma\u00DFe.txt", "Stra\u00DFe.pdf" })
            phone.addFile(storage, root, name, bytes(1, name[0]));
        ASSERT_TRUE(fake.writeFile("Docs/masse.txt", "d"));
        ASSERT_TRUE(fake.makeFolder("\u00C9t\u00E9"));
        for (const char* name : { "a.txt", "b.txt", "k\u0131sa.txt", "Ma\u00DFe.txt", "Stra\u00DFe.pdf" })
            ASSERT_TRUE(fake.writeFile(QString::fromUtf8(name), QByteArray(1, name[0])));
        if (!overMTP())
            phones.clear(); // nothing goes over MTP behind the tool's back
        makePane();
    }

    bool overMTP() const { return GetParam().mode == ProtocolMode::mtp; }
    // Through the tool the phone's own look tells whether its storage keeps two names apart; over MTP
    // nothing tells which storage the phone has.
    bool phoneKeepsThemApart() const { return !overMTP() && GetParam().folding == NameFolding::asciiLetters; }

    std::uint32_t storage = 0;
};

TEST_P(FileBrowserViewModelAndroidNameFoldingTest, NamesNoStorageFoldsTogetherAreTwo)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(GetParam().mode), "/sdcard")));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("a.txt"), "kisa.txt")));
    ASSERT_TRUE(settle(viewModel->createFolder("KISA")));

    EXPECT_EQ(viewModel->operationFailures(), QStringList());
    EXPECT_EQ(namesOf(viewModel->filteredItems()),
        QStringList({ "Docs/", "\u00C9t\u00E9/", "KISA/", "b.txt", "kisa.txt", "k\u0131sa.txt",
            "Ma\u00DFe.txt", "Stra\u00DFe.pdf" }));
}

TEST_P(FileBrowserViewModelAndroidNameFoldingTest, ANameSomeStoragesFoldIsRefusedNamingBoth)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(GetParam().mode), "/sdcard")));

    ASSERT_TRUE(settle(viewModel->renameItem(shown("b.txt"), "Strasse.pdf")));
    const QStringList renameFailure = viewModel->operationFailures();
    ASSERT_TRUE(settle(viewModel->createFolder("\u00E9t\u00E9")));
    const QStringList newFolderFailure = viewModel->operationFailures();
    viewModel->setSelectedItems({ shown("Ma\u00DFe.txt").id() });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Docs"))));
    const QStringList moveFailure = viewModel->operationFailures();

    if (phoneKeepsThemApart()) {
        EXPECT_EQ(renameFailure + newFolderFailure + moveFailure, QStringList());
        EXPECT_EQ(namesOf(viewModel->filteredItems()),
            QStringList({ "Docs/", "\u00C9t\u00E9/", "\u00E9t\u00E9/", "a.txt", "k\u0131sa.txt",
                "Strasse.pdf", "Stra\u00DFe.pdf" }));
        return;
    }
    EXPECT_EQ(renameFailure,
        QStringList {
            "Failed to rename b.txt: File I/O error: \"Strasse.pdf\" and \"Stra\u00DFe.pdf\" may be "
            "one name on the phone" });
    EXPECT_EQ(newFolderFailure,
        QStringList {
            "File I/O error: \"\u00E9t\u00E9\" and \"\u00C9t\u00E9\" may be one name on the phone" });
    EXPECT_EQ(moveFailure,
        QStringList {
            "Failed to move Ma\u00DFe.txt: File I/O error: \"Ma\u00DFe.txt\" and \"masse.txt\" may be "
            "one name on the phone" });
    EXPECT_EQ(namesOf(viewModel->filteredItems()),
        QStringList({ "Docs/", "\u00C9t\u00E9/", "a.txt", "b.txt", "k\u0131sa.txt", "Ma\u00DFe.txt",
            "Stra\u00DFe.pdf" }));
}

INSTANTIATE_TEST_SUITE_P(
    Phones, FileBrowserViewModelAndroidNameFoldingTest, allFoldingPhones(), foldingPhoneTestName);

} // namespace
