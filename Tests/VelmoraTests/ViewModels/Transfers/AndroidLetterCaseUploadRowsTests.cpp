// Upload rows of the transfer queue onto a name that the phone's folder holds in another letter case
// (IMG_1.JPG onto img_1.jpg), through the fake adb tool and the simulated MTP phone, whose storage, like a
// phone's shared storage, finds a name in any case: the name is taken, and the phone's file stays as it
// is until the new one is whole.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/TransferPrinting.h"

#include <OstraMTP/MTPOperationCode.h>

using namespace DeviceFileServiceTesting;

namespace {

enum class Route { singleFile, folder };

// Both routes end at the same phone path, DCIM/Trip/IMG_1.JPG: one sends the file into Trip, the
// other sends the Trip folder into DCIM.
class AndroidLetterCaseUploadRowsTest : public AndroidTransferQueueFixture {
protected:
    void SetUp() override
    {
        AndroidTransferQueueFixture::SetUp();
        // Each test starts with this 200,000-byte local file, which is larger than the 70,000-byte
        // point where pushes are held or broken off, so a stop always falls mid-push.
        localFile("Trip/IMG_1.JPG", content);
    }

    // Waits for the queue and the fake tool's pushes to end before the base fixture tears down, so
    // no push still runs when the fixture is torn down.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        EXPECT_TRUE(fake.waitUntilPushesEnd());
        AndroidTransferQueueFixture::TearDown();
    }

    // The row that sends Trip/IMG_1.JPG into the phone's DCIM/Trip, as a file or in its folder.
    QUuid enqueue(Route route, const DeviceInfo& device)
    {
        return route == Route::singleFile
            ? viewModel->enqueueUpload(
                local.filePath("Trip/IMG_1.JPG"), "/sdcard/DCIM/Trip", nullptr, true, device)
            : viewModel->enqueueUpload(local.filePath("Trip"), "/sdcard/DCIM", nullptr, true, device);
    }

    bool waitUntilSettled()
    {
        // Returns false on timeout instead of hanging the test.
        if (!waitUntil([&] { return !viewModel->isBusy(); }))
            return false;
        // Handles events that were already posted before the test waits for the fake tool's pushes
        // to end.
        QCoreApplication::processEvents();
        return fake.waitUntilPushesEnd();
    }

    const QByteArray content = pattern(200'000);
};

TEST_F(AndroidLetterCaseUploadRowsTest, AStoppedTurboUploadKeepsThePhonesFileOfTheNameInAnotherCase)
{
    const struct {
        const char* name;
        Route route;
        bool cancelled; // else the push breaks off and MTP cannot be reached
        Status status;
    } cases[] = {
        { "file, cancelled mid-push", Route::singleFile, true, Status::cancelled },
        { "file, broken off", Route::singleFile, false, Status::failed },
        { "folder, cancelled mid-push", Route::folder, true, Status::cancelled },
        { "folder, broken off", Route::folder, false, Status::failed },
    };
    // With no simulated phone in the map, the Turbo rows run over the fake tool alone.
    phones.clear();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Rewritten each round, so every case starts from the lowercase file holding "earlier".
        ASSERT_TRUE(fake.writeFile("DCIM/Trip/img_1.jpg", "earlier"));
        // Cancelled rows hold the next push at 70,000 bytes so it can be cancelled; the other rows
        // have the push broken off at that point.
        if (row.cancelled)
            fake.holdNext("push", 70'000);
        else
            fake.setTransferInterruption(70'000, 0, 1);

        const QUuid id = enqueue(row.route, turbo);
        if (row.cancelled) {
            // Also stops waiting if the queue goes idle, so a row that ends before its push is
            // held does not hang the wait.
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding() || !viewModel->isBusy(); }));
            viewModel->cancelJob(id);
        }
        ASSERT_TRUE(waitUntilSettled());

