/*
 * Keeps a window's device, app and Android folder, and applies the device-change rule in
 * setSelectedDevice. Each setter returns early on an equal value and emits only for the values
 * that changed.
 */
#include "SidebarSelection.h"

SidebarSelection::SidebarSelection(QObject* parent)
    : QObject(parent)
{
}

void SidebarSelection::setSelectedDevice(const std::optional<DeviceInfo>& device)
{
    if (device == m_selectedDevice)
        return;
    const std::optional<DeviceInfo> previous = std::exchange(m_selectedDevice, device);
    // A device that comes back with another USB handle is still the same device.
    const bool sameDevice = previous && device && previous->udid == device->udid;
    // Example: moving from phone A with an app selected to phone B clears the app and emits
    // selectedAppChanged. A new record of A with another battery level keeps both the app and the
    // folder.
    const bool appChanged = !sameDevice && m_selectedApp.has_value();
    bool pathChanged = false;
    if (!sameDevice) {
        m_selectedApp.reset();
        if (device && device->platform == DevicePlatform::android && m_selectedAndroidPath != androidRootPath) {
            m_selectedAndroidPath = androidRootPath;
            pathChanged = true;
        }
    }
    emit selectedDeviceChanged();
    if (appChanged)
        emit selectedAppChanged();
    if (pathChanged)
        emit selectedAndroidPathChanged();
}

void SidebarSelection::setSelectedApp(const std::optional<AppInfo>& app)
{
    if (app == m_selectedApp)
        return;
    m_selectedApp = app;
    emit selectedAppChanged();
}

void SidebarSelection::setSelectedAndroidPath(const QString& path)
{
    if (path == m_selectedAndroidPath)
        return;
    m_selectedAndroidPath = path;
    emit selectedAndroidPathChanged();
}
