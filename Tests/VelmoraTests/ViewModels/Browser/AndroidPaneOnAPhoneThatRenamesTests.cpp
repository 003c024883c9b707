// A browser pane on a phone over MTP whose own apps change a photo after the pane listed its folder: the
// gallery renames it keeping its MTP handle (phones whose handles come from their media database do),
// or the phone removes it and gives its handle number to a new file. What the user does with the entry
// the pane shows never reaches the file that holds its handle now: the pane says that the entry is no
// longer shown and lists the folder again. And a name that only the folder's reading still holds does
// not refuse a move.

#include "AndroidPaneFixture.h"

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

// What the phone's own apps do to DCIM/IMG_1.jpg after the pane listed DCIM.
enum class Change {
    renamedKeepingItsHandle, // to IMG_1_edited.jpg
    handleGivenToANewFile, // IMG_1.jpg removed, and a new vacation.jpg given its handle number
};

const char* nameOf(Change change)
{
    return change == Change::renamedKeepingItsHandle ? "RenamedKeepingItsHandle" : "HandleGivenToANewFile";
}

void PrintTo(Change change, std::ostream* out)
{
    *out << nameOf(change);
}

// What the user then does with the IMG_1.jpg the pane shows.
enum class Action { remove, rename, moveIntoAFolder };

struct PaneCase {
    const char* name;
    Action action;
    Change change;
};

void PrintTo(const PaneCase& row, std::ostream* out)
{
    *out << row.name;
}

const PaneCase paneCases[] = {
    { "DeleteOfARenamedFile", Action::remove, Change::renamedKeepingItsHandle },
    { "DeleteOfAFileWhoseHandleANewFileHas", Action::remove, Change::handleGivenToANewFile },
    { "RenameOfARenamedFile", Action::rename, Change::renamedKeepingItsHandle },
    { "RenameOfAFileWhoseHandleANewFileHas", Action::rename, Change::handleGivenToANewFile },
    { "MoveOfARenamedFile", Action::moveIntoAFolder, Change::renamedKeepingItsHandle },
    { "MoveOfAFileWhoseHandleANewFileHas", Action::moveIntoAFolder, Change::handleGivenToANewFile },
};

class PaneOnAPhoneThatRenames : public AndroidPaneFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        trips = phone.addFolder(storage, dcim, "Trips");
        photo = phone.addFile(storage, dcim, "IMG_1.jpg", bytes(4, 'p'));
        makePane();
    }

    // What the phone's apps do to the photo `handle` in `folder`; gives the entry the phone then holds
    // ("<name>=<bytes>").
    QString change(Change change, std::uint32_t handle, std::uint32_t folder)
    {
        if (change == Change::renamedKeepingItsHandle) {
            phone.renameObject(handle, "IMG_1_edited.jpg");
            return "IMG_1_edited.jpg=" + contentOf(handle);
        }
        phone.giveHandleToNewFile(handle, storage, folder, "vacation.jpg", bytes(3, 'v'));
        return "vacation.jpg=vvv";
    }

    QString contentOf(std::uint32_t handle) const
    {
        const std::vector<std::uint8_t> content = phone.object(handle)->content;
        return QString::fromLatin1(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }

    // The files of a phone folder, "<name>=<bytes>", sorted.
    QStringList filesIn(std::uint32_t folder) const
    {
        QStringList files;
        for (const std::uint32_t child : phone.children(storage, folder)) {
            if (!phone.object(child)->isFolder())
                files.append(QString::fromStdString(phone.object(child)->name) + "=" + contentOf(child));
        }
        files.sort();
        return files;
    }

    std::uint32_t storage = 0, dcim = 0, trips = 0, photo = 0;
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
};

class AndroidPaneOnAPhoneThatRenamesTest : public PaneOnAPhoneThatRenames,
                                           public ::testing::WithParamInterface<PaneCase> { };

TEST_P(AndroidPaneOnAPhoneThatRenamesTest, AnEntryThePhoneChangedSinceTheListingIsNoLongerShown)
{
    const PaneCase& row = GetParam();
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard/DCIM")));
    const FileItem listed = shown("IMG_1.jpg");
    const QString changed = change(row.change, photo, dcim);

    QString failure;
    switch (row.action) {
    case Action::remove:
        ASSERT_TRUE(settle(viewModel->deleteItems({ listed.id() })));
        failure = "Failed to delete IMG_1.jpg: ";
        break;
    case Action::rename:
        ASSERT_TRUE(settle(viewModel->renameItem(listed, "beach.jpg")));
        failure = "Failed to rename IMG_1.jpg: ";
        break;
    case Action::moveIntoAFolder:
        viewModel->setSelectedItems({ listed.id() });
        ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Trips"))));
        failure = "Failed to move IMG_1.jpg: ";
        break;
    }

    EXPECT_EQ(viewModel->operationFailures(), QStringList { failure + "The item is no longer shown" });
    EXPECT_EQ(filesIn(dcim), QStringList { changed });
    EXPECT_EQ(filesIn(trips), QStringList());
    // Listed again, the pane shows what the phone holds.
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Trips/", changed.section('=', 0, 0) }));
}

INSTANTIATE_TEST_SUITE_P(Cases, AndroidPaneOnAPhoneThatRenamesTest, ::testing::ValuesIn(paneCases),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

class AndroidPaneMoveOntoANameOnlyAReadingHoldsTest : public PaneOnAPhoneThatRenames,
                                                      public ::testing::WithParamInterface<Change> { };

// The pane showed Trips, which held an IMG_1.jpg of its own, and went back to DCIM; the phone's apps then
// changed the one in Trips. Moving the IMG_1.jpg the pane shows into Trips is not refused for a name
// that Trips no longer holds.
TEST_P(AndroidPaneMoveOntoANameOnlyAReadingHoldsTest, TheMoveGoesThrough)
{
    const std::uint32_t tripPhoto = phone.addFile(storage, trips, "IMG_1.jpg", bytes(2, 't'));
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard/DCIM/Trips")));
    ASSERT_EQ(namesOf(viewModel->filteredItems()), QStringList { "IMG_1.jpg" });
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/DCIM", true)));
    const QString changed = change(GetParam(), tripPhoto, trips);

    viewModel->setSelectedItems({ shown("IMG_1.jpg").id() });
    ASSERT_TRUE(settle(viewModel->moveSelectedItems(shown("Trips"))));

    EXPECT_EQ(viewModel->operationFailures(), QStringList());
    EXPECT_EQ(filesIn(dcim), QStringList());
    QStringList inTrips { "IMG_1.jpg=pppp", changed };
    inTrips.sort();
    EXPECT_EQ(filesIn(trips), inTrips);
}

INSTANTIATE_TEST_SUITE_P(Changes, AndroidPaneMoveOntoANameOnlyAReadingHoldsTest,
    ::testing::Values(Change::renamedKeepingItsHandle, Change::handleGivenToANewFile),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(nameOf(info.param)); });

} // namespace
