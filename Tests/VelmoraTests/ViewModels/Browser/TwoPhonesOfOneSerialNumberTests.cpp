// Two cheap phones plugged in side by side that report one serial number (0123456789ABCDEF), each over
// MTP: the device list shows both, each with its own battery level and storage, and each phone's window
// browses, lists and previews that phone. An upload that holds one of them keeps nobody from the other:
// its window lists its folder and the sidebar reads its figures meanwhile. What the application keeps of
// a phone's folders outlives the other phone's use: an upload into a folder its window just listed does
// not read the folder again because the other phone was listed in between, and a preview of a photo of
// one never shows the photo of the other that has the same name, size and date.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Devices/DeviceManagerTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Devices/ConflictingAppChecker.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Sidebar/DeviceRowModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <OstraMTP/MTPOperationCode.h>

#include <QFile>
#include <QTemporaryDir>

using namespace DeviceManagerTesting;
using FileBrowserTesting::namesOf;
using FileBrowserTesting::shownItem;

namespace {

using Command = SimulatedMTPResponder::Command;

const QString sharedSerial = QStringLiteral("0123456789ABCDEF");
const QString firstSocket = QStringLiteral("1-2");
const QString secondSocket = QStringLiteral("1-3");
constexpr int photosOnTheFirst = 300;
const auto photoDate = std::chrono::system_clock::time_point(std::chrono::hours(24 * 19000));

class TwoPhonesOfOneSerialNumberTest : public DeviceManagerTest {
protected:
    // A phone on the simulated bus: its storage, its DCIM folder and the photo both phones hold.
    struct Phone {
        SimulatedMTPResponder responder;
        std::uint32_t storage = 0;
        std::uint32_t dcim = 0;

        Phone(
            const std::string& storageName, int photos, const std::string& sharedPhoto, std::uint8_t battery)
        {
            storage = responder.addStorage(storageName, 64'000'000'000, 16'000'000'000);
            dcim = responder.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
            responder.addFile(storage, dcim, "IMG_0001.jpg",
                std::vector<std::uint8_t>(sharedPhoto.begin(), sharedPhoto.end()), photoDate);
            for (int index = 2; index <= photos; ++index) {
                const std::string name
                    = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0')).toStdString();
                responder.addFile(storage, dcim, name, std::vector<std::uint8_t>(name.begin(), name.end()));
            }
            responder.setBatteryLevel(battery);
        }
    };

