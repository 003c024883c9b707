/*
 * Tests for fetchLiveDeviceInfo against the simulated phone: each test sets up storages, a battery
 * level or an injected fault, then calls the service through details(). The results are checked as
 * LiveDeviceInfo values. TearDown adds two checks to every test: all transports were released and
 * the phone recorded no violations.
 */
#include "DeviceFileServiceTestSupport.h"

using namespace DeviceFileServiceTesting;

namespace {

// Battery level and volumes over MTP.
class DeviceFileServiceDetailsTest : public ServiceFixture {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // Runs the fetch through offMainThread rather than on the calling thread. The device defaults
    // to androidDevice(), so most tests only vary the phone.
    LiveDeviceInfo details(const DeviceInfo& device = androidDevice())
    {
        return offMainThread([&] { return service.fetchLiveDeviceInfo(device); });
    }

    DeviceFileService service { dependencies() };
};

TEST_F(DeviceFileServiceDetailsTest, StoragesInThePhonesOrderAndTheBattery)
{
    // This storage has no description and is expected back as "Internal Storage". Volumes keep the
    // order in which the phone lists them, with the handle as a decimal id.
    const std::uint32_t internal = phone.addStorage("", 64'000'000'000, 32'000'000'000, 3);
    const std::uint32_t card = phone.addStorage("SD card", 16'000'000'000, 1'000'000'000, 4);
    phone.setBatteryLevel(77);

    const LiveDeviceInfo result = details();
    EXPECT_EQ(result.battery, 77);
    EXPECT_EQ(result.volumes,
        (QList<StorageVolume> {
            { QString::number(internal), "Internal Storage", 64'000'000'000, 32'000'000'000, false },
            { QString::number(card), "SD card", 16'000'000'000, 1'000'000'000, true },
        }));
    // A successful fetch closes its session. Compare FailedStorageListKeepsTheBattery, where the
    // session is left open.
    EXPECT_FALSE(phone.isSessionOpen());
}

TEST_F(DeviceFileServiceDetailsTest, RemovableROMIsNoCard)
{
    phone.addStorage("Read-only card", 1000, 0, 2);
    const LiveDeviceInfo result = details();
    ASSERT_EQ(result.volumes.size(), 1);
    EXPECT_FALSE(result.volumes[0].isSDCard);
}

TEST_F(DeviceFileServiceDetailsTest, PhoneWithoutBatteryPropertyHasNoLevel)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    const LiveDeviceInfo result = details();
    EXPECT_FALSE(result.battery);
    EXPECT_EQ(result.volumes.size(), 1);
}

TEST_F(DeviceFileServiceDetailsTest, UnreadableStorageIsLeftOut)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    const std::uint32_t card = phone.addStorage("SD card", 2000, 100, 4);
    phone.setBatteryLevel(50);
    // Both storages face this fault, yet the test expects only the card to survive. So a failing
    // storage is dropped while the battery level and the other volumes are still reported.
    phone.injectFault(MTPOperationCode::getStorageInfo, Fault::errorResponse);
    const LiveDeviceInfo result = details();
    EXPECT_EQ(result.battery, 50);
    ASSERT_EQ(result.volumes.size(), 1);
    EXPECT_EQ(result.volumes[0].id, QString::number(card));
}

TEST_F(DeviceFileServiceDetailsTest, RefusedSessionGivesNothingAndOneNotice)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    phone.setBatteryLevel(50);
    phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse);
    MessageCapture capture;
    // A refused session gives a default-constructed result, with exactly one notice carrying the
    // transport error text.
    EXPECT_EQ(details(), LiveDeviceInfo());
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp"),
        QStringList {
            "Storage stats fetch notice: MTP Transport error: OpenSession failed with code 0x2002" });
}

TEST_F(DeviceFileServiceDetailsTest, FailedStorageListKeepsTheBattery)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    phone.setBatteryLevel(50);
    phone.injectFault(MTPOperationCode::getStorageIDs, Fault::errorResponse);
    MessageCapture capture;
    const LiveDeviceInfo result = details();
    EXPECT_EQ(result.battery, 50);
    EXPECT_TRUE(result.volumes.isEmpty());
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp").size(), 1);
    EXPECT_TRUE(phone.isSessionOpen()) << "the session is let go of, not closed";
}

TEST_F(DeviceFileServiceDetailsTest, FailedBatteryReadLeavesTheLevelAbsent)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    phone.setBatteryLevel(50);
    phone.injectFault(MTPOperationCode::getDevicePropValue, Fault::errorResponse);
    const LiveDeviceInfo result = details();
    EXPECT_FALSE(result.battery);
    EXPECT_EQ(result.volumes.size(), 1);
}

TEST_F(DeviceFileServiceDetailsTest, WithoutAnAndroidDeviceNothingIsAsked)
{
    phone.addStorage("Internal shared storage", 1000, 500);
    DeviceInfo noVendor = androidDevice();
    noVendor.vendorId = 0;
    // Both a default DeviceInfo and a vendorId of 0 give an empty result. transportsMade staying 0
    // shows that no connection was tried.
    EXPECT_EQ(details(DeviceInfo()), LiveDeviceInfo());
    EXPECT_EQ(details(noVendor), LiveDeviceInfo());
    EXPECT_EQ(transportsMade, 0);
}

} // namespace
