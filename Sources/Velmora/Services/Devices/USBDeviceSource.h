#pragma once

#include "Services/Devices/USBDeviceRecord.h"

#include <QList>

// The devices attached to the USB bus right now, in the system's order. The device scan reads them
// on every refresh; tests feed their own records.
class USBDeviceSource {
public:
    virtual ~USBDeviceSource() = default;
    // Never fails: a bus that cannot be read gives an empty list.
    virtual QList<USBDeviceRecord> attachedDevices() = 0;
};
