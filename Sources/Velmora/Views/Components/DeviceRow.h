#pragma once

#include "Models/DeviceInfo.h"
#include "ViewModels/DeviceRowModel.h"
#include "Views/Components/RoundedPanel.h"

class DeviceManager;
class DeviceStatusBanner;

// One row of the sidebar's device section: platform symbol, name, maker and link, battery, the
// device's status banner and, when the figures are known, its storage line and bar. A click anywhere
// on it asks for the device (clicked); the sidebar decides what that selects.
class DeviceRow : public RoundedPanel {
    Q_OBJECT

public:
    DeviceRow(DeviceManager& deviceManager, const DeviceInfo& device, QWidget* parent = nullptr);

    const DeviceInfo& device() const { return m_device; }
    const DeviceRowModel& model() const { return m_model; }
    DeviceStatusBanner* banner() const { return m_banner; }

    // Drawn as the list's selected row.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void clicked();
    void releaseUSBLockRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* createHeader();
    QWidget* createStorageBlock();

    DeviceInfo m_device;
    DeviceRowModel m_model;
    DeviceStatusBanner* m_banner = nullptr;
    bool m_selected = false;
};
