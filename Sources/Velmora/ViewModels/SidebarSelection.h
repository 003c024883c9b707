#pragma once

#include "Models/AppInfo.h"
#include "Models/DeviceInfo.h"

#include <QObject>
#include <QString>

#include <optional>

// A main window's selection: the device, the iOS app inside it and the Android folder on screen. The
// sidebar and the window share one; whoever changes the device, the rule that follows a device change
// is applied here: another device (or none) clears the app and opens an Android phone at its storage
// root, while a refreshed record of the same device (same udid, new figures) keeps app and folder.
// GUI thread only; each setter notifies only what changed, after every value is in place.
class SidebarSelection : public QObject {
    Q_OBJECT

public:
    static inline const QString androidRootPath = QStringLiteral("/sdcard");

    explicit SidebarSelection(QObject* parent = nullptr);

    const std::optional<DeviceInfo>& selectedDevice() const { return m_selectedDevice; }
    const std::optional<AppInfo>& selectedApp() const { return m_selectedApp; }
    const QString& selectedAndroidPath() const { return m_selectedAndroidPath; }

    void setSelectedDevice(const std::optional<DeviceInfo>& device);
    void setSelectedApp(const std::optional<AppInfo>& app);
    void setSelectedAndroidPath(const QString& path);

signals:
    void selectedDeviceChanged();
    void selectedAppChanged();
    void selectedAndroidPathChanged();

private:
    std::optional<DeviceInfo> m_selectedDevice;
    std::optional<AppInfo> m_selectedApp;
    QString m_selectedAndroidPath = androidRootPath;
};
