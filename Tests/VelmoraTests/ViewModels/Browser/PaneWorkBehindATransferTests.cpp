// A browser pane whose device work waits behind a long upload to the same device, on a computer with
// two cores: while an upload holds an Android phone (MTP: one session at a time) or the iPhone
// container's AFC client (one request at a time), the user opens a folder and, before it shows, another
// one, or deletes one photo and renames another. Both listings or both changes wait, possibly for
// minutes; meanwhile the device list still notices a phone plugged in and an iPhone's app list still
// loads, and once the upload ends the pane shows what was asked for.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TwoGlobalThreads.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/DeviceScanner.h"
#include "ViewModels/AppList/AppListViewModel.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::namesOf;
using FileBrowserTesting::shownItem;

namespace {

enum class Peer { androidOverMTP, iPhoneOverAFC };

void PrintTo(Peer peer, std::ostream* out)
{
    *out << (peer == Peer::androidOverMTP ? "AndroidOverMTP" : "IPhoneOverAFC");
}

DeviceInfo iPhoneRecord()
{
    DeviceInfo device;
    device.udid = SimulatedAppDevice::udid;
    device.platform = DevicePlatform::iOS;
    device.protocolMode = ProtocolMode::afc;
    return device;
}

QVariantMap sharingApp(const QString& bundleId, const QString& name)
{
    return { { "CFBundleIdentifier", bundleId }, { "CFBundleDisplayName", name },
        { "UIFileSharingEnabled", true } };
}

class PaneWorkBehindATransferTest : public TransferFixture, public ::testing::WithParamInterface<Peer> {
protected:
    PaneWorkBehindATransferTest()
    {
        phone.addFile(storage, dcim, "a.jpg", toBytes("a"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("b"));
        phone.addFolder(storage, root, "Music");
        const std::uint32_t movies = phone.addFolder(storage, root, "Movies");
        phone.addFile(storage, movies, "trailer.mp4", toBytes("trailer"));
        iPhone.container->writeFile("/Photos/a.jpg", "a");
        iPhone.container->writeFile("/Photos/b.jpg", "b");
        iPhone.container->makeFolder("/Photos/Trips");
        iPhone.container->writeFile("/Notes/trailer.txt", "trailer");
        iPhone.installationProxy.setApps({ sharingApp(SimulatedAppDevice::bundleId, "Journal") });
    }

    void SetUp() override
    {
        TransferFixture::SetUp();
        DeviceManagerDependencies scanning;
        scanning.scanner = std::make_shared<DeviceScanner>(usb, [](const QString&) { return false; });
        scanning.listRefreshInterval = std::chrono::hours(1);
        scanning.storageRefreshInterval = std::chrono::hours(1);
        devices = std::make_unique<DeviceManager>(scanning);
        files = std::make_unique<DeviceFileService>(transferDependencies());
        transfers = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        FileBrowserController::Inputs inputs;
        if (GetParam() == Peer::androidOverMTP) {
            inputs.device = mtp;
            inputs.initialPath = QStringLiteral("/sdcard/DCIM");
        } else {
            inputs.device = iPhoneRecord();
            inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
            inputs.initialPath = QStringLiteral("/Photos");
        }
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = files.get();
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = privateRoot.filePath("private");
        pane = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, *transfers, browsing);
        ASSERT_TRUE(waitUntil([future = pane->initializeConnection()] { return future.isFinished(); }));
        ASSERT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    }

    void TearDown() override
    {
        phone.releaseHold();
        iPhone.container->releaseRead();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        EXPECT_TRUE(waitUntil([&] { return pane->viewModel().listingsEnded().isFinished(); }));
        EXPECT_TRUE(waitUntil([&] { return !devices->isBusy(); }));
        pane.reset();
        devices.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        files.reset();
        TransferFixture::TearDown();
    }

    bool isAndroid() const { return GetParam() == Peer::androidOverMTP; }

