// Items listed over MTP, acted on after the phone was plugged in again: the phone may then give a listed
// item's handle to another object, so the item is found again by its path, and the folder handles that
// a session of the earlier attachment found are not used either.

#include "DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"

#include <future>

using namespace DeviceFileServiceTesting;

namespace {

// The phone holds DCIM with a.jpg and b.jpg, and Music; once plugged in again, a.jpg and b.jpg have each
// other's handles, as have DCIM and Music.
class PluggedInAgainFixture : public TransferFixture {
protected:
    PluggedInAgainFixture()
    {
        music = phone.addFolder(storage, root, "Music");
        a = phone.addFile(storage, dcim, "a.jpg", toBytes("AAAA"));
        b = phone.addFile(storage, dcim, "b.jpg", toBytes("BBBBBB"));
    }

    // The entry of that name in the listing of the folder.
    FileItem listed(const QString& folder, const QString& name)
    {
        const QList<FileItem> items = offMainThread([&] { return service().listDirectory(folder, mtp); });
        for (const FileItem& item : items) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    std::uint32_t music = 0, a = 0, b = 0;
};

struct Action {
    const char* name;
    std::function<void(DeviceFileService&, const FileItem&, const DeviceInfo&, const QString& localFolder)>
        act;
    QStringList phoneAfter;
    // What the action wrote into the local folder as "<name>=<bytes>".
    QStringList localAfter;
};

void PrintTo(const Action& action, std::ostream* out)
{
    *out << action.name;
}

class DeviceFileServicePluggedInAgainTest : public PluggedInAgainFixture,
                                            public testing::WithParamInterface<Action> { };

TEST_P(DeviceFileServicePluggedInAgainTest, TheListedItemIsActedOnAndNoOther)
{
    const FileItem item = listed("/sdcard/DCIM", "a.jpg");
    ASSERT_EQ(item.handle, a);
    EXPECT_EQ(phone.plugInAgain(), "1.5");
    ASSERT_EQ(phone.object(a)->name, "b.jpg") << "the phone gives the listed handle to the other file";

    EXPECT_EQ(descriptionOf(failureOf([&] { GetParam().act(service(), item, mtp, local.path()); })),
        "(no failure)");
    EXPECT_EQ(phoneTree(), GetParam().phoneAfter);
    EXPECT_EQ(treeOf(local.path()), GetParam().localAfter);
}

INSTANTIATE_TEST_SUITE_P(Actions, DeviceFileServicePluggedInAgainTest,
    testing::Values(Action { "delete",
                        [](DeviceFileService& service, const FileItem& item, const DeviceInfo& device,
                            const QString&) { service.deleteFile(item, device); },
                        { "DCIM/", "DCIM/b.jpg=BBBBBB", "Music/" }, {} },
        Action { "rename",
            [](DeviceFileService& service, const FileItem& item, const DeviceInfo& device, const QString&) {
                service.renameItem(item, "c.jpg", device);
            },
            { "DCIM/", "DCIM/b.jpg=BBBBBB", "DCIM/c.jpg=AAAA", "Music/" }, {} },
        Action { "move",
            [](DeviceFileService& service, const FileItem& item, const DeviceInfo& device, const QString&) {
                service.moveItem(item, "/sdcard/Music", device);
            },
            { "DCIM/", "DCIM/b.jpg=BBBBBB", "Music/", "Music/a.jpg=AAAA" }, {} },
        Action { "download",
            [](DeviceFileService& service, const FileItem& item, const DeviceInfo& device,
                const QString& localFolder) { service.downloadFile(item, localFolder + "/a.jpg", device); },
            { "DCIM/", "DCIM/a.jpg=AAAA", "DCIM/b.jpg=BBBBBB", "Music/" }, { "a.jpg=AAAA" } }),
    [](const testing::TestParamInfo<Action>& info) { return std::string(info.param.name); });

class DeviceFileServicePluggedInAgainCasesTest : public PluggedInAgainFixture { };

TEST_F(DeviceFileServicePluggedInAgainCasesTest, AnItemGoneMeanwhileIsNotFoundAndNothingElseIsTouched)
{
    const FileItem item = listed("/sdcard/DCIM", "a.jpg");
    // Deleted on the phone while it was unplugged.
    phone.removeObject(a);
    phone.plugInAgain();

    const std::pair<const char*, std::function<void()>> actions[] = {
        { "delete", [&] { service().deleteFile(item, mtp); } },
        { "rename", [&] { service().renameItem(item, "c.jpg", mtp); } },
        { "download", [&] { service().downloadFile(item, local.filePath("a.jpg"), mtp); } },
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(descriptionOf(failureOf(act)), "File I/O error: Not found: /sdcard/DCIM/a.jpg");
    }
    EXPECT_EQ(phoneTree(), QStringList({ "DCIM/", "DCIM/b.jpg=BBBBBB", "Music/" }));
    EXPECT_EQ(treeOf(local.path()), QStringList());
}

TEST_F(DeviceFileServicePluggedInAgainCasesTest, AFolderThatTookTheNameIsNotTheListedFile)
{
    const FileItem item = listed("/sdcard/DCIM", "a.jpg");
    phone.removeObject(a);
    phone.addFile(storage, phone.addFolder(storage, dcim, "a.jpg"), "inside.txt", toBytes("in"));
    phone.plugInAgain();

    EXPECT_EQ(descriptionOf(failureOf([&] { service().deleteFile(item, mtp); })),
        "File I/O error: Not found: /sdcard/DCIM/a.jpg");
    EXPECT_EQ(phoneTree(),
        QStringList({ "DCIM/", "DCIM/a.jpg/", "DCIM/a.jpg/inside.txt=in", "DCIM/b.jpg=BBBBBB", "Music/" }));
}

TEST_F(DeviceFileServicePluggedInAgainCasesTest, OnTheSameAttachmentTheListedHandleIsUsedAsItIs)
{
    const FileItem item = listed("/sdcard/DCIM", "a.jpg");
    const std::size_t before = phone.commands().size();
    EXPECT_EQ(failureOf([&] { service().deleteFile(item, mtp); }), nullptr);

    const std::vector<Command> commands = phone.commands();
    std::vector<std::uint16_t> codes;
    for (std::size_t index = before; index < commands.size(); ++index)
        codes.push_back(commands[index].code);
    EXPECT_EQ(codes,
        (std::vector<std::uint16_t> { rawValue(MTPOperationCode::openSession),
            rawValue(MTPOperationCode::getObjectInfo), rawValue(MTPOperationCode::deleteObject),
            rawValue(MTPOperationCode::closeSession) }));
    EXPECT_EQ(phoneTree(), QStringList({ "DCIM/", "DCIM/b.jpg=BBBBBB", "Music/" }));
}

TEST_F(DeviceFileServicePluggedInAgainCasesTest, ASessionOfTheEarlierAttachmentLeavesNoFolderHandlesBehind)
{
    const std::uint32_t sub = phone.addFolder(storage, music, "Sub");
    phone.addFile(storage, sub, "s.txt", toBytes("s"));
    phone.addFile(storage, phone.addFolder(storage, music, "Other"), "o.txt", toBytes("o"));

    // A listing of Music has read Sub's description when the phone is unplugged and plugged in again;
    // another listing, over the new attachment, is asked for before the first one takes in what it read,
    // and waits for its turn.
    phone.holdCommand(
        [&](const Command& command) {
            return command.code == rawValue(MTPOperationCode::getObjectInfo)
                && command.parameters == std::vector { sub };
        },
        SimulatedMTPResponder::HoldPoint::afterAnswer);
    std::future<void> earlier = std::async(std::launch::async, [&] {
        try {
            service().listDirectory("/sdcard/Music", mtp);
        } catch (const std::exception&) {
            // The earlier attachment is gone; how its listing ends is not what is looked at here.
        }
    });
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    phone.plugInAgain();
    std::future<QList<FileItem>> later
        = std::async(std::launch::async, [&] { return service().listDirectory("/sdcard", mtp); });
    ASSERT_TRUE(waitUntil([&] { return service().sessionTurns().waitingCount(mtp.udid) == 1; }));
    phone.releaseHold();
    earlier.get();
    EXPECT_EQ(pathsOf(later.get()), QStringList({ "/sdcard/Music", "/sdcard/DCIM" }));

    // Sub's handle of the earlier attachment names Other now.
    ASSERT_EQ(phone.object(sub)->name, "Other");
    EXPECT_EQ(pathsOf(offMainThread([&] { return service().listDirectory("/sdcard/Music/Sub", mtp); })),
        QStringList({ "/sdcard/Music/Sub/s.txt" }));
}

} // namespace