    void SetUp() override
    {
        ASSERT_TRUE(privateRoot.isValid());
        ASSERT_TRUE(stateRoot.isValid());
        ASSERT_TRUE(local.isValid());
        // Plugged in after the first, the second phone has the next address on the bus.
        second.responder.plugInAgain();
        DeviceFileService::Dependencies services {
            [this](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
                if (device.usbLocation == firstSocket)
                    return first.responder.makeTransport();
                if (device.usbLocation == secondSocket)
                    return second.responder.makeTransport();
                return nullptr;
            },
            ADBToolLocator(QStringList()),
            ConflictingAppChecker("/nonexistent/pgrep", "/nonexistent/pkill"),
            privateRoot.filePath("private"),
        };
        services.stateRoot = stateRoot.filePath("state");
        files = std::make_unique<DeviceFileService>(std::move(services));
        transfers = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));
        paneTransfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*files));

        usb->setRecords({ phoneRecord(firstSocket), phoneRecord(secondSocket) });
        DeviceManagerDependencies withPhones = dependencies();
        withPhones.fetchAndroidDetails
            = [this](const DeviceInfo& device) { return files->fetchLiveDeviceInfo(device); };
        manager = std::make_unique<DeviceManager>(std::move(withPhones));
        manager->refreshDeviceList(true);
        ASSERT_TRUE(waitUntilIdle(*manager));
        ASSERT_EQ(manager->devices().size(), 2);
    }

    void TearDown() override
    {
        first.responder.releaseHold();
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        for (const std::unique_ptr<FileBrowserController>& pane : panes)
            EXPECT_TRUE(waitUntil([&] { return !pane->viewModel().isLoading(); }));
        panes.clear();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        manager.reset();
        DeviceManagerTest::TearDown();
        transfers.reset();
        paneTransfers.reset();
        files.reset();
        for (const Phone* phone : { &first, &second }) {
            EXPECT_EQ(phone->responder.refusedCommands().size(), 0u);
            EXPECT_EQ(phone->responder.violations(), std::vector<std::string>());
        }
    }

    static USBDeviceRecord phoneRecord(const QString& socket)
    {
        return { socket, 0x18D1, 0x4EE1, QStringLiteral("Android"), QStringLiteral("Phone"), sharedSerial };
    }

    // The device list's record of the phone in the socket.
    DeviceInfo listed(const QString& socket) const
    {
        for (const DeviceInfo& device : manager->devices()) {
            if (device.usbLocation == socket)
                return device;
        }
        ADD_FAILURE() << "no phone listed in " << socket.toStdString();
        return {};
    }

    // A window's pane on the phone in the socket, following the device list, connecting to DCIM. The
    // windows' uploads go through another window's queue, so that no pane lists its folder after them.
    FileBrowserController& openPane(const QString& socket)
    {
        FileBrowserController::Inputs inputs;
        inputs.device = listed(socket);
        inputs.initialPath = QStringLiteral("/sdcard/DCIM");
        FileBrowserController::Environment environment;
        environment.deviceManager = manager.get();
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = files.get();
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = privateRoot.filePath("private");
        panes.push_back(
            std::make_unique<FileBrowserController>(inputs, environment, *paneTransfers, browsing));
        return *panes.back();
    }

    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }

    std::size_t countOf(const SimulatedMTPResponder& responder, MTPOperationCode operation) const
    {
        const std::vector<Command> commands = responder.commands();
        return std::size_t(std::count_if(commands.begin(), commands.end(),
            [&](const Command& command) { return command.code == rawValue(operation); }));
    }

    QString localFile(const QString& name, const QByteArray& content) const
    {
        QFile file(local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The preview copy of the pane's shown photo.
    QByteArray previewOf(FileBrowserController& pane, const QString& name)
    {
        QFuture<std::optional<QString>> copy
            = pane.viewModel().cacheFileForPreview(shownItem(pane.viewModel(), name));
        EXPECT_TRUE(waitUntil([&] { return copy.isFinished(); }));
        if (copy.resultCount() != 1 || !copy.result())
            return "<no preview>";
        return contentOf(*copy.result());
    }

    Phone first { "First's storage", photosOnTheFirst, "first's photo", 72 };
    Phone second { "Second's storage", 3, "second photo!", 40 };
    QTemporaryDir privateRoot;
    QTemporaryDir stateRoot;
    QTemporaryDir local;
    std::unique_ptr<DeviceFileService> files;
    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<TransferViewModel> paneTransfers;
    std::unique_ptr<DeviceManager> manager;
    std::vector<std::unique_ptr<FileBrowserController>> panes;
};

TEST_F(TwoPhonesOfOneSerialNumberTest, EachPhoneShowsItsOwnFiguresAndFolderWhileTheOtherIsBusy)
{
    EXPECT_EQ(DeviceRowModel::make(listed(firstSocket)).battery, BatteryIndicator::forLevel(72));
    EXPECT_EQ(DeviceRowModel::make(listed(secondSocket)).battery, BatteryIndicator::forLevel(40));
    ASSERT_EQ(listed(secondSocket).volumes.size(), 1);
    EXPECT_EQ(listed(secondSocket).volumes[0].name, "Second's storage");

    // An upload holds the first phone at its data.
    first.responder.holdCommand(
        [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
        SimulatedMTPResponder::HoldPoint::beforeAnswer);
    const QUuid upload = transfers->enqueueUpload(localFile("NEW.jpg", "new photo"),
        QStringLiteral("/sdcard/DCIM"), nullptr, true, listed(firstSocket));
    ASSERT_TRUE(waitUntil([&] { return first.responder.isHolding(); }));

    // The second phone's window opens its folder, and the sidebar refreshes the figures, meanwhile.
    FileBrowserController& pane = openPane(secondSocket);
    const QFuture<void> connecting = pane.initializeConnection();
    ASSERT_TRUE(waitUntil([&] {
        return connecting.isFinished() || files->sessionTurns().waitingCount(sharedSerial) > 0
            || files->sessionTurns().waitingCount(listed(secondSocket).attachedDeviceKey()) > 0;
    }));
    ASSERT_TRUE(connecting.isFinished()) << "the second phone's listing waits for the first phone's upload";
    EXPECT_EQ(namesOf(pane.viewModel().filteredItems()),
        QStringList({ "IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg" }));
    second.responder.setBatteryLevel(39);
    manager->refreshStorageInfo();
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_EQ(listed(secondSocket).batteryLevel, 39);
    EXPECT_EQ(listed(firstSocket).batteryLevel, 72) << "the busy phone keeps what it showed";
    EXPECT_TRUE(first.responder.isHolding());

    first.responder.releaseHold();
    ASSERT_TRUE(waitUntil([&] { return !transfers->hasWaitingOrRunningJobs(); }));
    EXPECT_EQ(transfers->job(upload).value_or(TransferJob()).status, TransferJob::TransferStatus::completed);
    EXPECT_TRUE(second.responder.find(second.storage, "DCIM/NEW.jpg") == std::nullopt);
}

TEST_F(TwoPhonesOfOneSerialNumberTest, WhatIsKeptOfOnePhoneOutlivesAUseOfTheOther)
{
    FileBrowserController& firstPane = openPane(firstSocket);
    ASSERT_TRUE(settle(firstPane.initializeConnection()));
    ASSERT_EQ(firstPane.viewModel().filteredItems().size(), photosOnTheFirst);
    FileBrowserController& secondPane = openPane(secondSocket);
    ASSERT_TRUE(settle(secondPane.initializeConnection()));
    ASSERT_EQ(secondPane.viewModel().filteredItems().size(), 3);

    // An upload into the folder the first phone's window shows looks at the names it read.
    const std::size_t described = countOf(first.responder, MTPOperationCode::getObjectInfo);
    const QUuid upload = transfers->enqueueUpload(localFile("NEW.jpg", "new photo"),
        firstPane.viewModel().currentPath(), nullptr, true, listed(firstSocket));
    ASSERT_TRUE(waitUntil([&] { return !transfers->hasWaitingOrRunningJobs(); }));
    EXPECT_EQ(transfers->job(upload).value_or(TransferJob()).status, TransferJob::TransferStatus::completed);
    EXPECT_LE(countOf(first.responder, MTPOperationCode::getObjectInfo) - described, 2u)
        << "the upload read the first phone's folder again";

    // The photo both phones hold under one name, size and date.
    EXPECT_EQ(previewOf(firstPane, "IMG_0001.jpg"), "first's photo");
    EXPECT_EQ(previewOf(secondPane, "IMG_0001.jpg"), "second photo!");
}

} // namespace
