/*
 * Exercises the rules SidebarSelection applies to the selected app and Android folder path when
 * the selected device changes. The fixture starts every test with an Android phone, an app and a
 * camera folder chosen, and then swaps the device. Another Android phone clears the app and resets
 * the path to the storage root. An iOS device or no device clears the app but keeps the path text.
 * A newer record of the same device keeps both. Signal spies count the notifications each swap
 * emits.
 */
#include "Fixtures/DeviceInfoPrinting.h"
#include "ViewModels/SidebarSelection.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Only udid, platform and handle are set, so records differ only in these fields and in whatever a
// test changes afterwards.
DeviceInfo device(const QString& udid, DevicePlatform platform, quint32 handle = 0)
{
    DeviceInfo info;
    info.udid = udid;
    info.platform = platform;
    info.handle = handle;
    return info;
}

const AppInfo app { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, false };

class SidebarSelectionTest : public testing::Test {
protected:
    // An Android phone is open at its camera folder inside an app selection (as after a favourite).
    void SetUp() override
    {
        // The device is set first. The tests below show that a device change clears the app, so
        // setting the device later could undo the next two lines.
        selection.setSelectedDevice(phone);
        selection.setSelectedApp(app);
        selection.setSelectedAndroidPath(QStringLiteral("/sdcard/DCIM/Camera"));
    }

    const DeviceInfo phone = device(QStringLiteral("P1"), DevicePlatform::android);
    SidebarSelection selection;
};

TEST_F(SidebarSelectionTest, AnotherAndroidPhoneClearsTheAppAndOpensTheStorageRoot)
{
    QSignalSpy appChanges(&selection, &SidebarSelection::selectedAppChanged);
    QSignalSpy pathChanges(&selection, &SidebarSelection::selectedAndroidPathChanged);
    selection.setSelectedDevice(device(QStringLiteral("P2"), DevicePlatform::android));
    EXPECT_FALSE(selection.selectedApp());
    // "/sdcard" is the storage root a newly chosen Android phone opens at. The app and path
    // signals each fire exactly once.
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard");
    EXPECT_EQ(appChanges.size(), 1);
    EXPECT_EQ(pathChanges.size(), 1);
}

TEST_F(SidebarSelectionTest, AnIOSDeviceClearsTheAppAndKeepsTheFolderText)
{
    selection.setSelectedDevice(device(QStringLiteral("I1"), DevicePlatform::iOS));
    EXPECT_FALSE(selection.selectedApp());
    // For iOS the path text stays as it was, even though it names an Android folder.
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/DCIM/Camera");
}

TEST_F(SidebarSelectionTest, ClearingTheSelectionClearsTheAppAndKeepsTheFolder)
{
    selection.setSelectedDevice(std::nullopt);
    EXPECT_FALSE(selection.selectedDevice());
    EXPECT_FALSE(selection.selectedApp());
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/DCIM/Camera");
}

TEST_F(SidebarSelectionTest, ARefreshedRecordOfTheSameDeviceKeepsAppAndFolder)
{
    // Every record here keeps the udid P1. Battery and volumes change first, then the handle.
    DeviceInfo refreshed = phone;
    refreshed.batteryLevel = 80;
    refreshed.volumes = { { "1", "Internal", 100, 10, false } };
    DeviceInfo newHandle = refreshed;
    newHandle.handle = 9;
    QSignalSpy deviceChanges(&selection, &SidebarSelection::selectedDeviceChanged);
    QSignalSpy appChanges(&selection, &SidebarSelection::selectedAppChanged);

    selection.setSelectedDevice(refreshed);
    selection.setSelectedDevice(newHandle);
    selection.setSelectedDevice(newHandle);

    EXPECT_EQ(selection.selectedDevice(), newHandle);
    EXPECT_EQ(selection.selectedApp(), app);
    EXPECT_EQ(selection.selectedAndroidPath(), "/sdcard/DCIM/Camera");
    // Three calls give two signals: refreshed differs from phone and newHandle differs from
    // refreshed, but the third call repeats newHandle. The app signal never fires because the udid
    // stays the same.
    EXPECT_EQ(deviceChanges.size(), 2) << "an equal record changes nothing";
    EXPECT_EQ(appChanges.size(), 0);
}

} // namespace
