/*
 * These are the fake bus's operations. Devices are owned in m_devices in the order they were
 * added. listDevices() and open() write to the same log that every FakeUSBDevice appends to, so
 * the log interleaves bus and device calls in the order they happened. open() matches a device by
 * bus number and address alone, and the query methods add up what each device reports.
 */
#include "FakeUSBBackend.h"

#include <libusb.h>

// The braces fill the description in member order: vendor and product IDs, bus, and address. Then
// comes one interface, numbered 0, of class 6, subclass 1, protocol 1, with three endpoints given
// as address, transfer type (2 bulk, 3 interrupt) and max packet size, and its name. Last is a
// port path holding only deviceAddress.
USBBackend::DeviceDescription FakeUSBBackend::phone(std::uint16_t vendorID, std::uint16_t productID,
    std::uint8_t busNumber, std::uint8_t deviceAddress, std::uint16_t packetSize)
{
    return { vendorID, productID, busNumber, deviceAddress,
        { { 0, 0, 6, 1, 1, { { 0x81, 0x02, packetSize }, { 0x02, 0x02, packetSize }, { 0x83, 0x03, 28 } },
            "MTP" } },
        { deviceAddress } };
}

FakeUSBDevice& FakeUSBBackend::addDevice(DeviceDescription description)
{
    // unique_ptr keeps each device at a fixed address, so the reference returned here stays valid
    // as more devices are added.
    m_devices.push_back(std::make_unique<FakeUSBDevice>(std::move(description), m_log));
    return *m_devices.back();
}

USBBackend::DeviceList FakeUSBBackend::listDevices()
{
    m_log.push_back("list");
    // The list attempt is logged even when it fails, and a failure returns no devices at all.
    if (m_listStatus != LIBUSB_SUCCESS)
        return { m_listStatus, {} };
    DeviceList list { LIBUSB_SUCCESS, {} };
    for (const std::unique_ptr<FakeUSBDevice>& device : m_devices)
        list.devices.push_back(device->description());
    return list;
}

USBBackend::OpenResult FakeUSBBackend::open(const DeviceDescription& device)
{
    for (const std::unique_ptr<FakeUSBDevice>& candidate : m_devices) {
        const DeviceDescription& description = candidate->description();
        // Vendor and product IDs are ignored, so a description kept from an earlier list still
        // opens the device. An address not on the bus ends in LIBUSB_ERROR_NO_DEVICE.
        if (description.busNumber != device.busNumber || description.deviceAddress != device.deviceAddress)
            continue;
        m_log.push_back("open " + candidate->name());
        // A scripted open failure is logged just like a successful open but hands out no handle,
        // so the device's open-handle count stays unchanged.
        if (candidate->openStatus() != LIBUSB_SUCCESS)
            return { candidate->openStatus(), nullptr };
        return { LIBUSB_SUCCESS, candidate->openHandle() };
    }
    m_log.push_back("open missing device");
    return { LIBUSB_ERROR_NO_DEVICE, nullptr };
}

std::vector<std::string> FakeUSBBackend::calls(std::string_view prefix) const
{
    std::vector<std::string> matching;
    for (const std::string& entry : m_log)
        if (entry.starts_with(prefix))
            matching.push_back(entry);
    return matching;
}

std::vector<std::string> FakeUSBBackend::violations() const
{
    std::vector<std::string> all;
    // Violations come device by device, in the order the devices were added.
    for (const std::unique_ptr<FakeUSBDevice>& device : m_devices)
        all.insert(all.end(), device->violations().begin(), device->violations().end());
    return all;
}

int FakeUSBBackend::openHandleCount() const
{
    int count = 0;
    for (const std::unique_ptr<FakeUSBDevice>& device : m_devices)
        count += device->openHandleCount();
    return count;
}
