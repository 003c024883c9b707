/*
 * Drives USBLockReleaser against a DeviceManager built by the DeviceManagerTest fixture. A release
 * runs a kill callback, then a check callback whose answer becomes the manager's conflict flag,
 * and then starts a rescan. The test records the order of the callbacks and counts flag signals
 * and Android detail fetches over two releases.
 */
#include "VelmoraTests/Services/Devices/DeviceManagerTestSupport.h"

#include "ViewModels/Sidebar/USBLockReleaser.h"

#include <QSignalSpy>

using namespace DeviceManagerTesting;

namespace {

using USBLockReleaserTest = DeviceManagerTest;

TEST_F(USBLockReleaserTest, StopsTheAgentsThenTakesTheFreshAnswerAndRescans)
{
    usb->setRecords({ phone(QStringLiteral("P1")) });
    setAndroidDetails(QStringLiteral("P1"), { 50, { internalVolume } });
    // The rescan's own check agrees with the release's.
    conflict = true;
    DeviceManager manager(dependencies());
    manager.setHasUSBConflict(true);
    QStringList steps;
    bool stillRunning = true;
    // Both lambdas capture steps and stillRunning by reference, so the second release sees
    // stillRunning flipped without rebuilding the releaser.
    const USBLockReleaser releaser([&] { steps.append("kill"); },
        [&] {
            steps.append("check");
            return stillRunning;
        });
    QSignalSpy flagChanges(&manager, &DeviceManager::hasUSBConflictChanged);

    // The other application survives: the flag stays, ready for another press.
    releaser.release(manager);
    EXPECT_EQ(steps, QStringList({ "kill", "check" }));
    EXPECT_TRUE(manager.hasUSBConflict());
    // Setting the flag to the value it already holds emits no hasUSBConflictChanged.
    EXPECT_EQ(flagChanges.size(), 0) << "the same answer changes nothing";
    EXPECT_TRUE(manager.isBusy()) << "a rescan was started";
    ASSERT_TRUE(waitUntilIdle(manager));
    ASSERT_EQ(manager.devices().size(), 1);
    EXPECT_TRUE(manager.hasUSBConflict());

    // The check's answer and the fixture's conflict flip together, so the rescan's own check
    // agrees with the release and leaves the flag false.
    stillRunning = false;
    conflict = false;
    releaser.release(manager);
    EXPECT_FALSE(manager.hasUSBConflict());
    ASSERT_TRUE(waitUntilIdle(manager));
    EXPECT_EQ(manager.devices().value(0).volumes, QList<StorageVolume>({ internalVolume }));
    // One fetch per release, although the device and its details are unchanged between the two.
    EXPECT_EQ(androidFetchesSoFar().size(), 2) << "each release forces fresh details";
}

} // namespace
