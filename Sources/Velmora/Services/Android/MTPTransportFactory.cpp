/*
 * Supplies the factory that gives each call a new USB transport for the device.
 */
#include "MTPTransportFactory.h"

#include <OstraMTP/USBMTPTransport.h>

MTPTransportFactory usbMTPTransportFactory()
{
    return [](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
        std::optional<USBDeviceLocation> location;
        // The location is parsed from its kernel name; without one it stays empty.
        if (device.usbLocation)
            location = USBDeviceLocation::fromKernelName(device.usbLocation->toStdString());
        return std::make_shared<USBMTPTransport>(location, device.vendorId, device.productId);
    };
}