        EXPECT_EQ(jobOf(id).status, row.status) << jobOf(id).error.value_or("").toStdString();
        // Only the lowercase file with its old content remains, and no IMG_1.JPG is left beside
        // it.
        EXPECT_EQ(treeOf(fake.storageFilePath("DCIM")), QStringList({ "Trip/", "Trip/img_1.jpg=earlier" }));
        // Releases any hold and clears the interruption, so the next case starts clean.
        fake.release();
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(AndroidLetterCaseUploadRowsTest, AStoppedMTPUploadKeepsThePhonesFileOfTheNameInAnotherCase)
{
    // Trip is made once; each route adds img_1.jpg and removes it again at the end of its round.
    const std::uint32_t trip = phone.addFolder(storage, dcim, "Trip");
    for (const Route route : { Route::singleFile, Route::folder }) {
        SCOPED_TRACE(route == Route::singleFile ? "file" : "folder");
        const std::uint32_t earlier = phone.addFile(storage, trip, "img_1.jpg", toBytes("earlier"));
        // Holds SendObject before it is answered, so the cancel arrives while the phone has the
        // bytes but has not replied.
        phone.holdCommand(
            [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
        const QUuid id = enqueue(route, mtp);
        ASSERT_TRUE(waitUntil([&] { return phone.isHolding() || !viewModel->isBusy(); }));
        viewModel->cancelJob(id);
        phone.releaseHold();
        ASSERT_TRUE(waitUntilSettled());

        EXPECT_EQ(jobOf(id).status, Status::cancelled) << jobOf(id).error.value_or("").toStdString();
        EXPECT_EQ(phoneTree(dcim), QStringList({ "Trip/", "Trip/img_1.jpg=earlier" }));
        phone.removeObject(earlier);
    }
}

TEST_F(AndroidLetterCaseUploadRowsTest, AFinishedUploadReplacesThePhonesFileOfTheNameInAnotherCase)
{
    // Replaces the 200,000-byte content with "new", which the replaced tree below expects.
    localFile("Trip/IMG_1.JPG", "new");
    const std::uint32_t trip = phone.addFolder(storage, dcim, "Trip");
    for (const Route route : { Route::singleFile, Route::folder }) {
        for (const bool overTheTool : { true, false }) {
            SCOPED_TRACE(std::string(route == Route::singleFile ? "file" : "folder")
                + (overTheTool ? ", Turbo Mode" : ", MTP"));
            // Both stores get the old file, since the route picks either the fake tool's storage
            // or the simulated phone.
            ASSERT_TRUE(fake.writeFile("DCIM/Trip/img_1.jpg", "earlier"));
            phone.addFile(storage, trip, "img_1.jpg", toBytes("earlier"));

            const QUuid id = enqueue(route, overTheTool ? turbo : mtp);
            ASSERT_TRUE(waitUntilSettled());

            EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
            // The name takes the upload's letter case, and the old file is gone.
            const QStringList replaced { "Trip/", "Trip/IMG_1.JPG=new" };
            EXPECT_EQ(overTheTool ? treeOf(fake.storageFilePath("DCIM")) : phoneTree(dcim), replaced);
            // Removes the Turbo result before the next round; over MTP the file was never in the
            // fake storage, so a failed remove is accepted.
            ASSERT_TRUE(QFile::remove(fake.storageFilePath("DCIM/Trip/IMG_1.JPG")) || !overTheTool);
            // Empties Trip so that the next round adds img_1.jpg again.
            for (const std::uint32_t child : phone.children(storage, trip))
                phone.removeObject(child);
        }
    }
}

TEST_F(AndroidLetterCaseUploadRowsTest, AnMTPFolderUploadOfNewFilesLooksAtEachFolderOnce)
{
    // These 20 files plus IMG_1.JPG from SetUp make the 21 sends expected below.
    for (int index = 0; index < 20; ++index)
        localFile(QStringLiteral("Trip/new-%1.jpg").arg(index), "new");
    const auto count = [&](MTPOperationCode operation) {
        const std::vector<Command> commands = phone.commands();
        return std::count_if(commands.begin(), commands.end(),
            [&](const Command& command) { return command.code == rawValue(operation); });
    };

    const QUuid id = enqueue(Route::folder, mtp);
    ASSERT_TRUE(waitUntilSettled());

    EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
    EXPECT_EQ(count(MTPOperationCode::sendObject), 21);
    // The folder upload finds Trip in DCIM, makes it, and reads its names once: no look for a file.
    EXPECT_LE(count(MTPOperationCode::getObjectHandles), 4);
    EXPECT_LE(count(MTPOperationCode::getObjectInfo), 4);
}

} // namespace
