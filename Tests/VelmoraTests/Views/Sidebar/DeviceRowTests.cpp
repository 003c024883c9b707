/*
 * Builds sidebar device rows from hand-made DeviceInfo values and checks what each one shows: the
 * name and subtitle labels, the battery view, the storage line with its bar and info button, the
 * status banner kind and the clicked signal. Each test gets a fresh DeviceManager built from empty
 * dependencies, and every row takes it by reference along with the device. Labels are found by
 * object name and read through PlainLabel::fullText, so a missing label compares as a marker
 * string instead of failing the lookup.
 */
#include "Services/Devices/DeviceManager.h"
#include "Views/Sidebar/BatteryView.h"
#include "Views/Sidebar/DeviceRow.h"
#include "Views/Sidebar/DeviceStatusBanner.h"
#include "Views/Sidebar/StorageInfoButton.h"
#include "Views/Components/UsageBar.h"

#include "Views/Components/PlainLabel.h"
#include <QFrame>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A bare iOS device with no name, storage or battery, so the first test expects placeholder texts
// and none of the optional parts.
DeviceInfo iPhone()
{
    DeviceInfo info;
    info.udid = QStringLiteral("00008030-001A2B3C4D5E6F70");
    info.platform = DevicePlatform::iOS;
    info.handle = 1;
    return info;
}

QString textOf(const QWidget& widget, const char* objectName)
{
    const auto* label = widget.findChild<PlainLabel*>(QString::fromLatin1(objectName));
    return label ? label->fullText() : QStringLiteral("<none>");
}

class DeviceRowTest : public testing::Test {
protected:
    // Built once per test from default dependencies; each DeviceRow below reads it.
    DeviceManager manager { DeviceManagerDependencies {} };
};

TEST_F(DeviceRowTest, ADeviceWithoutDetailsYet)
{
    const DeviceRow row(manager, iPhone());
    EXPECT_EQ(textOf(row, "deviceName"), "iOS Device");
    // The subtitle joins platform and connection with a bullet (U+2022); USB is expected while
    // connectionType keeps its default.
    EXPECT_EQ(textOf(row, "deviceSubtitle"), QString::fromUtf8("iOS \u2022 USB"));
    EXPECT_FALSE(row.findChild<BatteryView*>());
    EXPECT_FALSE(row.findChild<QWidget*>(QStringLiteral("deviceStorage")));
    EXPECT_FALSE(row.findChild<StorageInfoButton*>());
    EXPECT_TRUE(row.banner()->model().kind == DeviceStatusBannerModel::Kind::mode);
}

TEST_F(DeviceRowTest, NamesFromTheDeviceAreShownAsPlainText)
{
    DeviceInfo phone;
    phone.udid = QStringLiteral("P1");
    phone.platform = DevicePlatform::android;
    phone.protocolMode = ProtocolMode::mtp;
    // Markup in strings from the device must appear verbatim: the name label is PlainText and its
    // tooltip keeps the raw string.
    phone.deviceName = QStringLiteral("<b>Pixel</b> <img src=x>");
    phone.manufacturer = QStringLiteral("<i>Google</i>");
    phone.connectionType = ConnectionType::network;
    phone.batteryLevel = 21;
    const DeviceRow row(manager, phone);
    const auto* name = row.findChild<QLabel*>(QStringLiteral("deviceName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->toolTip(), "<b>Pixel</b> <img src=x>");
    // left(14) takes the 13 characters of "<i>Google</i>" plus the one space after it.
    EXPECT_EQ(textOf(row, "deviceSubtitle").left(14), "<i>Google</i> ");
    EXPECT_TRUE(textOf(row, "deviceSubtitle").endsWith("Wi-Fi"));
    const auto* battery = row.findChild<BatteryView*>();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->indicator().symbol, "battery.100");
    EXPECT_EQ(battery->indicator().color, SemanticColor::green);
    EXPECT_EQ(row.banner()->model().kind, DeviceStatusBannerModel::Kind::chargingOnly)
        << "an unlocked phone without volumes";
}

TEST_F(DeviceRowTest, IOSStorageLineWithItsBarAndExplanation)
{
    DeviceInfo device = iPhone();
    device.deviceName = QStringLiteral("Test iPhone");
    device.freeStorageBytes = 40'000'000'000;
    device.totalStorageBytes = 128'000'000'000;
    DeviceRow row(manager, device);
    // Sized to 260 px wide, then shown and exposed before the storage line and its popover are
    // inspected.
    row.resize(260, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(textOf(row, "storageSummary"), "40 GB free of 128 GB");
    const auto* bar = row.findChild<UsageBar*>(QStringLiteral("deviceUsageBar"));
    ASSERT_TRUE(bar);
    // The ratio is used space over total: (128 - 40) / 128 = 88/128 = 0.6875, drawn with the
    // accent fill.
    EXPECT_DOUBLE_EQ(bar->ratio(), 88.0 / 128.0);
    EXPECT_EQ(bar->fillColor(), SemanticColor::accent);

    auto* info = row.findChild<StorageInfoButton*>();
    ASSERT_TRUE(info);
    // The info button toggles its popover: the first click shows it and the second hides it.
    info->click();
    ASSERT_TRUE(info->isPopoverShown());
    EXPECT_TRUE(
        info->popover()->findChild<QLabel*>()->text().startsWith("This shows actual free disk space"));
    info->click();
    EXPECT_FALSE(info->isPopoverShown());
}

TEST_F(DeviceRowTest, AndroidStorageLineWithoutButtonAndWithoutDeviceWideFigures)
{
    DeviceInfo phone;
    phone.udid = QStringLiteral("P1");
    phone.platform = DevicePlatform::android;
    phone.protocolMode = ProtocolMode::adbTurbo;
    // One volume with 64 GB total and 16 GB free; the summary comes from it, while the device-wide
    // free and total fields stay unset.
    phone.volumes = { { "1", "Internal", 64'000'000'000, 16'000'000'000, false } };
    const DeviceRow row(manager, phone);
    EXPECT_EQ(textOf(row, "storageSummary"), "16 GB free of 64 GB");
    // Android rows get only the text summary: no explanation button and no usage bar.
    EXPECT_FALSE(row.findChild<StorageInfoButton*>());
    EXPECT_FALSE(row.findChild<UsageBar*>());
}

TEST_F(DeviceRowTest, AClickAsksForTheDeviceAndTheSelectionIsDrawn)
{
    DeviceRow row(manager, iPhone());
    row.resize(240, 80);
    QSignalSpy clicks(&row, &DeviceRow::clicked);
    // A left click at (20, 10) inside the 240x80 row emits clicked once; selection is set
    // separately through setSelected.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.size(), 1);
    row.setSelected(true);
    EXPECT_TRUE(row.isSelected());
}

} // namespace
