/*
 * Checks ContentSelection, which holds the chosen device, app and folder for each platform and
 * derives from them the detail view to show and an identity string for it. Setters and
 * chooseDevice change one part at a time; autoSelectIfSingleDevice reconciles the selection with a
 * fresh device list, and openFavorite sets device, app and folder in one step. Each test checks
 * the resulting state and how many changed signals fire. A new handle or a new folder gives a new
 * identity, while new battery or storage figures do not.
 */
#include "Fixtures/DeviceInfoPrinting.h"
#include "ViewModels/Shell/ContentSelection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = ContentSelection::DetailKind;

// The handle appears in the app-list identity, as with 17 in the second test.
DeviceInfo iPhone(const QString& udid = QStringLiteral("IPHONE-A"), quint32 handle = 3)
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::iOS;
    device.handle = handle;
    device.deviceName = QStringLiteral("iPhone ") + udid;
    return device;
}

// Leaves usbLocation empty; the test of two phones with one serial number sets it.
DeviceInfo pixel(const QString& udid = QStringLiteral("PIXEL-1"))
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::android;
    device.protocolMode = ProtocolMode::mtp;
    device.batteryLevel = 80;
    return device;
}

// Records with the same bundle and name compare equal, which the favourite tests rely on when the
// name is taken from the favourite.
AppInfo app(const QString& bundle, const QString& name = QStringLiteral("Notes"))
{
    return { bundle, name, true, true };
}

// Each favourite gets a fresh id; bundle and app name stay empty for Android favourites and for
// iOS favourites without an app.
DeviceFavorite favorite(const QString& udid, const QString& path, const std::optional<QString>& bundle = {},
    const std::optional<QString>& appName = {})
{
    DeviceFavorite result;
    result.id = QUuid::createUuid();
    result.deviceUDID = udid;
    result.name = QStringLiteral("Favourite");
    result.path = path;
    result.appBundleId = bundle;
    result.appName = appName;
    return result;
}

TEST(ContentSelection, StartsWithNothingSelectedAndTheDefaultFolders)
{
    const ContentSelection selection;
    EXPECT_FALSE(selection.selectedDevice());
    EXPECT_FALSE(selection.selectedApp());
    // Each platform keeps its own folder: /sdcard for Android and / for iOS.
    EXPECT_EQ(selection.selectedAndroidPath(), QStringLiteral("/sdcard"));
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/"));
    EXPECT_EQ(selection.detailKind(), Kind::welcome);
    EXPECT_EQ(selection.detailIdentity(), std::nullopt);
}

TEST(ContentSelection, DetailViewAndIdentityFollowTheSelection)
{
    ContentSelection selection;
    selection.setSelectedDevice(pixel());
    selection.setSelectedAndroidPath(QStringLiteral("/sdcard/DCIM"));
    EXPECT_EQ(selection.detailKind(), Kind::androidBrowser);
    // Android identity is udid, a dash, then the path.
    EXPECT_EQ(selection.detailIdentity(), QStringLiteral("PIXEL-1-/sdcard/DCIM"));

    selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
    EXPECT_EQ(selection.detailKind(), Kind::androidBrowser) << "an Android phone has no app list";

    selection.setSelectedApp(std::nullopt);
    selection.setSelectedDevice(iPhone(QStringLiteral("IPHONE-A"), 17));
    EXPECT_EQ(selection.detailKind(), Kind::appList);
    // An iPhone without an app shows the app list, keyed by udid and handle.
    EXPECT_EQ(selection.detailIdentity(), QStringLiteral("IPHONE-A-17"));

    selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
    EXPECT_EQ(selection.detailKind(), Kind::iOSBrowser);
    // With an app selected, the identity becomes udid, bundle and path, and the handle drops out.
    EXPECT_EQ(selection.detailIdentity(), QStringLiteral("IPHONE-A-com.example.notes-/"));
}

// One row of the device-list table: the starting device, the incoming list, the expected device,
// whether the preset app survives and whether one changed signal fires.
struct AutoSelectCase {
    const char* name;
    std::optional<DeviceInfo> selected;
    QList<DeviceInfo> devices;
    std::optional<DeviceInfo> expectedDevice;
    bool appKept;
    bool emits;
    // A phone selected here opens at its top, as a phone the user chooses does.
    QString expectedAndroidPath = QStringLiteral("/sdcard/Music");
};

