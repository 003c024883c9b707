#pragma once

#include "FakeUSBBackend.h"
#include "SimulatedMTPResponder.h"

#include <OstraMTP/MockMTPTransport.h>
#include <OstraMTP/USBBackend.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A phone on a USB bus, reached through the USB backend seam the way the libusb transport reaches a real
// one: a scripted USB device (FakeUSBDevice, whole packets, zero-length packets, the still-image class
// requests) whose MTP function is the simulated phone, over the one connection a cable gives. Like the
// kernel, it gives the phone's MTP interface to one claim at a time: a claim through another handle
// while one holds it is refused with LIBUSB_ERROR_BUSY.
//
// Unlike FakeUSBBackend it may be used from several threads at once, as the application's transports
// are. The phone answers each OUT transfer on the thread that sent it, outside the bus's lock, so a
// command the phone holds (holdCommand) holds only its own sender: other threads still find the
// interface busy. The responder must outlive the bus.
class SimulatedUSBPhone : public USBBackend {
public:
    SimulatedUSBPhone(SimulatedMTPResponder& phone, std::uint16_t vendorID, std::uint16_t productID);
    ~SimulatedUSBPhone() override;
    SimulatedUSBPhone(const SimulatedUSBPhone&) = delete;
    SimulatedUSBPhone& operator=(const SimulatedUSBPhone&) = delete;

    DeviceList listDevices() override;
    OpenResult open(const DeviceDescription& device) override;

    // Claims of the phone's interface refused because another handle held it.
    int busyClaims() const;
    int openHandleCount() const;
    // Misuse of the device (see FakeUSBDevice::violations()).
    std::vector<std::string> violations() const;

private:
    class Handle;
    struct ControlRequest {
        std::uint8_t request;
        std::vector<std::uint8_t> data;
    };

    // What the device passed on while the lock was held goes to the phone, without the lock; the phone's
    // answers are then queued on the device.
    void passToPhone(std::vector<std::vector<std::uint8_t>> transfers, std::vector<ControlRequest> controls);

    mutable std::mutex m_mutex;
    SimulatedMTPResponder& m_phone;
    FakeUSBBackend m_bus;
    FakeUSBDevice* m_device;
    // The phone's end of the cable: one connection, whichever handle claimed the interface.
    std::shared_ptr<MockMTPTransport> m_phoneSide;
    std::vector<std::vector<std::uint8_t>> m_arrivedTransfers;
    std::vector<ControlRequest> m_arrivedControls;
    int m_busyClaims = 0;
};
