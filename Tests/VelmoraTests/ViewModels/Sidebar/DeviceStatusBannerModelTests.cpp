/*
 * Checks DeviceStatusBannerModel::make, which picks one banner kind from an optional device, a
 * data-access flag and a USB-conflict flag. For the mode banner it also fills in a symbol, a
 * colour, a text and an optional battery indicator. The first test is a table of cases that shows
 * which state wins when several apply. The second varies the protocol mode of an accessible
 * device, then adds a battery level.
 */
#include "ViewModels/Sidebar/DeviceStatusBannerModel.h"

#include <gtest/gtest.h>

namespace {

using Kind = DeviceStatusBannerModel::Kind;

// Same minimal record as the row tests, plus a lock flag; the protocol mode follows the platform.
DeviceInfo device(DevicePlatform platform, bool locked = false)
{
    DeviceInfo info;
    info.udid = QStringLiteral("D1");
    info.platform = platform;
    info.protocolMode = platform == DevicePlatform::iOS ? ProtocolMode::afc : ProtocolMode::mtp;
    info.isLocked = locked;
    return info;
}

struct ChoiceCase {
    const char* name;
    std::optional<DeviceInfo> device;
    bool isDataAccessible;
    bool hasUSBConflict;
    Kind expected;
};

TEST(DeviceStatusBannerModel, FirstMatchingStateWins)
{
    // No device gives no banner. A lock wins over everything except a USB conflict on Android, and
    // iOS ignores the conflict. An unlocked Android device without data access is charging-only.
    // Everything else shows the mode banner, including an unlocked iOS device reported as
    // inaccessible.
    const ChoiceCase cases[] = {
        { "no device", std::nullopt, true, true, Kind::none },
        { "iOS ignores the port conflict", device(DevicePlatform::iOS), true, true, Kind::mode },
        { "locked iOS during a conflict", device(DevicePlatform::iOS, true), false, true, Kind::locked },
        { "locked Android during a conflict", device(DevicePlatform::android, true), false, true,
            Kind::usbPortLocked },
        { "locked iOS", device(DevicePlatform::iOS, true), false, false, Kind::locked },
        { "locked Android", device(DevicePlatform::android, true), false, false, Kind::locked },
        { "Android without data", device(DevicePlatform::android), false, false, Kind::chargingOnly },
        { "Android with data", device(DevicePlatform::android), true, false, Kind::mode },
        { "iOS said inaccessible", device(DevicePlatform::iOS), false, false, Kind::mode },
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(
            DeviceStatusBannerModel::make(c.device, c.isDataAccessible, c.hasUSBConflict).kind, c.expected)
            << c.name;
}

struct ModeCase {
    ProtocolMode mode;
    const char* symbol;
    SemanticColor color;
    const char* text;
};

TEST(DeviceStatusBannerModel, ModeBannerNamesTheModeAndBattery)
{
    const ModeCase cases[] = {
        { ProtocolMode::afc, "apple.logo", SemanticColor::accent, "iOS File Transfer Active" },
        { ProtocolMode::mtp, "cable.connector", SemanticColor::blue, "Standard MTP Mode Active" },
        { ProtocolMode::adbTurbo, "bolt.fill", SemanticColor::green, "Turbo Mode Active (ADB 100+ MB/s)" },
    };
    for (const ModeCase& c : cases) {
        DeviceInfo phone = device(DevicePlatform::android);
        phone.protocolMode = c.mode;
        // The device is accessible and has no conflict, so the mode banner is chosen and only the
        // protocol mode varies the symbol, colour and text.
        const DeviceStatusBannerModel model = DeviceStatusBannerModel::make(phone, true, false);
        EXPECT_EQ(model.modeSymbol, c.symbol);
        EXPECT_EQ(model.modeColor, c.color);
        EXPECT_EQ(model.modeText, c.text);
        EXPECT_FALSE(model.battery) << "no level known";
    }

    DeviceInfo turbo = device(DevicePlatform::android);
    turbo.protocolMode = ProtocolMode::adbTurbo;
    // Level 15 gives the same red low indicator as in the row's battery table.
    turbo.batteryLevel = 15;
    const DeviceStatusBannerModel model = DeviceStatusBannerModel::make(turbo, true, false);
    ASSERT_TRUE(model.battery);
    EXPECT_EQ(model.battery->symbol, "battery.25");
    EXPECT_EQ(model.battery->color, SemanticColor::red);
    EXPECT_EQ(model.battery->text, "15%");
}

} // namespace
