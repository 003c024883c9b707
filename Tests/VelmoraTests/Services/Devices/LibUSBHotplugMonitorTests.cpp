#include "Services/Devices/LibUSBHotplugMonitor.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// No device is plugged in or out here: these check that watching starts and stops cleanly, again and
// again, wherever libusb can report hot-plug changes at all.
TEST(LibUSBHotplugMonitor, StartsAndStopsRepeatedly)
{
    std::atomic<int> changes { 0 };
    LibUSBHotplugMonitor monitor;
    monitor.stop(); // not watching yet: nothing to do
    const bool available = monitor.start([&changes] { ++changes; });
    EXPECT_EQ(monitor.isWatching(), available);
    if (!available)
        GTEST_SKIP() << "libusb reports no hot-plug capability here";

    EXPECT_TRUE(monitor.start([] {})) << "a second start keeps watching";
    monitor.stop();
    EXPECT_FALSE(monitor.isWatching());
    monitor.stop();

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(monitor.start([&changes] { ++changes; }));
        EXPECT_TRUE(monitor.isWatching());
        monitor.stop();
        EXPECT_FALSE(monitor.isWatching());
    }
}

TEST(LibUSBHotplugMonitor, EndsItsThreadWhenDestroyedWhileWatching)
{
    auto monitor = std::make_unique<LibUSBHotplugMonitor>();
    monitor->start([] {});
    monitor.reset();
    SUCCEED();
}

} // namespace
