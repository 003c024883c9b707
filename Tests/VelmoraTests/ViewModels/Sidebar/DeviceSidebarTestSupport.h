#pragma once

#include "VelmoraTests/Services/Devices/DeviceManagerTestSupport.h"

#include "Fixtures/DeviceFavoritePrinting.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/ConflictingAppChecker.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/DeviceSidebarModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QTemporaryDir>

#include <memory>

namespace DeviceSidebarTesting {

using namespace DeviceManagerTesting;

inline const QString turboPhoneUdid = QStringLiteral("P1");
inline const QString chargingPhoneUdid = QStringLiteral("P2");
inline const QString mtpPhoneUdid = QStringLiteral("P3");
inline const StorageVolume sdCardVolume { QStringLiteral("131073"), QStringLiteral("SD card"), 32'000'000'000,
    2'000'000'000, true };
inline const StorageVolume phoneInternalVolume { QStringLiteral("65537"),
    QStringLiteral("Internal shared storage"), 128'000'000'000, 48'000'000'000, false };

// The sidebar over a device manager that lists the simulated iPhone and three phones of fed USB records:
// one in Turbo Mode (the fake adb lists it) with its volumes and battery, one attached for charging
// only, and one whose details come over MTP from a simulated phone. The window's transfer queue
// reaches the phones through an Android file service over the same fake adb and simulated phone.
// Favourites live in a temporary settings store.
class DeviceSidebarTest : public DeviceManagerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(adb.isValid());
        ASSERT_TRUE(privateRoot.isValid());
        adb.setDevices({ { turboPhoneUdid, "device" } });
        mtpStorage = mtpPhone.addStorage("Internal shared storage", 64'000'000'000, 16'000'000'000);
        mtpPhone.setBatteryLevel(72);
        service = std::make_unique<DeviceFileService>(DeviceFileService::Dependencies {
            [this](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
                return device.udid == mtpPhoneUdid ? mtpPhone.makeTransport() : nullptr;
            },
            ADBToolLocator({ adb.adbPath() }),
            ConflictingAppChecker("/nonexistent/pgrep", "/nonexistent/pkill"),
            privateRoot.filePath("private"),
        });
        queue = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*service));

        simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
        usb->setRecords({ phone(turboPhoneUdid), phone(chargingPhoneUdid, QStringLiteral("Galaxy A52")),
            phone(mtpPhoneUdid, QStringLiteral("Pixel 6a")) });
        setAndroidDetails(turboPhoneUdid, { 15, { phoneInternalVolume, sdCardVolume } });
        setAndroidDetails(chargingPhoneUdid, { 64, {} });
        DeviceManagerDependencies withService = dependencies(adb.adbPath());
        withService.listRefreshInterval = listRefreshInterval;
        if (!asksTheToolForTurboMode) {
            // The answer the fake adb gives, without starting it for every phone of every rescan.
            const auto listedByTheTool = [](const QString& serial) { return serial == turboPhoneUdid; };
            withService.scanner = std::make_shared<DeviceScanner>(usb, listedByTheTool);
            withService.isAdbDeviceConnected = [listedByTheTool](const std::optional<QString>& serial) {
                return serial && listedByTheTool(*serial);
            };
        }
        withService.fetchAndroidDetails = [this, recorded = withService.fetchAndroidDetails](
                                              const DeviceInfo& device) {
            return device.udid == mtpPhoneUdid ? service->fetchLiveDeviceInfo(device) : recorded(device);
        };
        manager = std::make_unique<DeviceManager>(std::move(withService));
        model = std::make_unique<DeviceSidebarModel>(*manager, favorites, selection, queue.get());
    }

    void TearDown() override
    {
        model.reset();
        manager.reset();
        DeviceManagerTest::TearDown();
        EXPECT_TRUE(waitUntil([&] { return !queue->isBusy(); }));
        QCoreApplication::processEvents();
        queue.reset();
        service.reset();
    }

    void loadDevices()
    {
        manager->refreshDeviceList(true);
        ASSERT_TRUE(waitUntilIdle(*manager));
        ASSERT_EQ(manager->devices().size(), 4);
    }

    // In the published order: the iPhone, then the phones.
    DeviceInfo iPhone() const { return manager->devices().value(0); }
    DeviceInfo turboPhone() const { return manager->devices().value(1); }
    DeviceInfo chargingPhone() const { return manager->devices().value(2); }
    DeviceInfo mtpPhoneRecord() const { return manager->devices().value(3); }

    DeviceFavorite addFavorite(const QString& udid, const QString& name, const QString& path,
        const std::optional<QString>& bundleId = std::nullopt,
        const std::optional<QString>& appName = std::nullopt)
    {
        return favorites.addFavorite(udid, name, path, bundleId, appName).favorite.value_or(DeviceFavorite());
    }

    static QStringList namesOf(const QList<DeviceFavorite>& list)
    {
        QStringList names;
        for (const DeviceFavorite& favorite : list)
            names.append(favorite.name);
        return names;
    }

    // Long unless a test watches the sidebar follow the periodic rescans.
    std::chrono::milliseconds listRefreshInterval { std::chrono::hours(1) };
    bool asksTheToolForTurboMode = true;
    FakeADB adb;
    SimulatedMTPResponder mtpPhone;
    std::uint32_t mtpStorage = 0;
    QTemporaryDir privateRoot;
    std::unique_ptr<DeviceFileService> service;
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    ContentSelection selection;
    std::unique_ptr<TransferViewModel> queue;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<DeviceSidebarModel> model;
};

} // namespace DeviceSidebarTesting
