// The main window as the application opens it, with the simulated devices attached before it starts.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Fixtures/SimulatedInstallationProxy.h"
#include "Services/Devices/DeviceManager.h"
#include "VelmoraApp.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "Views/AppList/AppListView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"

#include <algorithm>

namespace {

// One fixed identifier, so every picture with an iPhone shows the same device.
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");

LiveDeviceInfo pixelDetails()
{
    return { 76,
        { { QStringLiteral("65537"), QStringLiteral("Internal shared storage"), 128'000'000'000,
            41'500'000'000, false } } };
}

// Every listed device has its details, and the window's selection has followed the list.
bool isSettled(VelmoraApp& app, MainWindow& window, int expectedDevices)
{
    // Not settled while the device count differs from the expected one or the manager is busy.
    const QList<DeviceInfo>& devices = app.context().deviceManager.devices();
    if (devices.size() != expectedDevices || app.context().deviceManager.isBusy())
        return false;
    // Any device still lacking details keeps the scene waiting.
    if (std::any_of(devices.cbegin(), devices.cend(), DeviceManager::lacksDetails))
        return false;
    const auto& selected = window.contentView().selection().selectedDevice();
    // The selection is checked only with exactly one device. With 0 or 2 devices, the result is
    // true once the list and its details are complete.
    return expectedDevices != 1 || (selected && *selected == devices.first());
}

PictureScene mainWindow(PictureStudio& studio, int expectedDevices)
{
    // The app is handed back as the scene's owner, so it outlives the window. The readiness lambda
    // holds raw pointers that stay valid only while that owner is held.
    std::shared_ptr<VelmoraApp> app = studio.makeApp();
    MainWindow* window = app->openMainWindow();
    return { window, app,
        [app = app.get(), window, expectedDevices] { return isSettled(*app, *window, expectedDevices); } };
}

// The window over an iPhone that shares the documents of a few apps, once its app list has loaded.
PictureScene mainWindowWithApps(PictureStudio& studio)
{
    // The proxy is filled before the device is attached and before the window opens, so the app
    // list can find these apps when it first loads.
    auto apps = std::make_shared<SimulatedInstallationProxy>(studio.devices().ios());
    QVariantList list;
    for (const auto& [bundle, name] :
        { std::pair { "com.example.atlas", "Atlas" }, std::pair { "com.example.journal", "Journal" },
            std::pair { "org.videolan.player", "Media Player" } })
        list.append(QVariantMap { { "CFBundleIdentifier", bundle }, { "CFBundleDisplayName", name },
            { "UIFileSharingEnabled", true } });
    apps->setApps(list);
    // The iPhone is attached before mainWindow, which waits for exactly one device.
    studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    PictureScene scene = mainWindow(studio, 1);
    // mainWindow always puts the MainWindow in scene.widget, so the static_cast holds.
    auto* window = static_cast<MainWindow*>(scene.widget);
    // Wraps the previous owner (the app) and the proxy in one shared pair behind shared_ptr<void>,
    // keeping both alive as long as the scene.
    scene.owner
        = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<SimulatedInstallationProxy>>>(
            scene.owner, apps);
    // The old check is captured by value as settled, so the new lambda calls it rather than
    // itself.
    scene.isReady = [window, settled = scene.isReady] {
        // qobject_cast yields null while the detail view is not yet an AppListView, which keeps
        // the scene not ready.
        auto* list = qobject_cast<AppListView*>(window->contentView().detailView());
        return settled() && list && list->currentStateName() != QLatin1String("loading");
    };
    return scene;
}

const PictureGroup group(QStringLiteral("main-window"),
    {
        { QStringLiteral("main-window-no-devices"), { 1200, 800 },
            [](PictureStudio& studio) { return mainWindow(studio, 0); } },
        { QStringLiteral("main-window-iphone-selected"), { 1200, 800 }, mainWindowWithApps },
        { QStringLiteral("main-window-iphone-selected-larger-font"), { 1200, 800 }, mainWindowWithApps,
            Picture::Theme::light, 1.5 },
        { QStringLiteral("main-window-android-selected"), { 1200, 800 },
            [](PictureStudio& studio) {
                // Plugged in before the app starts, so the window opens with one device and waits
                // until it is selected.
                studio.plugAndroidPhone(
                    QStringLiteral("28161FDH2000CV"), QStringLiteral("Pixel 7"), pixelDetails());
                return mainWindow(studio, 1);
            } },
        { QStringLiteral("main-window-two-devices"), { 1200, 800 },
            [](PictureStudio& studio) {
                studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
                studio.plugAndroidPhone(
                    QStringLiteral("28161FDH2000CV"), QStringLiteral("Pixel 7"), pixelDetails());
                // With two devices, isSettled waits only for both devices' details, not for a
                // selection.
                return mainWindow(studio, 2);
            } },
        { QStringLiteral("main-window-no-devices-german"), { 1200, 800 },
            [](PictureStudio& studio) {
                // The language must be set before mainWindow creates the app.
                studio.setLanguage(AppLanguage::de);
                return mainWindow(studio, 0);
            } },
        { QStringLiteral("main-window-iphone-selected-bundled-icons"), { 1200, 800 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return mainWindowWithApps(studio);
            } },
        { QStringLiteral("main-window-iphone-selected-german"), { 1200, 800 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                return mainWindowWithApps(studio);
            } },
        { QStringLiteral("main-window-android-selected-german-bundled-icons"), { 1200, 800 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                studio.useBundledIconsOnly();
                studio.plugAndroidPhone(
                    QStringLiteral("28161FDH2000CV"), QStringLiteral("Pixel 7"), pixelDetails());
                return mainWindow(studio, 1);
            } },
        { QStringLiteral("main-window-smallest"), ContentView::minimumFrame,
            [](PictureStudio& studio) {
                // At the smallest frame, with one iPhone, the window must still settle on that
                // device as its selection.
                studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
                return mainWindow(studio, 1);
            } },
        { QStringLiteral("main-window-no-devices-dark"), { 1200, 800 },
            [](PictureStudio& studio) { return mainWindow(studio, 0); }, Picture::Theme::dark },
    });

} // namespace
