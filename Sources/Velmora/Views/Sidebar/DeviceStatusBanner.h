#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Sidebar/DeviceStatusBannerModel.h"
#include "Views/Components/RoundedPanel.h"

#include <optional>

class DeviceManager;
class QPushButton;

// The state line under a device's name (see DeviceStatusBannerModel for which state shows). It follows
// the device manager's conflict flag on its own; its one action, "Release USB Lock", is asked for
// through releaseRequested, which the sidebar carries out.
class DeviceStatusBanner : public RoundedPanel {
    Q_OBJECT

public:
    DeviceStatusBanner(DeviceManager& deviceManager, const std::optional<DeviceInfo>& device,
        bool isDataAccessible, QWidget* parent = nullptr);

    const DeviceStatusBannerModel& model() const { return m_model; }
    // "Release USB Lock" while the port banner shows, else null.
    QPushButton* releaseButton() const { return m_releaseButton; }
    // A newer record of the device: the banner is built again only when what it shows changes.
    void setDevice(const std::optional<DeviceInfo>& device, bool isDataAccessible);

signals:
    void releaseRequested();

private:
    void rebuild();
    void clearContent();
    void buildPortLocked();
    void buildLocked();
    void buildChargingOnly();
    void buildMode();

    DeviceManager& m_deviceManager;
    std::optional<DeviceInfo> m_device;
    bool m_isDataAccessible;
    DeviceStatusBannerModel m_model;
    QPushButton* m_releaseButton = nullptr;
};
