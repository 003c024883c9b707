#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceFavorite.h"
#include "Models/Devices/DeviceInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One main window's selection: the device shown in the detail pane, the iOS app whose container is
// browsed, and the Android and iOS folders a browser opens. It keeps the selected device in step with
// the published device list, selects a sole device by itself, opens favourites, and tells which detail
// view the selection asks for and under which identity: a new identity means a new detail view (a
// browser that connects again, an app list that loads again), an equal one keeps the view.
//
// The iOS folder is the folder a favourite opened; it goes back to "/" whenever another device or
// another app is selected, so a later browser of another app or device does not start in that folder.
//
// Lives on the GUI thread. Each operation emits changed() once when it changed anything.
class ContentSelection : public QObject {
    Q_OBJECT

public:
    enum class DetailKind { welcome, androidBrowser, appList, iOSBrowser };

    static inline const QString defaultAndroidPath = QStringLiteral("/sdcard");
    static inline const QString defaultIOSPath = QStringLiteral("/");

    explicit ContentSelection(QObject* parent = nullptr);

    const std::optional<DeviceInfo>& selectedDevice() const { return m_selectedDevice; }
    const std::optional<AppInfo>& selectedApp() const { return m_selectedApp; }
    const QString& selectedAndroidPath() const { return m_selectedAndroidPath; }
    const QString& selectediOSPath() const { return m_selectediOSPath; }

    // The writes of the sidebar, the app list and the browser, each as given.
    void setSelectedDevice(const std::optional<DeviceInfo>& device);
    void setSelectedApp(const std::optional<AppInfo>& app);
    void setSelectedAndroidPath(const QString& path);
    // The user picks a device in the sidebar, in one step: a device of another identity (udid and
    // handle) drops the app, and an Android phone that was not selected (DeviceInfo::attachedDeviceKey())
    // opens at "/sdcard".
    void chooseDevice(const DeviceInfo& device);

    DetailKind detailKind() const;
    // Absent for the welcome view; "<device>-<android folder>" for an Android browser, "<device>-<handle>"
    // for the app list, "<device>-<bundle identifier>-<iOS folder>" for an iOS browser, where <device> is
    // DeviceInfo::attachedDeviceKey().
    std::optional<QString> detailIdentity() const;

    // With nothing selected, selects the list's only device. A selected device found again (by
    // DeviceInfo::attachedDeviceKey()) with other details takes the listed record, keeping app and
    // folders; one no longer listed clears the app and gives way to the only listed device, else to no
    // selection. A device selected here follows the rules of a chosen one: no app, and an Android phone
    // opens at "/sdcard".
    void autoSelectIfSingleDevice(const QList<DeviceInfo>& devices);
    // Selects the favourite's device when it is listed, else does nothing. Android: its folder, no app.
    // iOS: with a bundle identifier, that app (named by the favourite) at the favourite's folder;
    // without one, only the device.
    void openFavorite(const DeviceFavorite& favorite, const QList<DeviceInfo>& devices);

signals:
    void changed();

private:
    // Each returns whether anything changed; none emits.
    bool assignDevice(const std::optional<DeviceInfo>& device);
    bool assignApp(const std::optional<AppInfo>& app);
    bool assignIOSPath(const QString& path);
    void emitIf(bool changedAnything);

    std::optional<DeviceInfo> m_selectedDevice;
    std::optional<AppInfo> m_selectedApp;
    QString m_selectedAndroidPath = defaultAndroidPath;
    QString m_selectediOSPath = defaultIOSPath;
};