    // An upload into the folder on screen, held at its bytes at the device until endUpload().
    void startHeldUpload()
    {
        holdUploads();
        const QList<QUuid> rows = pane->upload({ localFile("video.mp4", "a long video") });
        ASSERT_EQ(rows.size(), 1);
        ASSERT_TRUE(waitUntil([&] { return uploadIsHeld(); }));
    }
    void endUpload()
    {
        releaseUpload();
        ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && !transfers->hasWaitingOrRunningJobs(); }));
        ASSERT_EQ(transfers->jobs().size(), 1);
        EXPECT_EQ(transfers->jobs()[0].status, TransferJob::TransferStatus::completed);
    }

    // Two uses of the phone wait for its turn. (The AFC client's queue tells nobody what waits in it:
    // there the uses are only known not to have ended.)
    void waitUntilTwoUsesWait()
    {
        if (isAndroid())
            ASSERT_TRUE(waitUntil([&] { return files->sessionTurns().waitingCount(mtp.udid) == 2; }));
    }

    // The short work of the global pool goes on meanwhile: the device list notices a phone plugged in,
    // and the iPhone's app list loads.
    void expectShortWorkGoesOn()
    {
        usb->setRecords({ { QStringLiteral("1-4"), 0x18D1, 0x4EE1, QStringLiteral("Google"),
            QStringLiteral("Pixel 8"), QStringLiteral("PLUGGED01") } });
        devices->refreshDeviceList(false);
        AppListViewModel apps(iPhoneRecord(), {});
        const QFuture<void> appsLoaded = apps.loadApps();
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(devices->devices().begin(), devices->devices().end(),
                [](const DeviceInfo& device) { return device.udid == "PLUGGED01"; });
        })) << "the device list did not notice the phone plugged in";
        ASSERT_TRUE(waitUntil([&] { return appsLoaded.isFinished(); })) << "the app list did not load";
        EXPECT_EQ(apps.errorMessage(), std::nullopt);
        EXPECT_EQ(apps.apps().size(), 1);
        EXPECT_TRUE(uploadIsHeld());
    }

    // Holds the upload at its bytes, at the device, until the test lets it go.
    void holdUploads()
    {
        if (isAndroid())
            phone.holdCommand(
                [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
                SimulatedMTPResponder::HoldPoint::beforeAnswer);
        else
            iPhone.container->holdNext("FileWrite", "/Photos/");
    }
    bool uploadIsHeld() const { return isAndroid() ? phone.isHolding() : iPhone.container->isHolding(); }
    void releaseUpload()
    {
        if (isAndroid())
            phone.releaseHold();
        else
            iPhone.container->releaseRead();
    }
    QString folder(const char* android, const char* container) const
    {
        return QString::fromLatin1(isAndroid() ? android : container);
    }

    SimulatedAppDevice iPhone;
    std::shared_ptr<FedUSBDeviceSource> usb = std::make_shared<FedUSBDeviceSource>();
    std::unique_ptr<DeviceFileService> files;
    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<FileBrowserController> pane;
    std::unique_ptr<DeviceManager> devices;
};

TEST_P(PaneWorkBehindATransferTest, ScansAndTheAppListGoOnWhileTwoListingsWaitForTheDevice)
{
    const TwoGlobalThreads twoCores;
    startHeldUpload();

    // The user opens a folder and, before it shows, another one: both listings wait for the device.
    const QString first = folder("/sdcard/Music", "/Photos/Trips");
    const QString last = folder("/sdcard/Movies", "/Notes");
    const QFuture<void> firstListing = pane->viewModel().navigateTo(first, true);
    const QFuture<void> lastListing = pane->viewModel().navigateTo(last, true);
    // The phone is not asked for the folder left: that listing's wait ends at once.
    if (isAndroid())
        ASSERT_TRUE(waitUntil(
            [&] { return firstListing.isFinished() && files->sessionTurns().waitingCount(mtp.udid) == 1; }));

    expectShortWorkGoesOn();
    EXPECT_EQ(firstListing.isFinished(), isAndroid());
    EXPECT_FALSE(lastListing.isFinished());

    // The upload ends; the listings follow it, and the folder opened last is on screen.
    endUpload();
    ASSERT_TRUE(waitUntil([&] { return lastListing.isFinished() && firstListing.isFinished(); }));
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_EQ(pane->viewModel().currentPath(), last);
    EXPECT_EQ(namesOf(pane->viewModel().filteredItems()),
        QStringList({ isAndroid() ? "trailer.mp4" : "trailer.txt" }));
}

TEST_P(PaneWorkBehindATransferTest, ScansAndTheAppListGoOnWhileTwoChangesWaitForTheDevice)
{
    const TwoGlobalThreads twoCores;
    startHeldUpload();

    // The user deletes one photo and renames another: both changes wait for the device.
    const QFuture<QList<FileItem>> deleting
        = pane->viewModel().deleteItems({ shownItem(pane->viewModel(), "a.jpg").id() });
    const QFuture<void> renaming
        = pane->viewModel().renameItem(shownItem(pane->viewModel(), "b.jpg"), "c.jpg");
    waitUntilTwoUsesWait();

    expectShortWorkGoesOn();
    EXPECT_FALSE(deleting.isFinished());
    EXPECT_FALSE(renaming.isFinished());

    // The upload ends; the changes follow it, and the folder is listed as the three left it.
    endUpload();
    ASSERT_TRUE(waitUntil([&] { return deleting.isFinished() && renaming.isFinished(); }));
    ASSERT_TRUE(waitUntil([&] { return pane->viewModel().listingsEnded().isFinished(); }));
    EXPECT_EQ(pane->viewModel().operationFailures(), QStringList());
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    const QStringList photos = { "c.jpg", "video.mp4" };
    EXPECT_EQ(
        namesOf(pane->viewModel().filteredItems()), isAndroid() ? photos : QStringList { "Trips/" } + photos);
}

INSTANTIATE_TEST_SUITE_P(Peers, PaneWorkBehindATransferTest,
    ::testing::Values(Peer::androidOverMTP, Peer::iPhoneOverAFC),
    [](const ::testing::TestParamInfo<Peer>& info) {
        return info.param == Peer::androidOverMTP ? "AndroidOverMTP" : "IPhoneOverAFC";
    });

} // namespace
