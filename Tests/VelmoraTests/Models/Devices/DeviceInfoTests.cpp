/*
 * Checks the device model through its public functions: the identity string built from identifier
 * and handle, whether data counts as reachable, the storage summary chosen per platform,
 * field-wise equality and hashing, and per-volume usage figures and texts. Three small builders
 * make one iOS device, one Android device and one volume, and each test edits copies of them so
 * only the field under test differs. The enumeration test pins exact raw strings and numbers, so
 * renaming a raw value breaks it.
 */
#include "Models/Devices/DeviceInfo.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds an iOS device over AFC with handle 7 and no storage figures or volumes; tests copy it and
// change one field at a time.
DeviceInfo iPhone()
{
    return DeviceInfo { .udid = QStringLiteral("00008110-000A1234B0C1D2E3"), .platform = DevicePlatform::iOS,
        .handle = 7, .productId = 0x12a8, .connectionType = ConnectionType::usb, .protocolMode = ProtocolMode::afc };
}

// Builds an Android device over MTP with handle 0; its volume list decides both whether data
// counts as accessible and which figures the summary uses.
DeviceInfo androidPhone(QList<StorageVolume> volumes = {})
{
    return DeviceInfo { .udid = QStringLiteral("R58M12345"), .platform = DevicePlatform::android, .handle = 0,
        .productId = 0x6860, .vendorId = 0x04e8, .connectionType = ConnectionType::usb,
        .protocolMode = ProtocolMode::mtp, .volumes = std::move(volumes) };
}

// Builds a non-SD volume with a fixed id and name, so two volumes made here differ only in their
// byte counts.
StorageVolume volume(quint64 total, quint64 free)
{
    return StorageVolume { .id = QStringLiteral("65537"), .name = QStringLiteral("Internal shared storage"),
        .totalBytes = total, .freeBytes = free, .isSDCard = false };
}

TEST(DeviceInfoTest, IdentityJoinsIdentifierAndHandle)
{
    // The identity is the identifier, a dash and the handle, so a handle of 0 still shows as a
    // trailing 0.
    EXPECT_EQ(iPhone().id(), QStringLiteral("00008110-000A1234B0C1D2E3-7"));
    EXPECT_EQ(androidPhone().id(), QStringLiteral("R58M12345-0"));
}

TEST(DeviceInfoTest, DataAccessibility)
{
    DeviceInfo phone = iPhone();
    EXPECT_TRUE(phone.isDataAccessible());
    phone.isLocked = true;
    EXPECT_FALSE(phone.isDataAccessible());

    // An unlocked Android device with no volumes is still not accessible; one volume makes it
    // accessible, and a lock hides data on both platforms.
    EXPECT_FALSE(androidPhone().isDataAccessible());
    DeviceInfo android = androidPhone({ volume(1000, 10) });
    EXPECT_TRUE(android.isDataAccessible());
    android.isLocked = true;
    EXPECT_FALSE(android.isDataAccessible());
}

struct SummaryCase {
    const char* name;
    DeviceInfo device;
    std::optional<QString> summary;
};

TEST(DeviceInfoTest, StorageSummary)
{
    // The iOS summary uses decimal units: 12,300,000,000 bytes shows as 12.3 GB and
    // 128,000,000,000 as 128 GB.
    DeviceInfo iosWithFigures = iPhone();
    iosWithFigures.freeStorageBytes = 12'300'000'000;
    iosWithFigures.totalStorageBytes = 128'000'000'000;
    // An iOS device never reads volumes for its summary.
    iosWithFigures.volumes = { volume(1000, 500) };

    // A free figure above the total is clamped to the total, so 5 MB free of 2 MB reads as 2 MB
    // free of 2 MB.
    DeviceInfo iosFreeAboveTotal = iPhone();
    iosFreeAboveTotal.freeStorageBytes = 5'000'000;
    iosFreeAboveTotal.totalStorageBytes = 2'000'000;

    // A total of zero gives no summary even though both figures are present.
    DeviceInfo iosZeroTotal = iPhone();
    iosZeroTotal.freeStorageBytes = 0;
    iosZeroTotal.totalStorageBytes = 0;

    // Only the total is set; with the free figure unset there is no summary.
    DeviceInfo iosMissingFree = iPhone();
    iosMissingFree.totalStorageBytes = 2'000'000;

    // With volumes present, Android reads only the first one, so its 3 GB free of 64 GB wins over
    // both the device figures and the second volume.
    DeviceInfo androidFirstVolume = androidPhone({ volume(64'000'000'000, 3'000'000'000), volume(10, 5) });
    androidFirstVolume.freeStorageBytes = 1;
    androidFirstVolume.totalStorageBytes = 2;

    // An empty first volume yields no summary; the device's own figures are not used in its place.
    DeviceInfo androidEmptyFirstVolume = androidPhone({ volume(0, 0) });
    androidEmptyFirstVolume.freeStorageBytes = 1'000;
    androidEmptyFirstVolume.totalStorageBytes = 2'000;

    // With no volumes at all, Android falls back to the device-level figures.
    DeviceInfo androidWithoutVolumes = androidPhone();
    androidWithoutVolumes.freeStorageBytes = 1'000'000;
    androidWithoutVolumes.totalStorageBytes = 8'000'000;

    const SummaryCase cases[] = {
        { "iOS figures", iosWithFigures, QStringLiteral("12.3 GB free of 128 GB") },
        { "free above total shows the total", iosFreeAboveTotal, QStringLiteral("2 MB free of 2 MB") },
        { "total below one", iosZeroTotal, std::nullopt },
        { "free figure missing", iosMissingFree, std::nullopt },
        { "no figures", iPhone(), std::nullopt },
        { "Android first volume", androidFirstVolume, QStringLiteral("3 GB free of 64 GB") },
        { "Android first volume empty", androidEmptyFirstVolume, std::nullopt },
        { "Android without volumes", androidWithoutVolumes, QStringLiteral("1 MB free of 8 MB") },
    };
    // Each case streams its name into the failure message so a mismatch names its row.
    for (const SummaryCase& testCase : cases)
        EXPECT_EQ(testCase.device.formattedStorageSummary(), testCase.summary) << testCase.name;
}

