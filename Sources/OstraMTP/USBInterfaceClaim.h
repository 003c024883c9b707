#pragma once

#include "USBDeviceHandle.h"

#include <cstdint>

// Owns one claimed interface of an opened device and releases it when it goes, so that no failure leaves
// a phone's interface held. The device handle must outlive the claim.
class USBInterfaceClaim {
public:
    // Takes over an interface that `device` has already claimed.
    USBInterfaceClaim(USBDeviceHandle& device, std::uint8_t interfaceNumber);
    ~USBInterfaceClaim();
    USBInterfaceClaim(USBInterfaceClaim&& other) noexcept;
    USBInterfaceClaim& operator=(USBInterfaceClaim&& other) noexcept;
    USBInterfaceClaim(const USBInterfaceClaim&) = delete;
    USBInterfaceClaim& operator=(const USBInterfaceClaim&) = delete;

    std::uint8_t interfaceNumber() const { return m_interfaceNumber; }
    // Releases now; does nothing when already released.
    void release() noexcept;

private:
    USBDeviceHandle* m_device;
    std::uint8_t m_interfaceNumber;
};
