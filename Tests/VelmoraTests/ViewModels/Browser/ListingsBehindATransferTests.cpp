// A browser pane whose listings wait behind a long upload to the same device, on a computer with two
// cores: the user opens a folder and, before it shows, another one, while an upload holds an Android
// phone (MTP: one session at a time) or the iPhone container's AFC client (one request at a time). Both
// listings wait, possibly for minutes; meanwhile the device list still notices a phone plugged in and an
// iPhone's app list still loads, and once the upload ends the pane shows the folder opened last.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Platform/Background.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/DeviceScanner.h"
#include "ViewModels/AppList/AppListViewModel.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QThreadPool>

using namespace DeviceFileServiceTesting;

namespace {

enum class Peer { androidOverMTP, iPhoneOverAFC };

void PrintTo(Peer peer, std::ostream* out)
{
    *out << (peer == Peer::androidOverMTP ? "AndroidOverMTP" : "IPhoneOverAFC");
}

// The global pool as a two-core computer has it, restored when the test ends.
class TwoGlobalThreads {
public:
    TwoGlobalThreads() { QThreadPool::globalInstance()->setMaxThreadCount(2); }
    ~TwoGlobalThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_previous); }

private:
    const int m_previous = QThreadPool::globalInstance()->maxThreadCount();
};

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

class ListingsBehindATransferTest : public TransferFixture, public ::testing::WithParamInterface<Peer> {
protected:
    ListingsBehindATransferTest()
    {
        phone.addFolder(storage, root, "Music");
        const std::uint32_t movies = phone.addFolder(storage, root, "Movies");
        phone.addFile(storage, movies, "trailer.mp4", toBytes("trailer"));
        iPhone.container->writeFile("/Photos/IMG_0001.JPG", "x");
        iPhone.container->makeFolder("/Photos/Trips");
        iPhone.container->writeFile("/Notes/trailer.txt", "trailer");
        iPhone.installationProxy.setApps({ sharingApp(SimulatedAppDevice::bundleId, "Journal") });
    }

    void SetUp() override
    {
        TransferFixture::SetUp();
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

        DeviceManagerDependencies scanning;
        scanning.scanner = std::make_shared<DeviceScanner>(usb, [](const QString&) { return false; });
        scanning.listRefreshInterval = std::chrono::hours(1);
        scanning.storageRefreshInterval = std::chrono::hours(1);
        devices = std::make_unique<DeviceManager>(scanning);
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
        longRunningPool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        transfers.reset();
        files.reset();
        TransferFixture::TearDown();
    }

    bool isAndroid() const { return GetParam() == Peer::androidOverMTP; }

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

TEST_P(ListingsBehindATransferTest, ScansAndTheAppListGoOnWhileTwoListingsWaitForTheDevice)
{
    const TwoGlobalThreads twoCores;
    holdUploads();
    const QList<QUuid> rows = pane->upload({ localFile("video.mp4", "a long video") });
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return uploadIsHeld(); }));

    // The user opens a folder and, before it shows, another one: both listings wait for the device.
    const QString first = folder("/sdcard/Music", "/Photos/Trips");
    const QString last = folder("/sdcard/Movies", "/Notes");
    const QFuture<void> firstListing = pane->viewModel().navigateTo(first, true);
    const QFuture<void> lastListing = pane->viewModel().navigateTo(last, true);
    if (isAndroid())
        ASSERT_TRUE(waitUntil([&] { return files->sessionTurns().waitingCount(mtp.udid) == 2; }));

    // Meanwhile a phone is plugged in, and the iPhone's app list is opened.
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
    EXPECT_FALSE(firstListing.isFinished());
    EXPECT_FALSE(lastListing.isFinished());
    EXPECT_TRUE(uploadIsHeld());

    // The upload ends; the listings follow it, and the folder opened last is on screen.
    releaseUpload();
    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
    ASSERT_TRUE(waitUntil([&] { return lastListing.isFinished() && firstListing.isFinished(); }));
    EXPECT_EQ(transfers->jobs()[0].status, TransferJob::TransferStatus::completed);
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_EQ(pane->viewModel().currentPath(), last);
    EXPECT_EQ(FileBrowserTesting::namesOf(pane->viewModel().filteredItems()),
        QStringList({ isAndroid() ? "trailer.mp4" : "trailer.txt" }));
}

INSTANTIATE_TEST_SUITE_P(Peers, ListingsBehindATransferTest,
    ::testing::Values(Peer::androidOverMTP, Peer::iPhoneOverAFC),
    [](const ::testing::TestParamInfo<Peer>& info) {
        return info.param == Peer::androidOverMTP ? "AndroidOverMTP" : "IPhoneOverAFC";
    });

} // namespace
