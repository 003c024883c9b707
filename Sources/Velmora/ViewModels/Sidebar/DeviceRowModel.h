#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Sidebar/BatteryIndicator.h"

#include <QString>

#include <optional>

// What one row of the sidebar's device section shows of a device. Names and makers come from the
// device and are shown as plain text.
struct DeviceRowModel {
    // How full the device is, for the row's bar: used = total - min(total, free).
    struct Usage {
        double used = 0;
        double total = 0;
        bool operator==(const Usage&) const = default;
    };

    QString platformSymbol; // "iphone.gen3" or "smartphone"
    QString name;
    QString subtitle; // "<maker> • <link>"
    std::optional<BatteryIndicator> battery;
    bool isDataAccessible = false;
    std::optional<QString> storageSummary;
    // The explanation of the free figure belongs to iOS devices only.
    bool showsStorageInfoButton = false;
    // Only with both device-wide figures and a total of at least one byte.
    std::optional<Usage> usage;

    static DeviceRowModel make(const DeviceInfo& device);

    bool operator==(const DeviceRowModel&) const = default;
};
