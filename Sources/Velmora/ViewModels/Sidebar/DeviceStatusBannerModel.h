#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Sidebar/BatteryIndicator.h"
#include "ViewModels/Components/SemanticColor.h"

#include <QString>

#include <optional>

// What the state line of one device row says: the one thing that matters most for that device now.
// The first state that applies wins: another application holds the USB port (Android phones only,
// and the flag is one for the whole application), the device is locked, an Android phone is attached
// for charging only, else the active access mode with the battery level.
struct DeviceStatusBannerModel {
    enum class Kind { none, usbPortLocked, locked, chargingOnly, mode };

    static inline const QString portLockedTitle = QStringLiteral("USB Port Locked by Another App");
    static inline const QString portLockedMessage = QStringLiteral(
        "Android File Transfer is running in the background. Click below to release the USB port.");
    static inline const QString releaseButtonTitle = QStringLiteral("Release USB Lock");
    static inline const QString lockedMessage = QStringLiteral("Device is locked. Please unlock screen.");
    static inline const QString chargingOnlyTitle = QStringLiteral("Charging Only / No Data Access");
    static inline const QString chargingOnlyMessage
        = QStringLiteral("Select 'File Transfer' (MTP) in your phone's USB notification to access files.");

    Kind kind = Kind::none;
    // The mode banner's parts; empty for the other kinds.
    QString modeSymbol;
    SemanticColor modeColor = SemanticColor::accent;
    QString modeText;
    std::optional<BatteryIndicator> battery;

    // isDataAccessible is what the row passes: the device's own isDataAccessible().
    static DeviceStatusBannerModel make(
        const std::optional<DeviceInfo>& device, bool isDataAccessible, bool hasUSBConflict);

    bool operator==(const DeviceStatusBannerModel&) const = default;
};
