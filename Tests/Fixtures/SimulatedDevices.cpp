/*
 * Backs a DeviceManager with test doubles: iOS details go through the lockdown path to the
 * simulated device, while Android phones are records in a fed USB source with their details in a
 * shared, mutex-guarded map.
 */
#include "SimulatedDevices.h"

#include "Services/Devices/DeviceScanner.h"

#include <chrono>

SimulatedDevices::SimulatedDevices() = default;

USBDeviceRecord SimulatedDevices::androidRecord(const QString& serial, const QString& product)
{
    // The location is "1-" and a number from 2 to 101 taken from the serial's hash, so two serials
    // may share one.
    return { QStringLiteral("1-%1").arg(qHash(serial) % 100 + 2), 0x18D1, 0x4EE1, QStringLiteral("Google"),
        product, serial };
}

void SimulatedDevices::plugAndroidPhone(
    const QString& serial, const QString& product, const LiveDeviceInfo& details)
{
    {
        // Details go in before the record, so a scan that sees the new record can already find
        // them.
        const std::lock_guard lock(m_android->mutex);
        m_android->bySerial.insert(serial, details);
    }
    QList<USBDeviceRecord> records = m_usb->attachedDevices();
    records.append(androidRecord(serial, product));
    m_usb->setRecords(records);
}

void SimulatedDevices::unplugAndroidPhones()
{
    m_usb->setRecords({});
    const std::lock_guard lock(m_android->mutex);
    m_android->bySerial.clear();
}

DeviceManagerDependencies SimulatedDevices::dependencies() const
{
    DeviceManagerDependencies result;
    result.scanner = std::make_shared<DeviceScanner>(m_usb, [](const QString&) { return false; });
    result.isConflictingAppRunning = [] { return false; };
    result.isAdbDeviceConnected = [](const std::optional<QString>&) { return false; };
    result.fetchIOSDetails = &DeviceManagerDependencies::fetchIOSDetailsOverLockdown;
    // The lambda owns a copy of the shared pointer; a phone with no stored details gets a default
    // LiveDeviceInfo.
    result.fetchAndroidDetails = [android = m_android](const DeviceInfo& device) {
        const std::lock_guard lock(android->mutex);
        return android->bySerial.value(device.serialNumber.value_or(device.udid));
    };
    result.listRefreshInterval = std::chrono::hours(1);
    result.storageRefreshInterval = std::chrono::hours(1);
    return result;
}
