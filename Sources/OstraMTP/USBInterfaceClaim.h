#pragma once

#include "USBDeviceHandle.h"

#include <cstdint>
#include <string>

// Owns one claimed interface of an opened device and releases it when it goes, so that no failure leaves
// a phone's interface held. The device handle must outlive the claim.
//
// The claims of this process are known by the device they were made on, so that an interface found
// busy can be told apart: held by this process (another of its sessions, which will let go of it), or
// by another program.
class USBInterfaceClaim {
public:
    // Takes over an interface that `device` has already claimed. deviceKey names the device among all
    // that this process may open (empty: the claim is not made known).
    USBInterfaceClaim(USBDeviceHandle& device, std::uint8_t interfaceNumber, std::string deviceKey = {});
    ~USBInterfaceClaim();
    USBInterfaceClaim(USBInterfaceClaim&& other) noexcept;
    USBInterfaceClaim& operator=(USBInterfaceClaim&& other) noexcept;
    USBInterfaceClaim(const USBInterfaceClaim&) = delete;
    USBInterfaceClaim& operator=(const USBInterfaceClaim&) = delete;

    std::uint8_t interfaceNumber() const { return m_interfaceNumber; }
    // Releases now; does nothing when already released.
    void release() noexcept;

    // Whether a claim of this process holds the interface of the device of that key now.
    static bool isHeldInThisProcess(const std::string& deviceKey, std::uint8_t interfaceNumber);

private:
    USBDeviceHandle* m_device;
    std::uint8_t m_interfaceNumber;
    std::string m_deviceKey;
};
