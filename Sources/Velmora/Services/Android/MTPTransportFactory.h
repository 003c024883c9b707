#pragma once

#include "Models/Devices/DeviceInfo.h"

#include <OstraMTP/MTPTransportProtocol.h>

#include <functional>
#include <memory>

// Makes the transport for one MTP call to a phone. The file service makes a fresh one for every call and
// lets it go when the call ends, which frees the phone's USB interface. Tests hand the service a factory
// whose transports a simulated phone answers.
using MTPTransportFactory = std::function<std::shared_ptr<MTPTransportProtocol>(const DeviceInfo& device)>;

// The real factory: a libusb transport for the phone at the device's USB location, or, for a record
// without one, for its vendor and product identifiers. Opens nothing until the client opens its session.
MTPTransportFactory usbMTPTransportFactory();
