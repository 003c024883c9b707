#pragma once

#include "Models/Devices/StorageVolume.h"

#include <QList>

#include <optional>

// The figures of an Android phone that the sidebar shows and that change while it is attached.
struct LiveDeviceInfo {
    std::optional<int> battery; // percent; absent when it could not be read
    QList<StorageVolume> volumes; // in the phone's order; empty when none could be read
    // The phone served another session of the application, so it was not read over MTP: what the
    // figures showed before still holds.
    bool phoneInUse = false;

    bool operator==(const LiveDeviceInfo&) const = default;
};