TEST(ContentSelection, FollowsTheDeviceList)
{
    const DeviceInfo a = iPhone(QStringLiteral("IPHONE-A"));
    const DeviceInfo b = iPhone(QStringLiteral("IPHONE-B"), 4);
    const DeviceInfo p = pixel();
    DeviceInfo aCharged = a;
    aCharged.batteryLevel = 55;
    aCharged.freeStorageBytes = 1'000;
    DeviceInfo aReconnected = a;
    aReconnected.handle = 9;
    const DeviceInfo q = pixel(QStringLiteral("PIXEL-2"));
    DeviceInfo pCharged = p;
    pCharged.batteryLevel = 30;

    // The selected device is found again in the list even when its figures or handle changed, and
    // its newer record replaces it. Failing that, the single listed device is taken, and otherwise
    // nothing. The app survives only while the selected device stays the same. A phone newly taken
    // opens at /sdcard, and in every other case the folder is left alone.
    const AutoSelectCase cases[] = {
        { "none selected, one device: selected, without an app", std::nullopt, { a }, a, false, true },
        { "none selected, two devices: nothing", std::nullopt, { a, p }, std::nullopt, true, false },
        { "none selected, no device: nothing", std::nullopt, {}, std::nullopt, true, false },
        { "selected and unchanged", a, { a, p }, a, true, false },
        { "selected with new figures: the listed record", a, { aCharged }, aCharged, true, true },
        { "selected with a new handle: the listed record", a, { p, aReconnected }, aReconnected, true, true },
        { "unplugged, one other left: that one", a, { b }, b, false, true },
        { "unplugged, none left: nothing", a, {}, std::nullopt, false, true },
        { "unplugged, two others left: nothing", a, { b, p }, std::nullopt, false, true },
        { "none selected, one phone: at its top", std::nullopt, { p }, p, false, true, "/sdcard" },
        { "phone unplugged, another plugged: at its top", p, { q }, q, false, true, "/sdcard" },
        { "iPhone unplugged, one phone left: at its top", a, { p }, p, false, true, "/sdcard" },
        { "phone with new figures: its folder stays", p, { pCharged }, pCharged, true, true },
        { "phone unplugged, none left: the folder stays", p, {}, std::nullopt, false, true },
    };
    for (const AutoSelectCase& row : cases) {
        SCOPED_TRACE(row.name);
        ContentSelection selection;
        selection.setSelectedDevice(row.selected);
        selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
        selection.setSelectedAndroidPath(QStringLiteral("/sdcard/Music"));
        // The spy is created after the setters, so it counts only the reconciliation's signals.
        QSignalSpy changed(&selection, &ContentSelection::changed);

        selection.autoSelectIfSingleDevice(row.devices);

        EXPECT_EQ(selection.selectedDevice(), row.expectedDevice);
        EXPECT_EQ(selection.selectedApp().has_value(), row.appKept);
        EXPECT_EQ(selection.selectedAndroidPath(), row.expectedAndroidPath);
        // At most one signal per call, even when device, app and folder all change.
        EXPECT_EQ(changed.count(), row.emits ? 1 : 0);
    }
}

// The default iPhone has identity IPHONE-A-3; a battery change keeps it, so the app list is not
// reloaded, while handle 44 turns it into IPHONE-A-44.
TEST(ContentSelection, ANewerRecordOfTheSelectedDeviceKeepsTheDetailIdentity)
{
    ContentSelection selection;
    const DeviceInfo a = iPhone();
    selection.autoSelectIfSingleDevice({ a });
    const auto appList = selection.detailIdentity();

    DeviceInfo charged = a;
    charged.batteryLevel = 12;
    selection.autoSelectIfSingleDevice({ charged });
    EXPECT_EQ(selection.detailIdentity(), appList);

    DeviceInfo reconnected = a;
    reconnected.handle = 44;
    selection.autoSelectIfSingleDevice({ reconnected });
    EXPECT_NE(selection.detailIdentity(), appList) << "a reconnect reloads the app list";
}

