/*
 * Checks the pure conversion from a DeviceInfo record to the sidebar row model: the battery
 * indicator chosen by level, the fallback name and subtitle, the data-access flag that drives the
 * banner, and the storage summary and usage bar. Each test builds a minimal record with device(),
 * sets only the fields under test, and compares what DeviceRowModel::make or
 * BatteryIndicator::forLevel returns with expected values. No device, manager or event loop is
 * involved.
 */
#include "Fixtures/DeviceInfoPrinting.h"
#include "ViewModels/Sidebar/DeviceRowModel.h"

#include <gtest/gtest.h>

namespace {

// Minimal record with a fixed udid and the protocol mode that matches the platform (AFC for iOS,
// MTP otherwise). Every optional detail is left empty, so tests see the fallbacks.
DeviceInfo device(DevicePlatform platform)
{
    DeviceInfo info;
    info.udid = QStringLiteral("D1");
    info.platform = platform;
    info.protocolMode = platform == DevicePlatform::iOS ? ProtocolMode::afc : ProtocolMode::mtp;
    return info;
}

// One row of the battery table. An empty level must give no indicator at all.
struct BatteryCase {
    std::optional<int> level;
    std::optional<BatteryIndicator> expected;
};

TEST(BatteryIndicator, LowUpToTwentyPercent)
{
    const BatteryIndicator low { "battery.25", SemanticColor::red, "" };
    const BatteryIndicator full { "battery.100", SemanticColor::green, "" };
    const auto with = [](BatteryIndicator indicator, const char* text) {
        indicator.text = QString::fromLatin1(text);
        return indicator;
    };
    // The threshold cases: 20 is the last red level and 21 the first green one. So 0, 15 and 20
    // expect the low symbol, 21 and 100 the full one, each with the level as its text.
    const BatteryCase cases[] = {
        { std::nullopt, std::nullopt },
        { 0, with(low, "0%") },
        { 15, with(low, "15%") },
        { 20, with(low, "20%") },
        { 21, with(full, "21%") },
        { 100, with(full, "100%") },
    };
    // The streamed value names the failing level, with -1 standing for the empty case.
    for (const BatteryCase& c : cases)
        EXPECT_EQ(BatteryIndicator::forLevel(c.level), c.expected) << c.level.value_or(-1);
}

TEST(DeviceRowModel, NamesAndSubtitlesFallBackUntilDetailsArrive)
{
    // With no name, manufacturer or connection type, the row shows a generic name for the
    // platform, a subtitle of platform and USB joined by a bullet, and no battery.
    const DeviceRowModel iPhone = DeviceRowModel::make(device(DevicePlatform::iOS));
    EXPECT_EQ(iPhone.platformSymbol, "iphone.gen3");
    EXPECT_EQ(iPhone.name, "iOS Device");
    EXPECT_EQ(iPhone.subtitle, QString::fromUtf8("iOS \u2022 USB"));
    EXPECT_FALSE(iPhone.battery);

    const DeviceRowModel phone = DeviceRowModel::make(device(DevicePlatform::android));
    EXPECT_EQ(phone.platformSymbol, "smartphone");
    EXPECT_EQ(phone.name, "Android Device");
    EXPECT_EQ(phone.subtitle, QString::fromUtf8("Android \u2022 USB"));

    DeviceInfo named = device(DevicePlatform::android);
    // A name containing markup checks that the row passes it through as given, neither stripped
    // nor escaped.
    named.deviceName = QStringLiteral("<b>Pixel</b> 7");
    named.manufacturer = QStringLiteral("Google");
    // A manufacturer replaces the platform in the subtitle, and a network connection is shown as
    // Wi-Fi.
    named.connectionType = ConnectionType::network;
    named.batteryLevel = 64;
    const DeviceRowModel row = DeviceRowModel::make(named);
    EXPECT_EQ(row.name, "<b>Pixel</b> 7") << "names are kept as they come";
    EXPECT_EQ(row.subtitle, QString::fromUtf8("Google \u2022 Wi-Fi"));
    // The row's battery must equal the shared indicator for the same level, so the row and the
    // banner agree.
    EXPECT_EQ(row.battery, BatteryIndicator::forLevel(64));
}

TEST(DeviceRowModel, AnEmptyNameCountsAsNoName)
{
    // An empty name and a whitespace-only name must both fall back to the generic platform name.
    for (const char* empty : { "", "  " }) {
        DeviceInfo iPhone = device(DevicePlatform::iOS);
        iPhone.deviceName = QString::fromLatin1(empty);
        EXPECT_EQ(DeviceRowModel::make(iPhone).name, "iOS Device");
        DeviceInfo phone = device(DevicePlatform::android);
        phone.deviceName = QString::fromLatin1(empty);
        EXPECT_EQ(DeviceRowModel::make(phone).name, "Android Device");
    }
}

TEST(DeviceRowModel, DataAccessForTheBanner)
{
    // An iOS device counts as accessible unless it is locked. An Android device counts only once
    // it reports a volume, so a phone with no volumes counts as inaccessible.
    DeviceInfo lockedIPhone = device(DevicePlatform::iOS);
    lockedIPhone.isLocked = true;
    DeviceInfo phoneWithVolume = device(DevicePlatform::android);
    phoneWithVolume.volumes = { { "1", "Internal", 100, 50, false } };
    EXPECT_TRUE(DeviceRowModel::make(device(DevicePlatform::iOS)).isDataAccessible);
    EXPECT_FALSE(DeviceRowModel::make(lockedIPhone).isDataAccessible);
    EXPECT_FALSE(DeviceRowModel::make(device(DevicePlatform::android)).isDataAccessible);
    EXPECT_TRUE(DeviceRowModel::make(phoneWithVolume).isDataAccessible);
}

TEST(DeviceRowModel, StorageBlock)
{
    // No figures: no block at all.
    const DeviceRowModel bare = DeviceRowModel::make(device(DevicePlatform::iOS));
    // With no free or total bytes there is no summary text, no info button and no usage bar.
    EXPECT_FALSE(bare.storageSummary);
    EXPECT_FALSE(bare.showsStorageInfoButton);
    EXPECT_FALSE(bare.usage);

    DeviceInfo iPhone = device(DevicePlatform::iOS);
    iPhone.freeStorageBytes = 40'000'000'000;
    iPhone.totalStorageBytes = 128'000'000'000;
    const DeviceRowModel withFigures = DeviceRowModel::make(iPhone);
    EXPECT_EQ(withFigures.storageSummary, "40 GB free of 128 GB");
    EXPECT_TRUE(withFigures.showsStorageInfoButton);
    // Used bytes are total minus free: 128 GB total with 40 GB free gives 88 GB used of 128 GB.
    EXPECT_EQ(withFigures.usage, (DeviceRowModel::Usage { 88'000'000'000, 128'000'000'000 }));

    // More free than total: nothing used.
    iPhone.freeStorageBytes = 200;
    iPhone.totalStorageBytes = 100;
    // Used bytes are clamped at zero: 100 minus 200 would be negative, so the bar shows 0 of 100.
    EXPECT_EQ(DeviceRowModel::make(iPhone).usage, (DeviceRowModel::Usage { 0, 100 }));

    // An Android phone describes its first volume, without the info button, and has a bar only with
    // the device-wide figures.
    DeviceInfo phone = device(DevicePlatform::android);
    phone.volumes = { { "1", "Internal", 64'000'000'000, 16'000'000'000, false } };
    const DeviceRowModel volumeOnly = DeviceRowModel::make(phone);
    // The summary reads the volume's third field as total and its fourth as free: 64 GB and 16 GB
    // give "16 GB free of 64 GB".
    EXPECT_EQ(volumeOnly.storageSummary, "16 GB free of 64 GB");
    EXPECT_FALSE(volumeOnly.showsStorageInfoButton);
    EXPECT_FALSE(volumeOnly.usage);
    phone.freeStorageBytes = 10;
    phone.totalStorageBytes = 40;
    // Once device-wide figures of 10 free of 40 are set, the bar shows 30 used of 40, taken from
    // those figures rather than from the volume.
    EXPECT_EQ(DeviceRowModel::make(phone).usage, (DeviceRowModel::Usage { 30, 40 }));
}

} // namespace
