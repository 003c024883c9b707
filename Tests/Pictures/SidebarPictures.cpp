// The device sidebar and its parts: the sections for each kind of selected device, the status banner's
// states and the storage cards, in the light and the dark theme.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/DeviceSidebarModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Sidebar/DeviceStatusBanner.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Sidebar/StorageUsageBar.h"
#include "Views/Sidebar/DeviceListView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The identifiers of the three devices that attachAll sets up; selectDevice and the arranging
// steps find devices by them.
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString pixelSerial = QStringLiteral("28161FDH2000CV");
const QString galaxySerial = QStringLiteral("R58M123ABC");
const QSize sidebarSize { 280, 860 };

// Details for the first Android phone: two volumes, each with an id, a name, two byte counts and a
// flag that is true only for the card.
LiveDeviceInfo pixelDetails()
{
    return { 15,
        { { QStringLiteral("65537"), QStringLiteral("Internal shared storage"), 128'000'000'000,
              41'500'000'000, false },
            { QStringLiteral("131073"), QStringLiteral("SanDisk SD card"), 64'000'000'000, 4'100'000'000,
                true } } };
}

// Everything one sidebar lives on, as a window holds it.
struct SidebarScene {
    // The device manager works over the studio's simulated devices, so it lists whatever the
    // picture attached or plugged before sidebar() was called.
    explicit SidebarScene(PictureStudio& studio)
        : deviceManager(studio.devices().dependencies())
    {
    }

    // Declaration order is construction order: settings is opened from store, favoritesManager
    // needs settings, and model needs the managers, selection and transfers; destruction runs the
    // other way.
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    DeviceManager deviceManager;
    FavoritesManager favoritesManager { *settings };
    ContentSelection selection;
    TransferViewModel transfers;
    DeviceSidebarModel model { deviceManager, favoritesManager, selection, &transfers };
    // Set by the readiness check the first time every expected device is listed, so that arrange
    // runs only once.
    bool arranged = false;
};

// Returns a pointer into the given list, or null when no device has that udid; the pointer is good
// only while the list stays unchanged.
const DeviceInfo* findDevice(const QList<DeviceInfo>& devices, const QString& udid)
{
    const auto found = std::find_if(
        devices.cbegin(), devices.cend(), [&](const DeviceInfo& device) { return device.udid == udid; });
    return found == devices.cend() ? nullptr : &*found;
}

// A phone attached for charging only has no volumes to wait for.
bool isMissingDetails(const DeviceInfo& device)
{
    // An iOS device is complete once it has a name and a free-storage figure, and any other phone
    // once it reports a battery level. So the second Android phone, plugged with a battery level
    // and no volumes, is complete at once.
    return device.platform == DevicePlatform::iOS ? !device.deviceName || !device.freeStorageBytes
                                                  : !device.batteryLevel;
}

// The sidebar once every expected device is listed with its details; then arrange() sets the scene up
// (selection, favourites, a conflict) and the picture waits for the sidebar to show it.
PictureScene sidebar(
    PictureStudio& studio, int expectedDevices, std::function<void(SidebarScene&)> arrange = {})
{
    // The scene is held by both the owner and the readiness check, and lives until both are
    // released.
    auto scene = std::make_shared<SidebarScene>(studio);
    auto* view = new DeviceListView(scene->model);
    // Starts the listing that the readiness check waits on through devices() and isBusy().
    scene->deviceManager.refreshDeviceList(true);
    // The view goes first, then what it shows.
    std::shared_ptr<void> owner(scene.get(), [scene, view](void*) { delete view; });
    // Polled by take(). It returns false until exactly expectedDevices are listed, the manager is
    // idle and no device lacks details. The first time all of that holds, arrange runs and false
    // is returned once more, so the arranged state can reach the screen before a later poll
    // returns true. For example, with 3 expected and 2 listed, it keeps returning false.
    return { view, owner, [scene, arrange, expectedDevices] {
                const QList<DeviceInfo>& devices = scene->deviceManager.devices();
                if (devices.size() != expectedDevices || scene->deviceManager.isBusy()
                    || std::any_of(devices.cbegin(), devices.cend(), isMissingDetails))
                    return false;
                if (!scene->arranged) {
                    scene->arranged = true;
                    if (arrange)
                        arrange(*scene);
                    return false;
                }
                return true;
            } };
}

// Does nothing when the device is not listed, and the sidebar then shows nothing selected.
void selectDevice(SidebarScene& scene, const QString& udid)
{
    if (const DeviceInfo* device = findDevice(scene.deviceManager.devices(), udid))
        scene.model.selectDevice(*device);
}

// Three devices: an iOS device with the default profile, an Android phone with two volumes, and
// another with only a battery level. Every picture that calls this expects 3 devices.
void attachAll(PictureStudio& studio)
{
    studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    studio.plugAndroidPhone(pixelSerial, QStringLiteral("Pixel 7"), pixelDetails());
    studio.plugAndroidPhone(galaxySerial, QStringLiteral("Galaxy A52"), { 64, {} });
}

// The favourites are added before the phone is selected, so they already exist when its section is
// shown.
void androidSelected(SidebarScene& scene)
{
    scene.favoritesManager.addFavorite(
        pixelSerial, QStringLiteral("Camera"), QStringLiteral("/sdcard/DCIM/Camera"));
    scene.favoritesManager.addFavorite(
        pixelSerial, QStringLiteral("Download"), QStringLiteral("/sdcard/Download"));
    selectDevice(scene, pixelSerial);
}

// Favourites inside app containers: the first gives its app's name, the second passes an empty
// one.
void iPhoneSelected(SidebarScene& scene)
{
    scene.favoritesManager.addFavorite(iPhoneUdid, QStringLiteral("Reports"),
        QStringLiteral("/Documents/Reports"), QStringLiteral("com.example.notes"), QStringLiteral("Notes"));
    scene.favoritesManager.addFavorite(iPhoneUdid, QStringLiteral("Inbox"),
        QStringLiteral("/Documents/Inbox"), QStringLiteral("com.example.mail"), QString());
    selectDevice(scene, iPhoneUdid);
}

// A device record used only by a banner. Every record has the same udid; only the platform,
// protocol mode, battery level and lock state differ.
DeviceInfo record(DevicePlatform platform, ProtocolMode mode, std::optional<int> battery, bool locked = false)
{
    DeviceInfo device;
    device.udid = QStringLiteral("D");
    device.platform = platform;
    device.protocolMode = mode;
    device.batteryLevel = battery;
    device.isLocked = locked;
    return device;
}

// A column of the given parts on the window's background.
PictureScene column(std::vector<std::function<QWidget*(QWidget*)>> parts, std::shared_ptr<void> owner = {})
{
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("pictureColumn"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Each part is made here, in list order, with the column as its parent; banners relies on this
    // order to set the conflict flag for each banner in turn.
    for (const auto& part : parts)
        layout->addWidget(part(widget));
    layout->addStretch(1);
    // With an owner, the scene's owner becomes a handle whose release deletes the column first and
    // only then lets go of the given owner, whose objects the parts may use. Without one, the
    // owner stays empty and take() deletes the column itself.
    if (owner)
        owner = std::shared_ptr<void>(owner.get(), [owner, widget](void*) { delete widget; });
    return { widget, owner, {} };
}

PictureScene banners(PictureStudio&)
{
    // A device manager with no dependencies, made only for the conflict flag the banners read; the
    // column's owner keeps it alive until the banners are gone.
    auto manager = std::make_shared<DeviceManager>(DeviceManagerDependencies {});
    DeviceManager& deviceManager = *manager;
    auto banner = [&deviceManager](DeviceInfo device, bool accessible, bool conflict) {
        return [&deviceManager, device, accessible, conflict](QWidget* parent) -> QWidget* {
            // The flag is one for the whole application: each banner reads it when it is made.
            deviceManager.setHasUSBConflict(conflict);
            auto* result = new DeviceStatusBanner(deviceManager, device, accessible, parent);
            // Cuts the banner off from the manager's signals, so the flag set for a later banner
            // leaves this one alone; each banner keeps the state it was made with.
            QObject::disconnect(&deviceManager, nullptr, result, nullptr);
            return result;
        };
    };
    // Seven banners, top to bottom: the only one with a conflict, a locked iOS device, an Android
    // phone that is not accessible, and then accessible phones with various batteries and protocol
    // modes, the last with no battery level.
    return column(
        {
            banner(record(DevicePlatform::android, ProtocolMode::mtp, 40), true, true),
            banner(record(DevicePlatform::iOS, ProtocolMode::afc, 80, true), false, false),
            banner(record(DevicePlatform::android, ProtocolMode::mtp, 55), false, false),
            banner(record(DevicePlatform::iOS, ProtocolMode::afc, 80), true, false),
            banner(record(DevicePlatform::android, ProtocolMode::mtp, 21), true, false),
            banner(record(DevicePlatform::android, ProtocolMode::adbTurbo, 15), true, false),
            banner(record(DevicePlatform::android, ProtocolMode::adbTurbo, std::nullopt), true, false),
        },
        manager);
}

PictureScene storageCards(PictureStudio&)
{
    // The cards need no owner: take() deletes the column, and the cards go with it.
    auto card = [](StorageVolume volume) {
        return [volume](QWidget* parent) -> QWidget* { return new StorageUsageBar(volume, parent); };
    };
    // Five volumes, among them one whose sizes are both zero and one whose name is longer than the
    // sidebar is wide.
    return column({
        card({ "1", "Internal shared storage", 128'000'000'000, 64'000'000'000, false }),
        card({ "2", "Internal shared storage", 128'000'000'000, 25'600'000'000, false }),
        card({ "3", "SanDisk SD card", 64'000'000'000, 3'200'000'000, true }),
        card({ "4", "Empty card", 0, 0, true }),
        card({ "5", "A very long volume name that does not fit the sidebar", 1'000'000'000, 999'000'000,
            false }),
    });
}

const PictureGroup group(QStringLiteral("sidebar"),
    {
        { QStringLiteral("sidebar-no-devices"), sidebarSize,
            [](PictureStudio& studio) { return sidebar(studio, 0); } },
        { QStringLiteral("sidebar-devices-none-selected"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3);
            } },
        { QStringLiteral("sidebar-iphone-selected"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3, iPhoneSelected);
            } },
        { QStringLiteral("sidebar-android-selected"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3, androidSelected);
            } },
        { QStringLiteral("sidebar-android-selected-dark"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3, androidSelected);
            },
            Picture::Theme::dark },
        { QStringLiteral("sidebar-charging-only-selected"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3, [](SidebarScene& scene) { selectDevice(scene, galaxySerial); });
            } },
        { QStringLiteral("sidebar-usb-port-locked"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                return sidebar(studio, 3, [](SidebarScene& scene) {
                    // The conflict is set inside arrange, after the listing has settled, and then
                    // the iOS device is selected.
                    scene.deviceManager.setHasUSBConflict(true);
                    selectDevice(scene, iPhoneUdid);
                });
            } },
        { QStringLiteral("sidebar-favorite-drop-target"), sidebarSize,
            [](PictureStudio& studio) {
                attachAll(studio);
                // The sidebar's own readiness check is wrapped, so the drag comes only after the
                // devices are listed and the favourites are shown.
                auto sceneOf = sidebar(studio, 3, androidSelected);
                QWidget* view = sceneOf.widget;
                std::function<bool()> settled = sceneOf.isReady;
                auto hovered = std::make_shared<bool>(false);
                // Runs after settled() holds: the first such call sends the drag and returns
                // false, so the hover can be painted, and later calls return true. If there is no
                // favourite row, no event is sent, but the check still returns false once.
                sceneOf.isReady = [view, settled, hovered] {
                    if (!settled())
                        return false;
                    if (!*hovered) {
                        *hovered = true;
                        // Files from the file manager hover over the first favourite.
                        if (auto* row = view->findChild<FavoriteRow*>()) {
                            QMimeData files;
                            files.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/holiday.jpg")) });
                            // Delivered straight to the row with sendEvent, with no real drag, at
                            // a point near the row's top-left corner.
                            QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
                            QCoreApplication::sendEvent(row, &enter);
                        }
                        return false;
                    }
                    return true;
                };
                return sceneOf;
            } },
        { QStringLiteral("sidebar-status-banners"), { 300, 520 }, banners },
        { QStringLiteral("sidebar-status-banners-dark"), { 300, 520 }, banners, Picture::Theme::dark },
        { QStringLiteral("sidebar-storage-cards"), { 300, 420 }, storageCards },
        { QStringLiteral("sidebar-storage-cards-dark"), { 300, 420 }, storageCards, Picture::Theme::dark },
    });

} // namespace
