#pragma once

#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/SimulatedIOSDevice.h"
#include "Models/Devices/LiveDeviceInfo.h"
#include "Services/Devices/DeviceManagerDependencies.h"
#include "Services/Devices/USBDeviceRecord.h"

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

// The attached devices a DeviceManager sees in view tests and in the pictures: iOS devices of the
// simulated usbmuxd (names and storage read over its lockdown service), and Android phones fed as USB
// records with fixed battery and volumes. There is no adb tool, no other application holding a phone
// and no hot-plug monitor, and the timers are an hour long: lists change on usbmuxd events and on
// refreshes that the code under test asks for.
//
// Only one may exist at a time (it holds the simulated usbmuxd).
class SimulatedDevices {
public:
    SimulatedDevices();

    SimulatedIOSDevice& ios() { return m_ios; }

    // A phone by its serial number, taken for an Android phone by its vendor (Google's by default).
    void plugAndroidPhone(const QString& serial, const QString& product, const LiveDeviceInfo& details);
    void unplugAndroidPhones();

    // Dependencies for a DeviceManager over these devices; they stay usable while this object lives.
    DeviceManagerDependencies dependencies() const;

    static USBDeviceRecord androidRecord(const QString& serial, const QString& product);

private:
    struct AndroidDetails {
        std::mutex mutex;
        QHash<QString, LiveDeviceInfo> bySerial;
    };

    SimulatedIOSDevice m_ios;
    std::shared_ptr<FedUSBDeviceSource> m_usb = std::make_shared<FedUSBDeviceSource>();
    std::shared_ptr<AndroidDetails> m_android = std::make_shared<AndroidDetails>();
};
