/*
 * Holds one window's device, app and folder selection and derives the detail view from it. Public
 * operations change state through assignDevice, assignApp and assignIOSPath, which report whether
 * anything changed and reset the iOS folder when the device or app identity changes. Each
 * operation then calls emitIf once, so listeners see a single changed() per operation. detailKind
 * and detailIdentity are computed from the current state on every call.
 */
#include "ContentSelection.h"

#include <algorithm>

namespace {

// What tells the device from every other attached one: two phones that report one serial number are two
// devices, each with its own pane.
std::optional<QString> attachedKeyOf(const std::optional<DeviceInfo>& device)
{
    return device ? std::optional(device->attachedDeviceKey()) : std::nullopt;
}

std::optional<QString> bundleOf(const std::optional<AppInfo>& app)
{
    return app ? std::optional(app->bundleIdentifier) : std::nullopt;
}

// The first listed device whose key (keyOf: its udid, or its attached key) is the one given.
template <typename KeyOf>
const DeviceInfo* findListed(const QList<DeviceInfo>& devices, const QString& key, KeyOf keyOf)
{
    const auto found = std::find_if(
        devices.cbegin(), devices.cend(), [&](const DeviceInfo& device) { return keyOf(device) == key; });
    return found == devices.cend() ? nullptr : &*found;
}

} // namespace

ContentSelection::ContentSelection(QObject* parent)
    : QObject(parent)
{
}

void ContentSelection::setSelectedDevice(const std::optional<DeviceInfo>& device)
{
    emitIf(assignDevice(device));
}

void ContentSelection::setSelectedApp(const std::optional<AppInfo>& app)
{
    emitIf(assignApp(app));
}

void ContentSelection::setSelectedAndroidPath(const QString& path)
{
    const bool changedPath = path != m_selectedAndroidPath;
    m_selectedAndroidPath = path;
    emitIf(changedPath);
}

void ContentSelection::chooseDevice(const DeviceInfo& device)
{
    bool changedAnything = false;
    // A refreshed record of the same device (equal id()) keeps the app; a different device, or
    // none selected before, drops it.
    if (!m_selectedDevice || m_selectedDevice->id() != device.id())
        changedAnything |= assignApp(std::nullopt);
    // The comparison is by attached key, so choosing the phone already shown keeps its folder,
    // while switching phones opens /sdcard; a path change counts toward the one signal.
    if (device.platform == DevicePlatform::android
        && attachedKeyOf(m_selectedDevice) != device.attachedDeviceKey()) {
        changedAnything |= m_selectedAndroidPath != defaultAndroidPath;
        m_selectedAndroidPath = defaultAndroidPath;
    }
    changedAnything |= assignDevice(device);
    emitIf(changedAnything);
}

ContentSelection::DetailKind ContentSelection::detailKind() const
{
    if (!m_selectedDevice)
        return DetailKind::welcome;
    // Android has no app level, so any selected Android phone goes straight to its browser.
    if (m_selectedDevice->platform == DevicePlatform::android)
        return DetailKind::androidBrowser;
    return m_selectedApp ? DetailKind::iOSBrowser : DetailKind::appList;
}

std::optional<QString> ContentSelection::detailIdentity() const
{
    switch (detailKind()) {
    case DetailKind::welcome:
        return std::nullopt;
    case DetailKind::androidBrowser:
        // Example: a phone with attached key K at /sdcard/DCIM gives K-/sdcard/DCIM; changing the
        // folder changes the identity.
        return m_selectedDevice->attachedDeviceKey() + u'-' + m_selectedAndroidPath;
    case DetailKind::appList:
        // A device that comes back with another handle gets a new identity, so its app list loads
        // again.
        return m_selectedDevice->attachedDeviceKey() + u'-' + QString::number(m_selectedDevice->handle);
    case DetailKind::iOSBrowser:
        return m_selectedDevice->attachedDeviceKey() + u'-' + m_selectedApp->bundleIdentifier + u'-'
            + m_selectediOSPath;
    }
    // Reached only for a value outside the four kinds.
    return std::nullopt;
}

void ContentSelection::autoSelectIfSingleDevice(const QList<DeviceInfo>& devices)
{
    if (m_selectedDevice) {
        // A listed record with the same attached key replaces the selection and leaves app and
        // folders alone, since assignDevice keeps the iOS folder while the key is unchanged.
        if (const DeviceInfo* listed = findListed(devices, m_selectedDevice->attachedDeviceKey(),
                [](const DeviceInfo& device) { return device.attachedDeviceKey(); })) {
            emitIf(assignDevice(*listed));
            return;
        }
    } else if (devices.size() != 1) {
        return;
    }
    // Another device, or none: as when the user chooses one, whatever phone was browsed before.
    const std::optional<DeviceInfo> sole
        = devices.size() == 1 ? std::optional(devices.first()) : std::nullopt;
    bool changedAnything = assignApp(std::nullopt);
    if (sole && sole->platform == DevicePlatform::android) {
        changedAnything |= m_selectedAndroidPath != defaultAndroidPath;
        m_selectedAndroidPath = defaultAndroidPath;
    }
    changedAnything |= assignDevice(sole);
    emitIf(changedAnything);
}

void ContentSelection::openFavorite(const DeviceFavorite& favorite, const QList<DeviceInfo>& devices)
{
    // Favourites name their device by udid, so the first listed record with that udid is used.
    const DeviceInfo* device
        = findListed(devices, favorite.deviceUDID, [](const DeviceInfo& device) { return device.udid; });
    if (!device)
        return;
    bool changedAnything = assignDevice(*device);
    if (device->platform == DevicePlatform::android) {
        // An Android favourite's path is the Android folder itself, and any app is dropped.
        changedAnything |= assignApp(std::nullopt);
        changedAnything |= favorite.path != m_selectedAndroidPath;
        m_selectedAndroidPath = favorite.path;
    } else if (favorite.appBundleId) {
        // The app record is built only from the favourite, its name falling back to the bundle
        // identifier.
        AppInfo app;
        app.bundleIdentifier = *favorite.appBundleId;
        app.displayName = favorite.appName.value_or(*favorite.appBundleId);
        app.fileSharingEnabled = true;
        app.documentsInPlace = true;
        changedAnything |= assignApp(app);
        // After the app: choosing the app puts the folder back to "/" when it is another app.
        changedAnything |= assignIOSPath(favorite.path);
    }
    emitIf(changedAnything);
}

bool ContentSelection::assignDevice(const std::optional<DeviceInfo>& device)
{
    // An equal record changes nothing and so leads to no signal.
    if (device == m_selectedDevice)
        return false;
    // Only a change of attached key resets the iOS folder; its result is not needed because the
    // device change already counts.
    if (attachedKeyOf(device) != attachedKeyOf(m_selectedDevice))
        assignIOSPath(defaultIOSPath);
    m_selectedDevice = device;
    return true;
}

bool ContentSelection::assignApp(const std::optional<AppInfo>& app)
{
    if (app == m_selectedApp)
        return false;
    // Another bundle identifier, or none, puts the iOS folder back to "/", while a refreshed
    // record of the same app keeps it.
    if (bundleOf(app) != bundleOf(m_selectedApp))
        assignIOSPath(defaultIOSPath);
    m_selectedApp = app;
    return true;
}

bool ContentSelection::assignIOSPath(const QString& path)
{
    if (path == m_selectediOSPath)
        return false;
    m_selectediOSPath = path;
    return true;
}

void ContentSelection::emitIf(bool changedAnything)
{
    if (changedAnything)
        emit changed();
}
