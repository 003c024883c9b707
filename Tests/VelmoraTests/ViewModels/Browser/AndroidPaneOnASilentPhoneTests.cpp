// The browser panes of an Android phone over MTP in three windows, when the phone stops answering (its
// MTP service hangs, or the cable fails: it takes in what it is sent and answers nothing) while an upload
// of the first window holds it and the other windows' listings wait for their turn. The upload ends at
// its time-out, and the listings that waited fail at once with its error instead of each sending the
// phone a command of its own and waiting out a time-out of its own; what is asked for afterwards (the
// window's next row, a Refresh) tries the phone again. A listing, or an upload's look at a folder's
// names, that the phone stops answering midway ends at the first time-out instead of waiting one out for
// every entry left; so does a folder upload, instead of going on with its other folders and files. Over the
// simulated phone and over the USB seam; time-outs cost no time there, so the tests count the commands the
// phone left unanswered.

#include "AndroidPaneOverMTPPeersFixture.h"

#include "Fixtures/BackgroundWork.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

using namespace DeviceFileServiceTesting;

namespace {

using ContentState = FileBrowserController::ContentState;
using Status = TransferJob::TransferStatus;

constexpr int photosOnThePhone = 30;
constexpr int windowCount = 3;

class AndroidPaneOnASilentPhoneTest : public AndroidPaneOverMTPPeersFixture {
protected:
    // One window: its transfer queue and its pane, showing DCIM.
    struct Window {
        std::unique_ptr<TransferViewModel> transfers;
        std::unique_ptr<FileBrowserController> pane;
    };

    void SetUpOver(MTPPeer peer)
    {
        TransferFixture::SetUp();
        camera = phone.addFolder(storage, dcim, "Camera");
        for (int index = 0; index < photosOnThePhone; ++index) {
            const std::string name
                = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')).toStdString();
            phone.addFile(storage, dcim, name, toBytes(QByteArray::fromStdString(name)));
            phone.addFile(storage, camera, "PXL_" + name, toBytes(QByteArray::fromStdString(name)));
        }
        makeService(peer);
        for (int index = 0; index < windowCount; ++index) {
            Window& window = windows.emplace_back();
            window.transfers
                = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
            window.pane = paneOn(*window.transfers);
            ASSERT_TRUE(settle(window.pane->initializeConnection()));
            window.pane->handleAppear();
            ASSERT_EQ(window.pane->viewModel().filteredItems().size(), photosOnThePhone + 1);
        }
    }

    void TearDown() override
    {
        phone.releaseHold();
        for (Window& window : windows) {
            EXPECT_TRUE(waitUntil([&] { return !window.transfers->isBusy(); }));
            EXPECT_TRUE(waitUntil([&] { return !window.pane->viewModel().isLoading(); }));
            window.pane.reset();
        }
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        windows.clear();
        files.reset();
        expectThePhoneLetGo();
        EXPECT_EQ(phone.refusedCommands().size(), 0u) << "the phone was asked for by a second session";
        EXPECT_EQ(processes->runs().size(), 0u) << "the application stopped other programs";
        TransferFixture::TearDown();
    }

    // The commands of the operation that the phone left unanswered.
    std::size_t unanswered(MTPOperationCode operation) const
    {
        const std::vector<Command> commands = phone.unansweredCommands();
        return std::size_t(std::count_if(commands.begin(), commands.end(),
            [&](const Command& command) { return command.code == rawValue(operation); }));
    }

    static QStringList statesOf(const TransferViewModel& transfers)
    {
        QStringList rows;
        for (const TransferJob& job : transfers.jobs())
            rows.append(QFileInfo(job.sourcePath).fileName() + "=" + rawValue(job.status));
        return rows;
    }

    std::vector<Window> windows;
    std::uint32_t camera = 0;
};

class AndroidPaneOnAPhoneThatStopsAnsweringTest : public AndroidPaneOnASilentPhoneTest,
                                                  public ::testing::WithParamInterface<MTPPeer> {
protected:
    void SetUp() override { SetUpOver(GetParam()); }
};

TEST_P(AndroidPaneOnAPhoneThatStopsAnsweringTest, WhatWaitsForThePhoneFailsWithTheTimeOutOfTheUseBeforeIt)
{
    // Two photos dropped in the first window: the first one's data holds the phone, and the other
    // windows list their folder again meanwhile.
    phone.holdCommand(
        [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);
    const QList<QUuid> rows
        = windows[0].pane->upload({ localFile("NEW_1.jpg", "photo 1"), localFile("NEW_2.jpg", "photo 2") });
    ASSERT_EQ(rows.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return phone.isHolding(); }));
    QList<QFuture<void>> listings;
    for (int index = 1; index < windowCount; ++index)
        listings.append(windows[index].pane->refreshCurrentFolder());
    ASSERT_TRUE(waitUntil([&] {
        return files->sessionTurns().waitingCount(mtp.udid) == std::size_t(windowCount - 1)
            || std::any_of(
                listings.begin(), listings.end(), [](const QFuture<void>& l) { return l.isFinished(); });
    }));

    // The phone hangs; the upload's data goes out, and its answer never comes.
    phone.setAnswering(false);
    phone.releaseHold();
    ASSERT_TRUE(waitUntil([&] { return !windows[0].transfers->hasWaitingOrRunningJobs(); }));
    for (const QFuture<void>& listing : listings)
        ASSERT_TRUE(settle(listing));

