// Staging of phone items for dragging and previewing: copies keyed by phone and path, shared while they
// run, and never a placeholder in place of the file.

#include "DeviceFileServiceTransferTestSupport.h"

#include <QRegularExpression>

#include <condition_variable>
#include <future>

using namespace DeviceFileServiceTesting;
using namespace std::chrono_literals;

namespace {

// Holds every GetObject command until opened, as a phone that is slow to send a large file.
class Gate {
public:
    // Sets m_open and wakes every pass() that is waiting. Nothing closes the gate again, so later
    // GetObject commands go straight through.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    // Runs on the service's transport thread. It first records that a command arrived, which wakes
    // waitUntilReached(), then blocks until open(). Both kinds of waiter share one condition
    // variable, hence notify_all.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_opened.notify_all();
        // The predicate also covers spurious wakeups and the notify_all coming from another
        // pass().
        m_opened.wait(lock, [this] { return m_open; });
    }
    // Waits until a command has come to the gate.
    void waitUntilReached()
    {
        std::unique_lock lock(m_mutex);
        // m_reached is never reset, so once the first GetObject has arrived this returns at once.
        m_opened.wait(lock, [this] { return m_reached; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    // Both flags only go from false to true, and only under m_mutex.
    bool m_open = false;
    bool m_reached = false;
};

// A mock transport that holds GetObject at the gate before sending it. Every other command, such
// as opening the session, passes unchanged.
class GatedTransport : public MockMTPTransport {
public:
    explicit GatedTransport(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }

    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override
    {
        // Bytes 6 and 7 of a container hold its operation code.
        if (data.size() >= 8
            && std::uint16_t(data[6] | (data[7] << 8)) == rawValue(MTPOperationCode::getObject))
            m_gate->pass();
        // Forwarding only after pass() means the phone sees GetObject only once the gate opens, so
        // a copy cannot finish while the gate is closed.
        MockMTPTransport::send(data, progress);
    }
    using MockMTPTransport::send;

private:
    std::shared_ptr<Gate> m_gate;
};

// Adds a Camera folder holding one photo, and a second simulated phone registered under udid
// PHONE0002, so cases can pick a phone by udid.
class DeviceFileServiceStageItemTest : public TransferFixture {
protected:
    DeviceFileServiceStageItemTest()
    {
        camera = phone.addFolder(storage, dcim, "Camera");
        photo = phone.addFile(storage, camera, "IMG_1.jpg", toBytes("photo bytes"));
        second.addStorage("Internal shared storage", 1'000'000, 1'000'000);
        phones["PHONE0002"] = &second;
    }

    void TearDown() override
    {
        // The service waits for running copies when it goes; afterwards no transport may be left.
        destroyService();
        TransferFixture::TearDown();
    }

    // Every transport passes through the gate (open unless a test closes it).
    void useGate()
    {
        gate = std::make_shared<Gate>();
        gated = true;
    }

    DeviceFileService& stagingService()
    {
        // Tests without a gate share the fixture's service(), whose factory counts transports in
        // the same transportsMade.
        if (!gated)
            return service();
        // Built once, on first use, so that useGate() and stagingWait take effect when set before
        // the first call.
        if (!m_gatedService) {
            DeviceFileService::Dependencies result = transferDependencies();
            result.transportFactory
                = [this](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
                ++transportsMade;
                auto transport = std::make_shared<GatedTransport>(gate);
                // phones.at throws for an unknown udid, where the base factory returns nullptr.
                phones.at(device.udid)->attach(transport);
                // Remembered weakly, so the TearDown check for released transports covers gated
                // transports as well.
                rememberTransport(transport);
                return transport;
            };
            m_gatedService = std::make_unique<DeviceFileService>(std::move(result));
        }
        return *m_gatedService;
    }

    FileItem photoItem(qint64 size = 11) const
    {
        // 11 is the length of "photo bytes".
        return phoneItem("/sdcard/DCIM/Camera/IMG_1.jpg", size, photo);
    }

    // Dereferences the optional, so use this only where the service has a staging folder. It
    // always asks service(), not stagingService().
    QString stagingFolder() { return *service().stagingDirectory(); }

    static QString descriptionOfItem(const StagedItem& item)
    {
        try {
            // waitForFile() throws when the copy failed. This turns the failure into its text for
            // messages and exact comparisons.
            item.waitForFile();
        } catch (const VelmoraError& error) {
            return error.description();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("(no failure)");
    }

    SimulatedMTPResponder second;
    std::uint32_t camera = 0, photo = 0;
    std::shared_ptr<Gate> gate;
    bool gated = false;
    // Reset directly by ServiceWaitsForItsCopiesWhenItGoes, which destroys the gated service on
    // another thread.
    std::unique_ptr<DeviceFileService> m_gatedService;
};

TEST_F(DeviceFileServiceStageItemTest, FileCopiedWithinTheWaitIsReadyAtAPathOfItsOwn)
{
    const StagedItem staged = stagingService().stageItemForDrag(photoItem(), mtp);
    EXPECT_EQ(staged.state(), StagedItem::State::ready);
    EXPECT_EQ(staged.waitForFile(), staged.path());
    EXPECT_EQ(contentOf(staged.path()), "photo bytes");
    // <staging folder>/<32 hexadecimal digits>/<name>
    const QRegularExpression layout(
        "^" + QRegularExpression::escape(stagingFolder()) + "/[0-9a-f]{32}/IMG_1\\.jpg$");
    EXPECT_TRUE(layout.match(staged.path()).hasMatch()) << staged.path().toStdString();
    // 0x0077 covers all of Qt's group and other permission bits, so the per-item folder must be
    // open to this user alone.
    EXPECT_EQ(QFileInfo(QFileInfo(staged.path()).path()).permissions() & 0x0077, 0);
    EXPECT_EQ(leftovers(stagingFolder()), QStringList());
}

TEST_F(DeviceFileServiceStageItemTest, CopiesAreKeptApartByPhoneAndPath)
{
    // The same file name in DCIM rather than Camera: a different path, 13 bytes long.
    const std::uint32_t other = phone.addFile(storage, dcim, "IMG_1.jpg", toBytes("another photo"));
    const std::uint32_t onSecond
        = second.addFile(0x00010001, root, "IMG_1.jpg", toBytes("on the second phone"));
    const struct {
        FileItem item;
        DeviceInfo device;
        QByteArray content;
    } cases[] = {
        { photoItem(), mtp, "photo bytes" },
        { phoneItem("/sdcard/DCIM/IMG_1.jpg", 13, other), mtp, "another photo" },
        // The same path on another phone is another file.
        { phoneItem("/sdcard/DCIM/Camera/IMG_1.jpg", 19, onSecond),
            androidDevice(ProtocolMode::mtp, "PHONE0002"), "on the second phone" },
    };
    QStringList paths;
    for (const auto& row : cases) {
        const StagedItem staged = stagingService().stageItemForDrag(row.item, row.device);
        EXPECT_EQ(staged.state(), StagedItem::State::ready) << descriptionOfItem(staged).toStdString();
        paths.append(staged.path());
    }
    // Exactly three distinct paths are left only if no two cases shared a copy. The ASSERT also
    // keeps the indexes lined up with cases.
    paths.removeDuplicates();
    ASSERT_EQ(paths.size(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(contentOf(paths[index]), cases[index].content);
}

TEST_F(DeviceFileServiceStageItemTest, UnchangedCopyIsHandedOutAgainAndAChangedOneCopiedAgain)
{
    FileItem item = photoItem();
    // The copy's modification time is taken from this date, and the date decides whether a kept
    // copy still matches.
    item.modifiedDate = QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC);
    const StagedItem first = stagingService().stageItemForDrag(item, mtp);
    ASSERT_EQ(first.state(), StagedItem::State::ready) << descriptionOfItem(first).toStdString();
    EXPECT_EQ(QFileInfo(first.path()).lastModified().toUTC(), *item.modifiedDate);
    EXPECT_EQ(transportsMade, 1);

    EXPECT_EQ(stagingService().stageItemForDrag(item, mtp).state(), StagedItem::State::ready);
    // Still 1: the unchanged item is handed out from the existing copy without contacting the
    // phone.
    EXPECT_EQ(transportsMade, 1);

    FileItem newer = item;
    // A date 60 seconds later counts as a change and forces a new copy, so a second transport is
    // made.
    newer.modifiedDate = item.modifiedDate->addSecs(60);
    EXPECT_EQ(stagingService().stageItemForDrag(newer, mtp).state(), StagedItem::State::ready);
    EXPECT_EQ(transportsMade, 2);

    // A copy that does not match the listed size (a file changed on the phone, or a damaged copy) is
    // not handed out either.
    QFile damaged(first.path());
    // Truncates the copy to 0 bytes against the listed 11. The test expects the next call to copy
    // again, making a third transport.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.close();
    const StagedItem again = stagingService().stageItemForDrag(newer, mtp);
    EXPECT_EQ(again.state(), StagedItem::State::ready);
    EXPECT_EQ(contentOf(again.path()), "photo bytes");
    EXPECT_EQ(transportsMade, 3);
}

TEST_F(DeviceFileServiceStageItemTest, SlowCopyIsSharedAndNothingStandsInForTheFile)
{
    useGate();
    // With no wait, stageItemForDrag returns at once while the copy is held at the closed gate.
    stagingWait = 0ms;
    const StagedItem first = stagingService().stageItemForDrag(photoItem(), mtp);
    EXPECT_EQ(first.state(), StagedItem::State::copying);
    EXPECT_FALSE(first.wait(0ms));
    // Nothing exists at the path while the copy runs; a file appears there only when it is
    // complete.
    EXPECT_FALSE(QFileInfo::exists(first.path()));

    // Asked again while it runs: the same copy, no second one.
    const StagedItem second = stagingService().stageItemForDrag(photoItem(), mtp);
    EXPECT_EQ(second.path(), first.path());
    EXPECT_EQ(second.state(), StagedItem::State::copying);

    gate->open();
    EXPECT_EQ(second.waitForFile(), first.path());
    EXPECT_EQ(first.state(), StagedItem::State::ready);
    EXPECT_EQ(contentOf(first.path()), "photo bytes");
    // A single transport shows the second request joined the running copy instead of starting one.
    EXPECT_EQ(transportsMade, 1);
}

TEST_F(DeviceFileServiceStageItemTest, AStopEndsTheWaitAndTheCopyGoesOn)
{
    useGate();
    // An hour-long wait, so only the stop request can end the call in time.
    stagingWait = std::chrono::hours(1);
    DeviceFileService& files = stagingService();
    std::stop_source stop;
    std::future<StagedItem> staging = std::async(std::launch::async,
        [&, token = stop.get_token()] { return files.stageItemForDrag(photoItem(), mtp, token); });
    // Waits until the copy has reached the phone, so the stop lands mid-copy rather than before it
    // starts.
    gate->waitUntilReached();

    stop.request_stop();
    const StagedItem staged = staging.get();

    // The stop ended only the caller's wait; the copy keeps running behind the gate.
    EXPECT_EQ(staged.state(), StagedItem::State::copying);
    gate->open();
    EXPECT_EQ(staged.waitForFile(), staged.path());
    EXPECT_EQ(contentOf(staged.path()), "photo bytes");
}

TEST_F(DeviceFileServiceStageItemTest, FailuresShowInTheItemAndLeaveNothingThere)
{
    // An object named ".." on the phone, used by the parent-name case.
    phone.addFile(storage, dcim, "..", toBytes("x"));
    FileItem unnamed = photoItem();
    unnamed.name.clear();
    DeviceInfo iPhone = mtp;
    iPhone.platform = DevicePlatform::iOS;
    const struct {
        const char* name;
        FileItem item;
        DeviceInfo device;
        std::function<void()> setUp;
        QString description;
    } cases[] = {
        { "listed through the tool", phoneItem("/sdcard/DCIM/Camera/IMG_1.jpg", 11), mtp, [] {},
            "File I/O error: No MTP handle for file IMG_1.jpg" },
        { "the phone refuses", photoItem(), mtp,
            [&] { phone.injectFault(MTPOperationCode::getObject, Fault::errorResponse); },
            "MTP Transport error: GetObject failed: 0x2002" },
        { "parent name", phoneItem("/sdcard/DCIM/..", 1, 99), mtp, [] {},
            "File I/O error: Unsafe name from the device: .." },
        { "empty name", unnamed, mtp, [] {}, "File I/O error: Unsafe name from the device: " },
        { "no Android device", photoItem(), iPhone, [] {},
            "Device not found: No Android device was given for this operation" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Only "the phone refuses" does any setting up, by injecting a GetObject fault; the other
        // cases use an empty lambda.
        row.setUp();
        const StagedItem staged = stagingService().stageItemForDrag(row.item, row.device);
        EXPECT_EQ(staged.state(), StagedItem::State::failed);
        EXPECT_EQ(descriptionOfItem(staged), row.description);
        // A failure may come before any path is chosen, which leaves the path empty.
        EXPECT_TRUE(staged.path().isEmpty() || !QFileInfo::exists(staged.path()));
    }
    EXPECT_EQ(leftovers(stagingFolder()), QStringList());

    // A failed copy is not remembered: the next call copies again.
    const StagedItem retried = stagingService().stageItemForDrag(photoItem(), mtp);
    EXPECT_EQ(retried.state(), StagedItem::State::ready);
}

TEST_F(DeviceFileServiceStageItemTest, WithoutAStagingFolderEveryItemFails)
{
    // A plain file where the private folder should go, so the staging folder cannot be made.
    localFile("not-a-folder", "x");
    DeviceFileService::Dependencies broken = transferDependencies();
    broken.privateRoot = local.filePath("not-a-folder");
    DeviceFileService withoutStaging(std::move(broken));
    ASSERT_FALSE(withoutStaging.stagingDirectory());
    const StagedItem staged = withoutStaging.stageItemForDrag(photoItem(), mtp);
    EXPECT_EQ(descriptionOfItem(staged), "File I/O error: No staging folder");
    // Zero transports: the item fails before the phone is contacted.
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceStageItemTest, FolderIsCopiedWithItsContentsAndReplacedWhenStagedAgain)
{
    // A folder item: size 0, the Camera folder's handle, and isDirectory set.
    const FileItem folder = phoneItem("/sdcard/DCIM/Camera", 0, camera, true);
    const StagedItem first = stagingService().stageItemForDrag(folder, mtp);
    ASSERT_EQ(first.state(), StagedItem::State::ready) << descriptionOfItem(first).toStdString();
    EXPECT_EQ(treeOf(first.path()), QStringList({ "IMG_1.jpg=photo bytes" }));

    const std::uint32_t sub = phone.addFolder(storage, camera, "Sub");
    phone.addFile(storage, sub, "IMG_2.jpg", toBytes("second photo"));
    localFile("planted", "x");
    const StagedItem second = stagingService().stageItemForDrag(folder, mtp);
    ASSERT_EQ(second.state(), StagedItem::State::ready) << descriptionOfItem(second).toStdString();
    // Staged again at the same path, with the old copy replaced by the folder's current contents,
    // now including Sub.
    EXPECT_EQ(second.path(), first.path());
    EXPECT_EQ(treeOf(second.path()),
        QStringList({ "IMG_1.jpg=photo bytes", "Sub/", "Sub/IMG_2.jpg=second photo" }));
    EXPECT_EQ(leftovers(stagingFolder()), QStringList());
}

TEST_F(DeviceFileServiceStageItemTest, TurboModeStagesThroughTheTool)
{
    // The fake adb tool serves this file; the MTP phone is not used in Turbo Mode.
    ASSERT_TRUE(fake.writeFile("DCIM/Camera/IMG_1.jpg", "bytes from the tool"));
    const StagedItem staged
        = stagingService().stageItemForDrag(phoneItem("/sdcard/DCIM/Camera/IMG_1.jpg", 19), turbo);
    // The copy may take longer than the call waits on a busy computer: wait for the copy itself.
    EXPECT_NO_THROW(staged.waitForFile());
    EXPECT_EQ(staged.state(), StagedItem::State::ready) << descriptionOfItem(staged).toStdString();
    EXPECT_EQ(contentOf(staged.path()), "bytes from the tool");
    // No MTP transport is made in Turbo Mode.
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceStageItemTest, ServiceWaitsForItsCopiesWhenItGoes)
{
    useGate();
    stagingWait = 0ms;
    const StagedItem staged = stagingService().stageItemForDrag(photoItem(), mtp);
    ASSERT_EQ(staged.state(), StagedItem::State::copying);
    // Makes sure the copy is in progress before the service is destroyed.
    gate->waitUntilReached();

    // Destroyed on another thread, because the destructor blocks while a copy is running.
    std::future<void> going = std::async(std::launch::async, [this] { m_gatedService.reset(); });
    // Still not done after 50 ms: the destructor is waiting for the copy held at the gate.
    EXPECT_EQ(going.wait_for(50ms), std::future_status::timeout);
    gate->open();
    going.get();
    // Ended one way or the other (stopped, or done just before), and never half written.
    EXPECT_NE(staged.state(), StagedItem::State::copying);
    if (staged.state() == StagedItem::State::ready)
        EXPECT_EQ(contentOf(staged.path()), "photo bytes");
    else
        EXPECT_FALSE(QFileInfo::exists(staged.path()));
}

} // namespace
