/*
 * Checks how DeviceStatusBanner picks its state from the manager's USB conflict flag, the optional
 * device and an accessibility flag, and which title, message, symbol, battery view and release
 * button each state shows. A table of cases drives most checks, with the conflict flag set on the
 * shared manager before each banner is built. A live banner follows later changes to that flag,
 * and with no device it hides itself.
 */
#include "Services/Devices/DeviceManager.h"
#include "Views/Sidebar/BatteryView.h"
#include "Views/Sidebar/DeviceStatusBanner.h"
#include "Views/Components/SymbolView.h"

#include "Views/Components/PlainLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Kind = DeviceStatusBannerModel::Kind;

// A device with a fixed udid; only the platform, protocol mode and lock state vary between cases.
DeviceInfo device(DevicePlatform platform, ProtocolMode mode, bool locked = false)
{
    DeviceInfo info;
    info.udid = QStringLiteral("D1");
    info.platform = platform;
    info.protocolMode = mode;
    info.isLocked = locked;
    return info;
}

QString textOf(const QWidget& widget, const char* objectName)
{
    const auto* label = widget.findChild<PlainLabel*>(QString::fromLatin1(objectName));
    return label ? label->fullText() : QStringLiteral("<none>");
}

class DeviceStatusBannerTest : public testing::Test {
protected:
    // Never refreshed here: a manager without a scanner is enough for its conflict flag.
    DeviceManager manager { DeviceManagerDependencies {} };
};

TEST_F(DeviceStatusBannerTest, EachStateShowsItsTexts)
{
    struct Case {
        std::optional<DeviceInfo> device;
        bool accessible;
        bool conflict;
        Kind kind;
        const char* title;
        const char* message;
        const char* symbol;
    };
    // The table fixes the precedence: an MTP Android with a conflict reports the port lock even
    // when locked, a locked iOS device reports the lock even with a conflict set, and an
    // accessible AFC device reports its mode despite the conflict.
    const Case cases[] = {
        { device(DevicePlatform::android, ProtocolMode::mtp, true), false, true, Kind::usbPortLocked,
            "USB Port Locked by Another App",
            "Android File Transfer is running in the background. Click below to release the USB port.",
            "exclamationmark.triangle.fill" },
        { device(DevicePlatform::iOS, ProtocolMode::afc, true), false, true, Kind::locked,
            "Device is locked. Please unlock screen.", "<none>", "lock.fill" },
        { device(DevicePlatform::android, ProtocolMode::mtp), false, false, Kind::chargingOnly,
            "Charging Only / No Data Access",
            "Select 'File Transfer' (MTP) in your phone's USB notification to access files.",
            "bolt.badge.clock.fill" },
        { device(DevicePlatform::iOS, ProtocolMode::afc), true, true, Kind::mode, "iOS File Transfer Active",
            "<none>", "apple.logo" },
    };
    for (const Case& c : cases) {
        // The shared flag is changed before each banner is built, so every case starts from its
        // own value.
        manager.setHasUSBConflict(c.conflict);
        const DeviceStatusBanner banner(manager, c.device, c.accessible);
        EXPECT_EQ(banner.model().kind, c.kind) << c.title;
        EXPECT_FALSE(banner.isHidden());
        EXPECT_EQ(textOf(banner, "bannerTitle"), c.title);
        EXPECT_EQ(textOf(banner, "bannerMessage"), c.message);
        const auto* symbol = banner.findChild<SymbolView*>(QStringLiteral("bannerSymbol"));
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->symbolName(), c.symbol);
        // Only the port-lock state carries a button.
        EXPECT_EQ(banner.findChild<QPushButton*>() != nullptr, c.kind == Kind::usbPortLocked);
    }
    manager.setHasUSBConflict(false);
    // The flag is cleared first so nothing is left over from the last case; with no device the
    // banner is hidden.
    EXPECT_TRUE(DeviceStatusBanner(manager, std::nullopt, true).isHidden());
}

TEST_F(DeviceStatusBannerTest, TurboModeWithALowBattery)
{
    DeviceInfo phone = device(DevicePlatform::android, ProtocolMode::adbTurbo);
    // 15% maps to the battery.25 symbol in red with a "15%" label.
    phone.batteryLevel = 15;
    const DeviceStatusBanner banner(manager, phone, true);
    // The turbo title comes with a green symbol.
    EXPECT_EQ(textOf(banner, "bannerTitle"), "Turbo Mode Active (ADB 100+ MB/s)");
    const auto* symbol = banner.findChild<SymbolView*>(QStringLiteral("bannerSymbol"));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->color(), SemanticColor::green);
    const auto* battery = banner.findChild<BatteryView*>();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->indicator(), (BatteryIndicator { "battery.25", SemanticColor::red, "15%" }));
    EXPECT_EQ(textOf(*battery, "batteryLevel"), "15%");

    // Without a battery level the banner has no battery view.
    phone.batteryLevel.reset();
    EXPECT_FALSE(DeviceStatusBanner(manager, phone, true).findChild<BatteryView*>());
}

TEST_F(DeviceStatusBannerTest, FollowsTheConflictFlagAndAsksForTheRelease)
{
    manager.setHasUSBConflict(true);
    DeviceStatusBanner banner(manager, device(DevicePlatform::android, ProtocolMode::mtp), false);
    // Records each releaseRequested emission.
    QSignalSpy releases(&banner, &DeviceStatusBanner::releaseRequested);
    auto* release = banner.findChild<QPushButton*>(QStringLiteral("releaseUSBLockButton"));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->text(), "Release USB Lock");
    release->click();
    EXPECT_EQ(releases.size(), 1);

    // Clearing the flag changes the live banner: this inaccessible MTP device falls to
    // chargingOnly, and the release button is removed.
    manager.setHasUSBConflict(false);
    EXPECT_EQ(banner.model().kind, Kind::chargingOnly) << "the next state at once";
    EXPECT_FALSE(banner.findChild<QPushButton*>());
}

} // namespace
