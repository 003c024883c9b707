/*
 * Checks the production dependency bundle for the device manager. defaults() must fill every
 * injected source and both refresh intervals. The lockdown-based iOS detail fetch must return only
 * the fields asked for, leave out storage it cannot read, and return nothing at all for a device
 * it cannot reach. SimulatedIOSDevice answers the fetch from a profile, so no phone or system
 * daemon is involved.
 */
#include "Fixtures/SimulatedIOSDevice.h"
#include "Services/Devices/DeviceManagerDependencies.h"

#include <gtest/gtest.h>

namespace {

const QString udid = QStringLiteral("00008030-001A2B3C4D5E6F70");

TEST(DeviceManagerDependencies, DefaultsFillEveryField)
{
    const DeviceManagerDependencies dependencies = DeviceManagerDependencies::defaults();
    // EXPECT_TRUE on a std::function or shared_ptr checks that it is non-empty, so any source that
    // defaults() leaves unset fails here.
    EXPECT_TRUE(dependencies.scanner);
    EXPECT_TRUE(dependencies.isConflictingAppRunning);
    EXPECT_TRUE(dependencies.isAdbDeviceConnected);
    EXPECT_TRUE(dependencies.fetchIOSDetails);
    EXPECT_TRUE(dependencies.fetchAndroidDetails);
    EXPECT_TRUE(dependencies.hotplugMonitor);
    // The intervals are pinned exactly: 1.5 s between list rescans and 5 s between storage
    // refreshes.
    EXPECT_EQ(dependencies.listRefreshInterval, std::chrono::milliseconds(1500));
    EXPECT_EQ(dependencies.storageRefreshInterval, std::chrono::milliseconds(5000));
}

TEST(DeviceManagerDependencies, IOSDetailsOverLockdownReadOnlyWhatIsAsked)
{
    SimulatedIOSDevice simulator;
    SimulatedDeviceProfile profile = SimulatedDeviceProfile::withUdid(udid);
    profile.name = QStringLiteral("Ada’s iPhone");
    simulator.attach(profile);
    using IOSDetails = DeviceManagerDependencies::IOSDetails;
    // The full answer for this profile: the name set above plus the free and total figures the
    // default disk usage yields. Each row below expects the subset its flags request.
    const IOSDetails both { QStringLiteral("Ada’s iPhone"),
        LockdownSession::StorageInfo { 64'000'000'000, 128'000'000'000 } };

    const struct {
        const char* name;
        bool wantName;
        bool wantStorage;
        IOSDetails expected;
    } cases[] = {
        { "name and storage", true, true, both },
        { "name only", true, false, { both.deviceName, std::nullopt } },
        { "storage only", false, true, { std::nullopt, both.storage } },
        { "nothing", false, false, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceManagerDependencies::fetchIOSDetailsOverLockdown(udid, row.wantName, row.wantStorage),
            row.expected);
    }

    // With the disk usage cleared, storage cannot be read but the name still can. The result keeps
    // the name and drops only storage instead of failing as a whole.
    simulator.setDiskUsage(udid, std::nullopt);
    EXPECT_EQ(DeviceManagerDependencies::fetchIOSDetailsOverLockdown(udid, true, true),
        (IOSDetails { both.deviceName, std::nullopt }))
        << "unreadable figures are left out";
}

TEST(DeviceManagerDependencies, IOSDetailsOfAnUnreachableDeviceAreAbsent)
{
    SimulatedIOSDevice simulator;
    // Nothing is attached, so the outer optional is empty. That differs from the "nothing" row
    // above, which returns IOSDetails with both fields empty.
    EXPECT_EQ(DeviceManagerDependencies::fetchIOSDetailsOverLockdown(udid, true, true), std::nullopt);
}

} // namespace
