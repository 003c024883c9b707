// The browser on a phone whose adb link carries no exit status (Android 6 and older, without the shell
// protocol), played by the fake adb tool: every command ends with 0 there, its errors come in its
// output and its lines end with CR LF. The phone's refusals reach the pane all the same, what it did is
// shown as done, and an error among the rows of a listing is no entry.

#include "AndroidPaneFixture.h"

#include "Platform/ItemNameRule.h"
#include "ViewModels/Browser/ItemNameRefusalText.h"

#include <QFile>

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

class FileBrowserViewModelAndroidOldPhoneTest : public AndroidPaneFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        fake.setShellProtocol(false);
        phones.clear(); // nothing goes over MTP behind the tool's back
        for (const char* name : { "a.txt", "b.txt", "c.txt", "Docs/a.txt" })
            ASSERT_TRUE(fake.writeFile(name, name));
        makePane();
    }
};

TEST_F(FileBrowserViewModelAndroidOldPhoneTest, ThePhonesRefusalsAreToldAndChangeNothing)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(ProtocolMode::adbTurbo), "/sdcard")));
    ASSERT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Docs/", "a.txt", "b.txt", "c.txt" }));

    // Made on the phone since the pane listed its folder: only the phone knows them.
    ASSERT_TRUE(fake.writeFile("d.txt", "d.txt"));
    ASSERT_TRUE(fake.makeFolder("New"));

    ASSERT_TRUE(settle(viewModel->renameItem(shown("a.txt"), "d.txt")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { "Failed to rename a.txt: File I/O error: An item named \"d.txt\" already exists" });
    ASSERT_TRUE(settle(viewModel->createFolder("New")));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { ItemNameRefusalText::shown(ItemNameRule::Refusal::taken, "New") });
    viewModel->setSelectedItems({ shown("a.txt").id() });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Docs"))));
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { "Failed to move a.txt: File I/O error: An item named \"a.txt\" already exists" });
    // Gone on the phone since the pane listed it.
    ASSERT_TRUE(QFile::remove(fake.storageFilePath("c.txt")));
    const QFuture<QList<FileItem>> deletion = viewModel->deleteItems({ shown("c.txt").id() });
    ASSERT_TRUE(settle(deletion));
    EXPECT_EQ(deletion.result(), QList<FileItem>());
    EXPECT_EQ(viewModel->operationFailures(),
        QStringList { "Failed to delete c.txt: File I/O error: Not found: /sdcard/c.txt" });

    EXPECT_EQ(fakePhoneFile("a.txt"), "a.txt");
    EXPECT_EQ(fakePhoneFile("d.txt"), "d.txt");
    EXPECT_EQ(fakePhoneFile("Docs/a.txt"), "Docs/a.txt");
    EXPECT_EQ(
        namesOf(viewModel->filteredItems()), QStringList({ "Docs/", "New/", "a.txt", "b.txt", "d.txt" }));
}

TEST_F(FileBrowserViewModelAndroidOldPhoneTest, WhatThePhoneDoesIsDone)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(ProtocolMode::adbTurbo), "/sdcard")));
    ASSERT_TRUE(settle(viewModel->renameItem(shown("a.txt"), "z.txt")));
    ASSERT_TRUE(settle(viewModel->createFolder("New")));
    viewModel->setSelectedItems({ shown("b.txt").id() });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("New"))));
    const QFuture<QList<FileItem>> deletion = viewModel->deleteItems({ shown("c.txt").id() });
    ASSERT_TRUE(settle(deletion));

    EXPECT_EQ(viewModel->operationFailures(), QStringList());
    EXPECT_EQ(deletion.result().size(), 1);
    EXPECT_EQ(fakePhoneFile("z.txt"), "a.txt");
    EXPECT_EQ(fakePhoneFile("New/b.txt"), "b.txt");
    EXPECT_EQ(fakePhoneFile("c.txt"), "(missing)");
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Docs/", "New/", "z.txt" }));
}

TEST_F(FileBrowserViewModelAndroidOldPhoneTest, AnEntryThatGoesWhileItsFolderIsListedIsNoEntry)
{
    // ls names it missing among its rows: "ls: /sdcard/c.txt: No such file or directory".
    fake.makeVanishing("c.txt");
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(ProtocolMode::adbTurbo), "/sdcard")));

    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Docs/", "a.txt", "b.txt" }));
}

} // namespace
