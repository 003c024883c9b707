/*
 * Shared fixture for sidebar tests. SetUp puts the simulated iPhone and two fed phone records in
 * place, with their Android details, then builds the DeviceManager and a DeviceSidebarModel over
 * the favourites, the selection and the transfer queue. Tests call loadDevices to run a full
 * refresh and to wait until the manager is idle and lists three devices. The accessors then pick
 * devices by their position in that list.
 */
#pragma once

#include "../Services/DeviceManagerTestSupport.h"

#include "Fixtures/DeviceFavoritePrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/FavoritesManager.h"
#include "ViewModels/DeviceSidebarModel.h"
#include "ViewModels/SidebarSelection.h"
#include "ViewModels/TransferViewModel.h"

#include <memory>

namespace DeviceSidebarTesting {

using namespace DeviceManagerTesting;

inline const QString turboPhoneUdid = QStringLiteral("P1");
inline const QString chargingPhoneUdid = QStringLiteral("P2");
inline const StorageVolume sdCardVolume { QStringLiteral("131073"), QStringLiteral("SD card"), 32'000'000'000,
    2'000'000'000, true };
inline const StorageVolume phoneInternalVolume { QStringLiteral("65537"), QStringLiteral("Internal shared storage"),
    128'000'000'000, 48'000'000'000, false };

// The sidebar over a device manager that lists the simulated iPhone and two phones of fed USB records:
// one with its volumes and battery, one attached for charging only. Favourites live in a temporary
// settings store.
class DeviceSidebarTest : public DeviceManagerTest {
protected:
    void SetUp() override
    {
        simulator.attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
        usb->setRecords({ phone(turboPhoneUdid), phone(chargingPhoneUdid, QStringLiteral("Galaxy A52")) });
        // The first phone gets both volumes; the second gets an empty volume list.
        setAndroidDetails(turboPhoneUdid, { 15, { phoneInternalVolume, sdCardVolume } });
        setAndroidDetails(chargingPhoneUdid, { 64, {} });
        manager = std::make_unique<DeviceManager>(dependencies());
        model = std::make_unique<DeviceSidebarModel>(*manager, favorites, selection, &queue);
    }

    void TearDown() override
    {
        // The model is destroyed first because it was built over the manager it refers to. The
        // base TearDown runs last.
        model.reset();
        manager.reset();
        DeviceManagerTest::TearDown();
    }

    void loadDevices()
    {
        manager->refreshDeviceList(true);
        ASSERT_TRUE(waitUntilIdle(*manager));
        ASSERT_EQ(manager->devices().size(), 3);
    }

    // In the published order: the iPhone, then the two phones.
    DeviceInfo iPhone() const { return manager->devices().value(0); }
    // QList::value returns a default DeviceInfo when fewer devices are listed, so calling these
    // before loadDevices gives empty records rather than reading out of range.
    DeviceInfo turboPhone() const { return manager->devices().value(1); }
    DeviceInfo chargingPhone() const { return manager->devices().value(2); }

    DeviceFavorite addFavorite(const QString& udid, const QString& name, const QString& path,
        const std::optional<QString>& bundleId = std::nullopt, const std::optional<QString>& appName = std::nullopt)
    {
        // When the manager refuses the favourite, this returns a default DeviceFavorite instead of
        // failing.
        return favorites.addFavorite(udid, name, path, bundleId, appName).favorite.value_or(DeviceFavorite());
    }

    static QStringList namesOf(const QList<DeviceFavorite>& list)
    {
        QStringList names;
        for (const DeviceFavorite& favorite : list)
            names.append(favorite.name);
        return names;
    }

    TemporarySettings store;
    // Members are built in the order they are declared: the store, then the settings opened from
    // it, then the favourites over those settings. Moving these lines would hand FavoritesManager
    // settings that do not exist yet.
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    SidebarSelection selection;
    TransferViewModel queue;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<DeviceSidebarModel> model;
};

} // namespace DeviceSidebarTesting
