#include "USBInterfaceClaim.h"

#include <utility>

USBInterfaceClaim::USBInterfaceClaim(USBDeviceHandle& device, std::uint8_t interfaceNumber)
    : m_device(&device)
    , m_interfaceNumber(interfaceNumber)
{
}

USBInterfaceClaim::~USBInterfaceClaim()
{
    release();
}

USBInterfaceClaim::USBInterfaceClaim(USBInterfaceClaim&& other) noexcept
    : m_device(std::exchange(other.m_device, nullptr))
    , m_interfaceNumber(other.m_interfaceNumber)
{
}

USBInterfaceClaim& USBInterfaceClaim::operator=(USBInterfaceClaim&& other) noexcept
{
    if (this != &other) {
        release();
        m_device = std::exchange(other.m_device, nullptr);
        m_interfaceNumber = other.m_interfaceNumber;
    }
    return *this;
}

void USBInterfaceClaim::release() noexcept
{
    if (USBDeviceHandle* device = std::exchange(m_device, nullptr))
        device->releaseInterface(m_interfaceNumber);
}
