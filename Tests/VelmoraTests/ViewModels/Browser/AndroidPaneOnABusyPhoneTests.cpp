// The browser pane of an Android phone over MTP, without a window, showing a folder of 300 photos while
// the application's uses of the phone meet: twenty photos dropped on it start their rows while a preview
// copy holds the phone, and the pane lists its folder again (after each row, and when asked) while
// uploads hold it. Each use waits for its turn: every photo arrives, no row fails, the pane never shows
// its error page, and nothing else is stopped. Over the simulated phone, which refuses a second session,
// and over the USB seam, where the kernel refuses a second claim of the phone's interface.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingMTPProcessRunner.h"
#include "Fixtures/SimulatedUSBPhone.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Browser/FileBrowserDropDelegate.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <OstraMTP/USBMTPTransport.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::shownItem;

namespace {

using ContentState = FileBrowserController::ContentState;

enum class Peer { simulatedPhone, usbSeam };

void PrintTo(Peer peer, std::ostream* out)
{
    *out << (peer == Peer::simulatedPhone ? "SimulatedPhone" : "USBSeam");
}

constexpr int photosOnThePhone = 300;
constexpr int droppedPhotos = 20;

class AndroidPaneOnABusyPhoneTest : public TransferFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        for (int index = 0; index < photosOnThePhone; ++index) {
            const std::string name
                = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')).toStdString();
            phone.addFile(storage, dcim, name, toBytes(QByteArray::fromStdString(name)));
        }
        DeviceFileService::Dependencies dependencies = transferDependencies();
        if (GetParam() == Peer::usbSeam) {
            usb = std::make_shared<SimulatedUSBPhone>(phone, mtp.vendorId, mtp.productId);
            dependencies.transportFactory = [bus = usb, processes = processes](const DeviceInfo& device) {
                return std::make_shared<USBMTPTransport>(
                    device.vendorId, device.productId, bus, processes, [](std::chrono::milliseconds) {});
            };
        }
        files = std::make_unique<DeviceFileService>(std::move(dependencies));
        transfers = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        FileBrowserController::Inputs inputs;
        inputs.device = mtp;
        inputs.initialPath = QStringLiteral("/sdcard/DCIM");
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = files.get();
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = privateRoot.filePath("private");
        pane = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, *transfers, browsing);
        QObject::connect(pane.get(), &FileBrowserController::contentStateChanged, pane.get(),
            [this] { states.append(pane->contentState()); });
        ASSERT_TRUE(settle(pane->initializeConnection()));
        pane->handleAppear();
        ASSERT_EQ(pane->viewModel().filteredItems().size(), photosOnThePhone);
    }

    void TearDown() override
    {
        phone.releaseHold();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        EXPECT_TRUE(waitUntil([&] { return !pane->viewModel().isLoading(); }));
        pane.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        files.reset();
        if (usb) {
            EXPECT_EQ(usb->openHandleCount(), 0) << "a transport kept the phone";
            for (const std::string& violation : usb->violations())
                ADD_FAILURE() << violation;
        }
        TransferFixture::TearDown();
    }

    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }

    // Holds the next command of the operation at the phone, before it acts on it.
    void holdNext(MTPOperationCode operation)
    {
        phone.holdCommand(
            [code = rawValue(operation)](const Command& command) { return command.code == code; },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
    }

    // The phone has been asked for by another use while it is held: that use waits for its turn, or
    // the phone (or, on USB, the kernel) refused it. Also true once done() holds, so that a use that
    // ended otherwise fails the test's checks rather than its patience.
    template <typename Done> bool waitUntilAnotherUseArrives(Done done)
    {
        return waitUntil([&] {
            return files->sessionTurns().waitingCount(mtp.udid) > 0 || !phone.refusedCommands().empty()
                || (usb && usb->busyClaims() > 0) || done();
        });
    }

    std::unique_ptr<QMimeData> dropOf(const QStringList& paths) const
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        auto mimeData = std::make_unique<QMimeData>();
        mimeData->setUrls(urls);
        return mimeData;
    }

    bool allRowsEnded() const { return !transfers->hasWaitingOrRunningJobs(); }

    QStringList jobStates() const
    {
        QStringList rows;
        for (const TransferJob& job : transfers->jobs())
            rows.append(QFileInfo(job.sourcePath).fileName() + "=" + rawValue(job.status)
                + (job.error ? " (" + *job.error + ")" : QString()));
        return rows;
    }

    std::shared_ptr<RecordingMTPProcessRunner> processes = std::make_shared<RecordingMTPProcessRunner>();
    std::shared_ptr<SimulatedUSBPhone> usb;
    std::unique_ptr<DeviceFileService> files;
    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<FileBrowserController> pane;
    QList<ContentState> states;
};