    EXPECT_EQ(statesOf(*windows[0].transfers), QStringList({ "NEW_1.jpg=Failed", "NEW_2.jpg=Failed" }));
    for (int index = 1; index < windowCount; ++index) {
        const FileBrowserController& pane = *windows[index].pane;
        EXPECT_EQ(pane.contentState(), ContentState::error) << "window " << index;
        EXPECT_TRUE(windows[index].pane->viewModel().errorMessage().value_or(QString()).contains("timed out"))
            << windows[index].pane->viewModel().errorMessage().value_or(QString()).toStdString();
    }
    // Only the next row, which started after the upload had failed, tried the phone again.
    EXPECT_EQ(unanswered(MTPOperationCode::openSession), 1u)
        << "a waiting listing sent the phone its own session";
    EXPECT_EQ(unanswered(MTPOperationCode::getObjectHandles), 0u);

    // The phone answers again: a Refresh asked for now reaches it.
    phone.setAnswering(true);
    ASSERT_TRUE(settle(windows[1].pane->refreshCurrentFolder()));
    EXPECT_NE(windows[1].pane->contentState(), ContentState::error);
    EXPECT_EQ(windows[1].pane->viewModel().filteredItems().size(), photosOnThePhone + 1);
}

TEST_P(AndroidPaneOnAPhoneThatStopsAnsweringTest, AFolderUploadEndsAtTheFirstTimeOut)
{
    // A folder of trips, a photo in each, dropped on the pane: the phone makes the folder, then hangs at
    // the first trip's folder.
    QStringList trips;
    for (int index = 1; index <= 6; ++index)
        trips.append(localFile(QStringLiteral("Trips/Trip %1/photo.jpg").arg(index), "photo"));
    phone.injectFaultAfter(MTPOperationCode::sendObjectInfo, 1, Fault::hangs);
    const QList<QUuid> rows = windows[0].pane->upload({ QFileInfo(QFileInfo(trips[0]).path()).path() });
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !windows[0].transfers->hasWaitingOrRunningJobs(); }));

    EXPECT_EQ(statesOf(*windows[0].transfers), QStringList({ "Trips=Failed" }));
    EXPECT_EQ(phone.unansweredCommands().size(), 1u) << "the upload went on with its other folders and files";
}

INSTANTIATE_TEST_SUITE_P(Peers, AndroidPaneOnAPhoneThatStopsAnsweringTest,
    ::testing::Values(MTPPeer::simulatedPhone, MTPPeer::usbSeam),
    [](const ::testing::TestParamInfo<MTPPeer>& info) { return nameOf(info.param); });

// What the user does, in which the phone describes the entries of a folder of photos one by one: lists
// the folder, or uploads into a folder the pane has not listed (the upload looks at its names).
enum class Use { listing, uploadIntoAnUnlistedFolder };

class AndroidPaneOnAPhoneThatStopsAnsweringMidwayTest
    : public AndroidPaneOnASilentPhoneTest,
      public ::testing::WithParamInterface<std::tuple<MTPPeer, Use>> {
protected:
    void SetUp() override { SetUpOver(std::get<MTPPeer>(GetParam())); }
};

TEST_P(AndroidPaneOnAPhoneThatStopsAnsweringMidwayTest, TheUseEndsAtTheFirstTimeOut)
{
    FileBrowserController& pane = *windows[0].pane;
    // The phone hangs at the eleventh entry it is asked to describe.
    phone.injectFaultAfter(MTPOperationCode::getObjectInfo, 10, Fault::hangs);
    if (std::get<Use>(GetParam()) == Use::listing) {
        ASSERT_TRUE(settle(pane.refreshCurrentFolder()));
        EXPECT_EQ(pane.contentState(), ContentState::error)
            << "the pane showed " << pane.viewModel().filteredItems().size()
            << " entries as the whole folder";
    } else {
        const QUuid row = windows[0].transfers->enqueueUpload(
            localFile("NEW.jpg", "photo"), QStringLiteral("/sdcard/DCIM/Camera"), nullptr, true, mtp);
        ASSERT_TRUE(waitUntil([&] { return !windows[0].transfers->hasWaitingOrRunningJobs(); }));
        EXPECT_EQ(windows[0].transfers->job(row).value_or(TransferJob()).status, Status::failed);
    }
    EXPECT_EQ(unanswered(MTPOperationCode::getObjectInfo), 1u) << "each entry left waited out a time-out";
}

INSTANTIATE_TEST_SUITE_P(Peers, AndroidPaneOnAPhoneThatStopsAnsweringMidwayTest,
    ::testing::Combine(::testing::Values(MTPPeer::simulatedPhone, MTPPeer::usbSeam),
        ::testing::Values(Use::listing, Use::uploadIntoAnUnlistedFolder)),
    [](const ::testing::TestParamInfo<std::tuple<MTPPeer, Use>>& info) {
        return std::string(nameOf(std::get<MTPPeer>(info.param)))
            + (std::get<Use>(info.param) == Use::listing ? "_Listing" : "_UploadIntoAnUnlistedFolder");
    });

} // namespace
