#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Sidebar/DeviceRowModel.h"
#include "Views/Sidebar/SidebarItem.h"

#include <QList>

class BatteryView;
class QAbstractButton;
class DeviceManager;
class DeviceStatusBanner;
class PlainLabel;
class QHBoxLayout;
class QVBoxLayout;
class StorageInfoButton;
class SymbolView;
class UsageBar;

// One row of the sidebar's device section: platform symbol, name, maker and link, battery, the
// device's status banner and, when the figures are known, its storage line and bar. A click anywhere
// on it (or Return or Space while it has the focus) asks for the device (clicked); the sidebar decides
// what that selects.
//
// A newer record of the same device is shown in place (setDevice): the row keeps its focus, hover, a
// press still to be released and an open storage popover.
class DeviceRow : public SidebarItem {
    Q_OBJECT

public:
    DeviceRow(DeviceManager& deviceManager, const DeviceInfo& device, QWidget* parent = nullptr);

    const DeviceInfo& device() const { return m_device; }
    const DeviceRowModel& model() const { return m_model; }
    DeviceStatusBanner* banner() const { return m_banner; }
    // The buttons the row shows, top to bottom: the banner's release button, the storage explanation.
    QList<QAbstractButton*> buttons() const;

    void setDevice(const DeviceInfo& device);
    // Drawn as the list's selected row.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void releaseUSBLockRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* createHeader();
    void updateBattery();
    void updateStorageBlock();
    void createStorageBlock();

    DeviceInfo m_device;
    DeviceRowModel m_model;
    bool m_selected = false;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_headerLayout = nullptr;
    SymbolView* m_platformSymbol = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_subtitle = nullptr;
    BatteryView* m_battery = nullptr;
    DeviceStatusBanner* m_banner = nullptr;
    // Each made when first needed, then hidden while not needed.
    QWidget* m_storageBlock = nullptr;
    QHBoxLayout* m_storageLine = nullptr;
    PlainLabel* m_storageSummary = nullptr;
    StorageInfoButton* m_infoButton = nullptr;
    UsageBar* m_usageBar = nullptr;
};