TEST_P(AndroidPaneOnABusyPhoneTest, ADropOnALargeFolderLosesNothingWhileThePhoneTakesTurns)
{
    QStringList photos;
    QStringList expected;
    for (int index = 0; index < droppedPhotos; ++index) {
        const QString name = QStringLiteral("NEW_%1.jpg").arg(index, 2, 10, QLatin1Char('0'));
        photos.append(localFile(name, "photo " + name.toUtf8()));
        expected.append(name + "=Completed");
    }

    // A preview copy holds the phone while the dropped photos' rows start: the first one waits.
    holdNext(MTPOperationCode::getObject);
    QFuture<std::optional<QString>> preview
        = pane->viewModel().cacheFileForPreview(shownItem(pane->viewModel(), "IMG_0007.jpg"));
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    const FileBrowserDropDelegate target(
        &pane->viewModel(), transfers.get(), privateRoot.filePath("private"));
    ASSERT_TRUE(target.performDrop(*dropOf(photos)));
    ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return !transfers->isBusy(); }));

    // Then three uploads, one after another, hold the phone at their data while the pane lists its folder
    // again; each next hold is armed before the one before lets go, so no row passes unheld meanwhile.
    holdNext(MTPOperationCode::sendObject);
    phone.releaseHold();
    int rounds = 0;
    for (; rounds < 3; ++rounds) {
        ASSERT_TRUE(waitUntil([&] { return phone.isHolding() || !transfers->isBusy(); }));
        if (!phone.isHolding())
            break;
        const QFuture<void> listing = pane->refreshCurrentFolder();
        ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return listing.isFinished(); }));
        if (rounds < 2)
            holdNext(MTPOperationCode::sendObject);
        phone.releaseHold();
    }
    EXPECT_EQ(rounds, 3);

    ASSERT_TRUE(waitUntil([&] { return !transfers->isBusy() && allRowsEnded(); }));
    ASSERT_TRUE(waitUntil([&] { return preview.isFinished(); }));
    ASSERT_TRUE(settle(pane->refreshCurrentFolder()));

    EXPECT_EQ(jobStates(), expected);
    EXPECT_EQ(pane->viewModel().filteredItems().size(), photosOnThePhone + droppedPhotos);
    EXPECT_EQ(pane->viewModel().errorMessage(), std::nullopt);
    EXPECT_FALSE(states.contains(ContentState::error)) << "the pane showed its error page";
    EXPECT_FALSE(states.contains(ContentState::dataInaccessible)) << "the pane asked to free the phone";
    for (const QString& photo : photos) {
        const QString name = QFileInfo(photo).fileName();
        EXPECT_EQ(phoneContent("DCIM/" + name.toStdString()), "photo " + name.toUtf8());
    }
    EXPECT_EQ(phone.children(storage, dcim).size(), std::size_t(photosOnThePhone + droppedPhotos));
    ASSERT_EQ(preview.resultCount(), 1);
    ASSERT_TRUE(preview.result().has_value());
    EXPECT_EQ(contentOf(*preview.result()), "IMG_0007.jpg");

    EXPECT_EQ(phone.refusedCommands().size(), 0u) << "the phone was asked for by a second session";
    EXPECT_EQ(phone.violations(), std::vector<std::string>());
    if (usb)
        EXPECT_EQ(usb->busyClaims(), 0) << "a claim of the phone's interface was refused";
    EXPECT_EQ(processes->runs().size(), 0u) << "the application stopped other programs";
}

// A row that waits for the phone while a preview copy holds it, and is cancelled, ends as cancelled at
// once, sends nothing, and the copy goes on.
TEST_P(AndroidPaneOnABusyPhoneTest, ARowCancelledWhileItWaitsForThePhoneEndsCancelled)
{
    const QString photo = localFile("NEW.jpg", "photo");
    holdNext(MTPOperationCode::getObject);
    QFuture<std::optional<QString>> preview
        = pane->viewModel().cacheFileForPreview(shownItem(pane->viewModel(), "IMG_0007.jpg"));
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    const QList<QUuid> rows = pane->upload({ photo });
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(waitUntilAnotherUseArrives([&] { return !transfers->isBusy(); }));

    transfers->cancelJob(rows[0]);
    ASSERT_TRUE(waitUntil([&] { return allRowsEnded(); }));
    EXPECT_EQ(jobStates(), QStringList({ "NEW.jpg=Cancelled" }));
    EXPECT_TRUE(phone.isHolding()) << "the copy still holds the phone";
    phone.releaseHold();
    ASSERT_TRUE(waitUntil([&] { return preview.isFinished(); }));
    ASSERT_EQ(preview.resultCount(), 1);
    EXPECT_TRUE(preview.result().has_value());
    EXPECT_EQ(phoneContent("DCIM/NEW.jpg"), "<missing>");
    EXPECT_EQ(phone.refusedCommands().size(), 0u);
    EXPECT_EQ(processes->runs().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Peers, AndroidPaneOnABusyPhoneTest,
    ::testing::Values(Peer::simulatedPhone, Peer::usbSeam), [](const ::testing::TestParamInfo<Peer>& info) {
        return info.param == Peer::simulatedPhone ? "SimulatedPhone" : "USBSeam";
    });

} // namespace