TEST(DeviceInfoTest, EqualityAndHashCoverEveryField)
{
    // Two devices built from equal values compare equal and hash alike.
    const DeviceInfo base = androidPhone({ volume(1000, 10) });
    EXPECT_EQ(base, androidPhone({ volume(1000, 10) }));
    EXPECT_EQ(qHash(base), qHash(androidPhone({ volume(1000, 10) })));

    DeviceInfo battery = base;
    battery.batteryLevel = 80;
    // The battery level is outside the identity but inside equality, so id() matches while the
    // devices differ.
    EXPECT_EQ(battery.id(), base.id());
    EXPECT_NE(battery, base);

    DeviceInfo volumes = base;
    // A change inside a nested volume also breaks equality.
    volumes.volumes[0].freeBytes = 11;
    EXPECT_NE(volumes, base);

    DeviceInfo mode = base;
    mode.protocolMode = ProtocolMode::adbTurbo;
    EXPECT_NE(mode, base);

    // The set gets base twice; the other three each differ from it in one field, so four distinct
    // entries remain.
    const QSet<DeviceInfo> set { base, battery, volumes, mode, base };
    EXPECT_EQ(set.size(), 4);
}

TEST(StorageVolumeTest, UsageFigures)
{
    struct Case {
        quint64 total;
        quint64 free;
        quint64 used;
        double ratio;
    };
    // Used bytes is total minus free, clamped at zero, and the ratio is used over total, 0.0 when
    // the total is zero: 750 of 1000 gives 0.75.
    const Case cases[] = {
        { 1000, 250, 750, 0.75 },
        { 0, 0, 0, 0.0 },
        { 100, 150, 0, 0.0 }, // free above total
        { 100, 0, 100, 1.0 },
    };
    for (const Case& testCase : cases) {
        const StorageVolume subject = volume(testCase.total, testCase.free);
        EXPECT_EQ(subject.usedBytes(), testCase.used) << testCase.total << "/" << testCase.free;
        EXPECT_DOUBLE_EQ(subject.usageRatio(), testCase.ratio) << testCase.total << "/" << testCase.free;
    }
}

TEST(StorageVolumeTest, Texts)
{
    // Decimal units again: 3,000,000,000 bytes reads as 3 GB.
    EXPECT_EQ(volume(64'000'000'000, 3'000'000'000).formattedFreeSpace(), QStringLiteral("3 GB free"));
    // Unlike the device summary, the capacity text shows a free figure above the total unchanged.
    EXPECT_EQ(volume(2'000'000, 5'000'000).formattedCapacity(), QStringLiteral("5 MB free of 2 MB"));
}

TEST(DeviceEnumerationsTest, RawValuesAreExact)
{
    // Raw strings are exact and case-sensitive, so a lower-case platform name does not parse.
    EXPECT_EQ(rawValue(DevicePlatform::iOS), QStringLiteral("iOS"));
    EXPECT_EQ(rawValue(DevicePlatform::android), QStringLiteral("Android"));
    EXPECT_EQ(systemImage(DevicePlatform::iOS), QStringLiteral("iphone.gen3"));
    EXPECT_EQ(systemImage(DevicePlatform::android), QStringLiteral("smartphone"));
    EXPECT_EQ(devicePlatformFromRaw(QStringLiteral("Android")), DevicePlatform::android);
    EXPECT_EQ(devicePlatformFromRaw(QStringLiteral("android")), std::nullopt);

    EXPECT_EQ(protocolModeFromRaw(QStringLiteral("iOS File Transfer")), ProtocolMode::afc);
    EXPECT_EQ(protocolModeFromRaw(QStringLiteral("Standard MTP")), ProtocolMode::mtp);
    EXPECT_EQ(protocolModeFromRaw(QStringLiteral("Turbo Mode (ADB)")), ProtocolMode::adbTurbo);
    EXPECT_EQ(protocolModeFromRaw(QStringLiteral("standard mtp")), std::nullopt);

    // Connection types come from numbers, 1 for USB and 2 for network; 0 and 3 are rejected.
    EXPECT_EQ(connectionTypeFromRaw(1), ConnectionType::usb);
    EXPECT_EQ(connectionTypeFromRaw(2), ConnectionType::network);
    EXPECT_EQ(connectionTypeFromRaw(0), std::nullopt);
    EXPECT_EQ(connectionTypeFromRaw(3), std::nullopt);
}

} // namespace
