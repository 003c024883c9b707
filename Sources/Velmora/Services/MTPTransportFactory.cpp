/*
 * Returns a factory that creates a new USB MTP transport for a device, chosen by its vendor and
 * product IDs.
 */
#include "MTPTransportFactory.h"

#include <OstraMTP/USBMTPTransport.h>

MTPTransportFactory usbMTPTransportFactory()
{
    return [](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
        return std::make_shared<USBMTPTransport>(device.vendorId, device.productId);
    };
}