// Cheap phones all report 0123456789ABCDEF: two of them side by side are two devices, each with its own
// pane, whichever the user picks and however often the device list comes again.
TEST(ContentSelection, TwoPhonesOfOneSerialNumberAreTwoDevices)
{
    DeviceInfo first = pixel(QStringLiteral("0123456789ABCDEF"));
    // Same udid, told apart only by usbLocation.
    first.usbLocation = QStringLiteral("1-2");
    DeviceInfo second = first;
    second.usbLocation = QStringLiteral("1-3");
    ContentSelection selection;
    selection.chooseDevice(first);
    selection.setSelectedAndroidPath(QStringLiteral("/sdcard/DCIM"));
    const std::optional<QString> firstInDCIM = selection.detailIdentity();

    // Choosing the second phone resets the Android folder to /sdcard, as choosing any other device
    // does.
    selection.chooseDevice(second);
    EXPECT_EQ(selection.selectedDevice(), second);
    EXPECT_EQ(selection.selectedAndroidPath(), QStringLiteral("/sdcard"))
        << "the second phone opened at the folder the first one showed";
    selection.setSelectedAndroidPath(QStringLiteral("/sdcard/DCIM"));
    // Both phones are at /sdcard/DCIM, yet the identities differ, and usbLocation is the only
    // field in which they differ.
    EXPECT_NE(selection.detailIdentity(), firstInDCIM) << "the first phone's pane stayed for the second";

    QSignalSpy changed(&selection, &ContentSelection::changed);
    // With both listed, the selection keeps the second record rather than the first one that
    // shares its udid, and no signal fires.
    selection.autoSelectIfSingleDevice({ first, second });
    EXPECT_EQ(selection.selectedDevice(), second) << "the device list put the first phone in its place";
    EXPECT_EQ(changed.count(), 0);
}

TEST(ContentSelection, OpensFavourites)
{
    const DeviceInfo a = iPhone();
    const DeviceInfo p = pixel();

    {
        SCOPED_TRACE("a favourite of a device that is not attached does nothing");
        ContentSelection selection;
        QSignalSpy changed(&selection, &ContentSelection::changed);
        // The udid matches no attached device, so nothing changes and nothing is emitted.
        selection.openFavorite(favorite(QStringLiteral("GONE"), QStringLiteral("/x")), { a, p });
        EXPECT_FALSE(selection.selectedDevice());
        EXPECT_EQ(changed.count(), 0);
    }
    {
        SCOPED_TRACE("Android: the device at the favourite's folder, no app");
        ContentSelection selection;
        selection.setSelectedDevice(a);
        selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
        QSignalSpy changed(&selection, &ContentSelection::changed);
        // Device, app and folder change together, yet the spy sees a single signal.
        selection.openFavorite(favorite(p.udid, QStringLiteral("/sdcard/DCIM")), { a, p });
        EXPECT_EQ(selection.selectedDevice(), p);
        EXPECT_FALSE(selection.selectedApp());
        EXPECT_EQ(selection.selectedAndroidPath(), QStringLiteral("/sdcard/DCIM"));
        EXPECT_EQ(selection.detailIdentity(), QStringLiteral("PIXEL-1-/sdcard/DCIM"));
        EXPECT_EQ(changed.count(), 1) << "one change for the whole step";
    }
    {
        SCOPED_TRACE("Android: the folder already open keeps the detail view");
        ContentSelection selection;
        selection.setSelectedDevice(p);
        QSignalSpy changed(&selection, &ContentSelection::changed);
        // Already at /sdcard on that device, so no signal fires.
        selection.openFavorite(favorite(p.udid, QStringLiteral("/sdcard")), { p });
        EXPECT_EQ(selection.detailIdentity(), QStringLiteral("PIXEL-1-/sdcard"));
        EXPECT_EQ(changed.count(), 0);
    }
    {
        SCOPED_TRACE("iOS without an app: only the device; the open app stays");
        ContentSelection selection;
        selection.setSelectedDevice(a);
        selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
        // Without a bundle, an iPhone favourite only selects the device; the same device keeps its
        // app, and the iOS folder stays at /.
        selection.openFavorite(favorite(a.udid, QStringLiteral("/Documents")), { a, p });
        EXPECT_EQ(selection.selectedDevice(), a);
        EXPECT_EQ(selection.selectedApp(), app(QStringLiteral("com.example.notes")));
        EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/"));
    }
    {
        SCOPED_TRACE("iOS with an app: that app, named by the favourite, at its folder");
        ContentSelection selection;
        // With a bundle, the app is built from the bundle and the favourite's app name, and the
        // iOS folder becomes the favourite's path.
        selection.openFavorite(favorite(a.udid, QStringLiteral("/Documents/Scans"),
                                   QStringLiteral("com.example.scan"), QStringLiteral("Scanner")),
            { a, p });
        EXPECT_EQ(
            selection.selectedApp(), app(QStringLiteral("com.example.scan"), QStringLiteral("Scanner")));
        EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/Documents/Scans"));
        EXPECT_EQ(selection.detailIdentity(), QStringLiteral("IPHONE-A-com.example.scan-/Documents/Scans"));
    }
    {
        SCOPED_TRACE("iOS with an app but no app name: the bundle identifier names it");
        ContentSelection selection;
        selection.openFavorite(
            favorite(a.udid, QStringLiteral("/"), QStringLiteral("com.example.scan")), { a });
        // Without an app name, the bundle id becomes the display name.
        EXPECT_EQ(selection.selectedApp()->displayName, QStringLiteral("com.example.scan"));
    }
}

