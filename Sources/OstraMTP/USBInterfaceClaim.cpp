/*
 * Keeps a process-wide multiset of device key and interface number pairs under one mutex, so that
 * a claim with a non-empty key is counted from construction until release and isHeldInThisProcess
 * can ask whether any such claim is live. A multiset lets two claims of one pair coexist, each
 * release removing one entry. Moving hands over the device pointer and leaves the source released,
 * so only one object releases the interface.
 */
#include "USBInterfaceClaim.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

using ClaimKey = std::pair<std::string, std::uint8_t>;

std::mutex& claimsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Every claim of this process that was made known, by device key and interface number.
std::multiset<ClaimKey>& claimsInThisProcess()
{
    static std::multiset<ClaimKey> claims;
    return claims;
}

} // namespace

USBInterfaceClaim::USBInterfaceClaim(
    USBDeviceHandle& device, std::uint8_t interfaceNumber, std::string deviceKey)
    : m_device(&device)
    , m_interfaceNumber(interfaceNumber)
    , m_deviceKey(std::move(deviceKey))
{
    // An empty key keeps the claim unregistered; release skips the multiset for it in the same
    // way.
    if (m_deviceKey.empty())
        return;
    const std::lock_guard lock(claimsMutex());
    claimsInThisProcess().emplace(m_deviceKey, m_interfaceNumber);
}

USBInterfaceClaim::~USBInterfaceClaim()
{
    release();
}

USBInterfaceClaim::USBInterfaceClaim(USBInterfaceClaim&& other) noexcept
    : m_device(std::exchange(other.m_device, nullptr))
    , m_interfaceNumber(other.m_interfaceNumber)
    , m_deviceKey(std::move(other.m_deviceKey))
{
}

USBInterfaceClaim& USBInterfaceClaim::operator=(USBInterfaceClaim&& other) noexcept
{
    if (this != &other) {
        // The interface this claim holds is let go before the other's is taken over.
        release();
        m_device = std::exchange(other.m_device, nullptr);
        m_interfaceNumber = other.m_interfaceNumber;
        m_deviceKey = std::move(other.m_deviceKey);
    }
    return *this;
}

void USBInterfaceClaim::release() noexcept
{
    // Nulling the pointer first makes a second release, or a moved-from object's destructor, do
    // nothing.
    USBDeviceHandle* device = std::exchange(m_device, nullptr);
    if (!device)
        return;
    device->releaseInterface(m_interfaceNumber);
    if (m_deviceKey.empty())
        return;
    const std::lock_guard lock(claimsMutex());
    std::multiset<ClaimKey>& claims = claimsInThisProcess();
    // Erasing by iterator removes one entry, leaving any other claim of the same pair counted.
    if (const auto found = claims.find({ m_deviceKey, m_interfaceNumber }); found != claims.end())
        claims.erase(found);
}

bool USBInterfaceClaim::isHeldInThisProcess(const std::string& deviceKey, std::uint8_t interfaceNumber)
{
    const std::lock_guard lock(claimsMutex());
    return claimsInThisProcess().count({ deviceKey, interfaceNumber }) > 0;
}
