#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

// An opened USB device. Destroying the handle closes the device; statuses are libusb's codes (0 for
// success, a negative LIBUSB_ERROR_* value otherwise).
class USBDeviceHandle {
public:
    struct TransferResult {
        int status;
        // Bytes moved, also when the transfer failed part way (e.g. a time-out after some packets).
        std::size_t transferred;
    };

    virtual ~USBDeviceHandle() = default;

    // Claims the interface for this handle, first detaching a kernel driver bound to it. Another handle
    // or process holding the interface gives LIBUSB_ERROR_BUSY.
    virtual int claimInterface(std::uint8_t interfaceNumber) = 0;
    virtual int setAlternateSetting(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) = 0;
    virtual void releaseInterface(std::uint8_t interfaceNumber) noexcept = 0;

    // One bulk transfer. A read ends when the buffer is full, at a short or zero-length packet, or at the
    // time-out; ask for multiples of the endpoint's maximum packet size or a longer packet overflows.
    virtual TransferResult bulkRead(
        std::uint8_t endpoint, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
        = 0;
    // One bulk transfer; an empty buffer sends a zero-length packet.
    virtual TransferResult bulkWrite(
        std::uint8_t endpoint, std::span<const std::uint8_t> data, std::chrono::milliseconds timeout)
        = 0;
    // Clears a halt (stall) on the host and on the device, resetting the endpoint's data toggle.
    virtual int clearHalt(std::uint8_t endpoint) = 0;
    // One control transfer on endpoint 0. Bit 7 of `requestType` set: the device fills `data`; clear: the
    // device is sent `data`. `transferred` counts the data stage's bytes.
    virtual TransferResult controlTransfer(std::uint8_t requestType, std::uint8_t request,
        std::uint16_t value, std::uint16_t index, std::span<std::uint8_t> data,
        std::chrono::milliseconds timeout)
        = 0;
};