// A favourite's iOS folder holds only while device and app stay the same. Clearing the app,
// picking another app, choosing another device or losing the device sends it back to /.
TEST(ContentSelection, TheFavouriteFolderOfAnIOSAppGoesBackToTheTopForAnotherAppOrDevice)
{
    const DeviceInfo a = iPhone(QStringLiteral("IPHONE-A"));
    const DeviceInfo b = iPhone(QStringLiteral("IPHONE-B"), 4);
    ContentSelection selection;
    selection.openFavorite(favorite(a.udid, QStringLiteral("/Documents/Scans"),
                               QStringLiteral("com.example.scan"), QStringLiteral("Scanner")),
        { a, b });
    ASSERT_EQ(selection.selectediOSPath(), QStringLiteral("/Documents/Scans"));

    DeviceInfo charged = a;
    charged.batteryLevel = 30;
    // charged differs only in battery; with two devices listed, it is matched as the selected
    // device rather than treated as a new choice.
    selection.autoSelectIfSingleDevice({ charged, b });
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/Documents/Scans"))
        << "a newer record is the same device";
    // The same bundle under another display name is the same app, so the folder stays.
    selection.setSelectedApp(app(QStringLiteral("com.example.scan"), QStringLiteral("Scanner (renamed)")));
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/Documents/Scans")) << "the same app";

    selection.setSelectedApp(std::nullopt);
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/")) << "back to the app list";
    selection.openFavorite(
        favorite(a.udid, QStringLiteral("/Inbox"), QStringLiteral("com.example.scan")), { a, b });
    selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
    EXPECT_EQ(selection.selectedApp(), app(QStringLiteral("com.example.notes")));
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/")) << "another app";

    selection.openFavorite(
        favorite(a.udid, QStringLiteral("/Inbox"), QStringLiteral("com.example.scan")), { a, b });
    // setSelectedDevice with another iPhone resets the folder.
    selection.setSelectedDevice(b);
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/")) << "another device";

    selection.openFavorite(
        favorite(a.udid, QStringLiteral("/Inbox"), QStringLiteral("com.example.scan")), { a, b });
    // a is gone and b is the only one left, so b is taken and the folder resets.
    selection.autoSelectIfSingleDevice({ b });
    EXPECT_EQ(selection.selectedDevice(), b);
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/")) << "the device was unplugged";

    // Opened while b is selected, a favourite for a and another app still opens at its own folder,
    // because openFavorite sets device, app and folder together.
    selection.openFavorite(
        favorite(a.udid, QStringLiteral("/Inbox"), QStringLiteral("com.example.other")), { a, b });
    EXPECT_EQ(selection.selectediOSPath(), QStringLiteral("/Inbox"))
        << "a favourite of another app on another device still opens at its folder";
}

// Choosing the current device changes nothing. Another device drops the app and opens an Android
// phone at /sdcard, and choosing that phone again keeps its folder. A new handle counts as another
// device and drops the app, unlike autoSelectIfSingleDevice, which keeps it.
TEST(ContentSelection, ChoosingADeviceDropsTheAppOfAnotherAndOpensAnAndroidPhoneAtItsTop)
{
    const DeviceInfo a = iPhone();
    const DeviceInfo p = pixel();
    ContentSelection selection;
    selection.setSelectedDevice(a);
    selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
    selection.setSelectedAndroidPath(QStringLiteral("/sdcard/Music"));

    QSignalSpy changed(&selection, &ContentSelection::changed);
    // Same record: no signal and the app is kept.
    selection.chooseDevice(a);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(selection.selectedApp()) << "the same device keeps its app";

    selection.chooseDevice(p);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(selection.selectedDevice(), p);
    EXPECT_FALSE(selection.selectedApp());
    EXPECT_EQ(selection.selectedAndroidPath(), QStringLiteral("/sdcard"));

    selection.setSelectedAndroidPath(QStringLiteral("/sdcard/DCIM"));
    selection.chooseDevice(p);
    EXPECT_EQ(selection.selectedAndroidPath(), QStringLiteral("/sdcard/DCIM"))
        << "choosing it again keeps its folder";

    DeviceInfo reconnected = a;
    reconnected.handle = 8;
    // a is chosen first so that the app belongs to it; the same udid with handle 8 then drops the
    // app.
    selection.chooseDevice(a);
    selection.setSelectedApp(app(QStringLiteral("com.example.notes")));
    selection.chooseDevice(reconnected);
    EXPECT_FALSE(selection.selectedApp()) << "another handle is another identity";
}

} // namespace
