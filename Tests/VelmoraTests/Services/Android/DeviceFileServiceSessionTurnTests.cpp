// Every use of a phone over MTP waits for the application's session that holds it (here a listing the
// simulated phone holds at a gate) instead of being refused by the phone, a waiting transfer ends at its
// stop request, and a refresh of the phone's figures does not wait at all.

#include "DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"

#include <QDir>

#include <algorithm>
#include <future>
#include <stop_token>

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceSessionTurnTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        phone.setBatteryLevel(64);
    }

    void TearDown() override
    {
        phone.releaseHold();
        EXPECT_EQ(phone.refusedCommands().size(), 0u) << "a second session reached the phone";
        TransferFixture::TearDown();
    }

    // A listing of the storage's top level that holds the phone: the phone keeps its answer to the
    // children of the top level until releaseHold().
    std::future<QList<FileItem>> holdingListing()
    {
        phone.holdCommand(
            [](const Command& command) {
                return command.code == rawValue(MTPOperationCode::getObjectHandles)
                    && command.parameters.size() == 3 && command.parameters[2] == root;
            },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
        std::future<QList<FileItem>> listing = std::async(
            std::launch::async, [this] { return service().listDirectory(QStringLiteral("/sdcard"), mtp); });
        EXPECT_TRUE(waitUntil([&] { return phone.isHolding(); }));
        return listing;
    }

    // Until the call waits for the phone's turn, the phone refused it, or it has ended.
    template <typename Result> bool waitUntilItWaits(const std::future<Result>& call)
    {
        return waitUntil([&] {
            return service().sessionTurns().waitingCount(mtp.udid) > 0 || !phone.refusedCommands().empty()
                || call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

    FileItem listed(const QString& folder, const QString& name)
    {
        for (const FileItem& item : offMainThread([&] { return service().listDirectory(folder, mtp); })) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
};

TEST_F(DeviceFileServiceSessionTurnTest, EveryUseOfThePhoneWaitsForTheSessionThatHoldsIt)
{
    const std::uint32_t trips = phone.addFolder(storage, dcim, "Trips");
    phone.addFile(storage, trips, "t.jpg", toBytes("trip"));
    phone.addFolder(storage, dcim, "Empty");
    for (const char* name : { "rename.jpg", "move.jpg", "delete.jpg", "download.jpg", "stage.jpg" })
        phone.addFile(storage, dcim, name, toBytes(name));
    const QString upload = localFile("upload.jpg", "up");
    localFile("Album/a.jpg", "album");
    const QString dcimPath = QStringLiteral("/sdcard/DCIM");

    const struct {
        const char* name;
        std::function<void()> use;
        QString onThePhone; // what the phone's DCIM folder holds afterwards
    } cases[] = {
        { "listing", [&] { EXPECT_EQ(service().listDirectory(dcimPath, mtp).size(), 7); },
            "rename.jpg=rename.jpg" },
        { "new folder", [&] { service().createNewFolder("New", dcimPath, mtp); }, "New/" },
        { "folder making", [&] { service().createFolder("Made", dcimPath, mtp); }, "Made/" },
        { "rename",
            [&, item = listed(dcimPath, "rename.jpg")] { service().renameItem(item, "renamed.jpg", mtp); },
            "renamed.jpg=rename.jpg" },
        { "move",
            [&, item = listed(dcimPath, "move.jpg")] { service().moveItem(item, dcimPath + "/Trips", mtp); },
            "Trips/move.jpg=move.jpg" },
        { "deletion", [&, item = listed(dcimPath, "delete.jpg")] { service().deleteFile(item, mtp); }, "" },
        { "empty folder deletion",
            [&, item = listed(dcimPath, "Empty")] { service().deleteEmptyFolderOverMTP(item, mtp); }, "" },
        { "upload", [&] { service().uploadFile(upload, dcimPath, mtp); }, "upload.jpg=up" },
        { "download",
            [&, item = listed(dcimPath, "download.jpg")] {
                service().downloadFile(item, local.filePath("download.jpg"), mtp);
                EXPECT_EQ(contentOf(local.filePath("download.jpg")), "download.jpg");
            },
            "download.jpg=download.jpg" },
        { "folder upload", [&] { service().uploadDirectory(local.filePath("Album"), dcimPath, mtp, {}); },
            "Album/a.jpg=album" },
        { "folder download",
            [&, item = listed(dcimPath, "Trips")] {
                service().downloadDirectory(item, local.filePath("Trips"), mtp, {});
                EXPECT_EQ(contentOf(local.filePath("Trips/t.jpg")), "trip");
            },
            "Trips/t.jpg=trip" },
        { "staging copy",
            [&, item = listed(dcimPath, "stage.jpg")] {
                EXPECT_EQ(contentOf(service().stageItemForDrag(item, mtp).waitForFile()), "stage.jpg");
            },
            "stage.jpg=stage.jpg" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::future<QList<FileItem>> holder = holdingListing();
        std::future<void> use = std::async(std::launch::async, row.use);
        ASSERT_TRUE(waitUntilItWaits(use));
        phone.releaseHold();
        EXPECT_NO_THROW(use.get());
        EXPECT_FALSE(holder.get().isEmpty());
        EXPECT_EQ(phone.refusedCommands().size(), 0u);
        if (!row.onThePhone.isEmpty())
            EXPECT_TRUE(phoneTree(dcim).contains(row.onThePhone)) << phoneTree(dcim).join(' ').toStdString();
    }
    EXPECT_FALSE(phoneTree(dcim).contains("delete.jpg=delete.jpg"));
    EXPECT_FALSE(phoneTree(dcim).contains("Empty/"));
}

TEST_F(DeviceFileServiceSessionTurnTest, ATransferThatWaitsForThePhoneEndsAtItsStopRequest)
{
    phone.addFile(storage, dcim, "a.jpg", toBytes("phone"));
    const FileItem item = listed("/sdcard/DCIM", "a.jpg");
    const QString upload = localFile("b.jpg", "computer");
    const std::vector<std::uint16_t> before = commandCodes(phone);

    std::future<QList<FileItem>> holder = holdingListing();
    std::stop_source stopUpload;
    std::stop_source stopDownload;
    std::future<void> uploading = std::async(std::launch::async,
        [&] { service().uploadFile(upload, "/sdcard/DCIM", mtp, {}, stopUpload.get_token()); });
    ASSERT_TRUE(waitUntilItWaits(uploading));
    std::future<void> downloading = std::async(std::launch::async,
        [&] { service().downloadFile(item, local.filePath("a.jpg"), mtp, {}, stopDownload.get_token()); });
    ASSERT_TRUE(waitUntil([&] { return service().sessionTurns().waitingCount(mtp.udid) == 2; }));

    stopDownload.request_stop();
    EXPECT_THROW(downloading.get(), OperationCancelled);
    stopUpload.request_stop();
    EXPECT_THROW(uploading.get(), OperationCancelled);
    phone.releaseHold();
    EXPECT_EQ(holder.get().size(), 1);
    // OpenSession, GetStorageIDs, GetObjectHandles, GetObjectInfo of DCIM, CloseSession.
    EXPECT_EQ(commandCodes(phone).size(), before.size() + 5) << "only the listing reached the phone";
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=phone" }));
    EXPECT_FALSE(QFileInfo::exists(local.filePath("a.jpg")));
}

// A listing waits for the phone; its folder is left just as the session that holds the phone ends, so
// that the phone is free before the waiting listing wakes to its stop. It ends cancelled all the same,
// and the phone gets nothing of it.
TEST_F(DeviceFileServiceSessionTurnTest, AListingLeftAsThePhoneComesFreeSendsThePhoneNothing)
{
    std::future<QList<FileItem>> holder = holdingListing();
    std::stop_source left;
    std::future<QList<FileItem>> listing = std::async(std::launch::async, [&] {
        return service().listDirectory(
            "/sdcard/DCIM", mtp, QDateTime::currentDateTimeUtc(), left.get_token());
    });
    ASSERT_TRUE(waitUntilItWaits(listing));
    // Stop callbacks run newest first: this one, made after the waiting listing's own, lets the holder's
    // session end before the listing is told of its stop.
    const std::stop_callback endHolderFirst(left.get_token(), [&] {
        phone.releaseHold();
        holder.wait();
    });
    const std::size_t commandsBefore = phone.commands().size();

    left.request_stop();
    EXPECT_THROW(listing.get(), OperationCancelled);
    EXPECT_FALSE(holder.get().isEmpty());
    const std::vector<std::uint16_t> codes = commandCodes(phone);
    EXPECT_EQ(std::count(codes.begin() + std::ptrdiff_t(commandsBefore), codes.end(),
                  rawValue(MTPOperationCode::openSession)),
        0)
        << "a session of the folder left";
}

TEST_F(DeviceFileServiceSessionTurnTest, TheFiguresOfAPhoneInUseAreNotWaitedFor)
{
    std::future<QList<FileItem>> holder = holdingListing();
    const std::size_t commandsBefore = phone.commands().size();
    const LiveDeviceInfo busy = offMainThread([&] { return service().fetchLiveDeviceInfo(mtp); });
    EXPECT_TRUE(busy.phoneInUse);
    EXPECT_EQ(busy.battery, std::nullopt);
    EXPECT_TRUE(busy.volumes.isEmpty());
    EXPECT_EQ(phone.commands().size(), commandsBefore);
    phone.releaseHold();
    holder.get();

    const LiveDeviceInfo free = offMainThread([&] { return service().fetchLiveDeviceInfo(mtp); });
    EXPECT_FALSE(free.phoneInUse);
    EXPECT_EQ(free.battery, 64);
    EXPECT_EQ(free.volumes.size(), 1);
}

} // namespace
