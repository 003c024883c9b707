// A browser pane on a phone over MTP: the user deletes, renames or makes a folder in DCIM, and while the
// phone still works on that change opens DCIM/Trips. When the change ends, the pane lists the folder it
// is opening, never DCIM, which it is leaving, and the history stays as the user made it.

#include "AndroidPaneFixture.h"

#include <functional>

using namespace DeviceFileServiceTesting;

using FileBrowserTesting::namesOf;

namespace {

struct ChangeCase {
    const char* name;
    // The command of the change that the phone holds.
    MTPOperationCode held;
    std::function<QFuture<void>(FileBrowserViewModel&)> start;
};

void PrintTo(const ChangeCase& row, std::ostream* out)
{
    *out << row.name;
}

const ChangeCase changeCases[] = {
    { "Delete", MTPOperationCode::deleteObject,
        [](FileBrowserViewModel& pane) {
            return QFuture<void>(pane.deleteItems({ FileBrowserTesting::shownItem(pane, "IMG_1.jpg").id() }));
        } },
    { "Rename", MTPOperationCode::setObjectPropValue,
        [](FileBrowserViewModel& pane) {
            return pane.renameItem(FileBrowserTesting::shownItem(pane, "IMG_1.jpg"), "beach.jpg");
        } },
    { "NewFolder", MTPOperationCode::sendObjectInfo,
        [](FileBrowserViewModel& pane) { return pane.createFolder("Summer"); } },
};

class AndroidPaneChangeEndingWhileAFolderOpensTest : public AndroidPaneFixture,
                                                     public ::testing::WithParamInterface<ChangeCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        trips = phone.addFolder(storage, dcim, "Trips");
        phone.addFile(storage, dcim, "IMG_1.jpg", bytes(4, 'p'));
        phone.addFile(storage, trips, "IMG_2.jpg", bytes(3, 't'));
        makePane();
    }

    std::uint32_t storage = 0, dcim = 0, trips = 0;
};

TEST_P(AndroidPaneChangeEndingWhileAFolderOpensTest, ThePaneListsTheFolderItIsOpening)
{
    const ChangeCase& row = GetParam();
    ASSERT_TRUE(settle(viewModel->connectAndroid(androidDevice(ProtocolMode::mtp), "/sdcard/DCIM")));
    phone.holdCommand([code = rawValue(row.held)](const Command& command) { return command.code == code; },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);
    const QFuture<void> change = row.start(*viewModel);
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));

    // Trips waits for the phone's turn, behind the change.
    viewModel->navigateTo("/sdcard/DCIM/Trips", true);
    phone.releaseHold();

    ASSERT_TRUE(settle(change));
    ASSERT_TRUE(settle(viewModel->listingsEnded()));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/DCIM/Trips");
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList { "IMG_2.jpg" });
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard/DCIM", "/sdcard/DCIM/Trips" }));
    EXPECT_EQ(viewModel->historyIndex(), 1);
    EXPECT_EQ(viewModel->operationFailures(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Changes, AndroidPaneChangeEndingWhileAFolderOpensTest,
    ::testing::ValuesIn(changeCases),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
