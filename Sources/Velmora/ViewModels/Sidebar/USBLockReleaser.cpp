/*
 * Runs the Release USB Lock steps through two replaceable callables; the default constructor binds
 * them to the shared Android file service.
 */
#include "USBLockReleaser.h"

#include "Services/Android/DeviceFileService.h"
#include "Services/Devices/DeviceManager.h"

USBLockReleaser::USBLockReleaser()
    : USBLockReleaser([] { DeviceFileService::shared().killConflictingAgents(); },
        [] { return DeviceFileService::shared().isConflictingAppRunning(); })
{
}

USBLockReleaser::USBLockReleaser(Action killConflictingAgents, Check isConflictingAppRunning)
    : m_killConflictingAgents(std::move(killConflictingAgents))
    , m_isConflictingAppRunning(std::move(isConflictingAppRunning))
{
}

void USBLockReleaser::release(DeviceManager& deviceManager) const
{
    m_killConflictingAgents();
    // The flag comes from a fresh check made after the stop, so it stays true while the
    // conflicting application survives.
    deviceManager.setHasUSBConflict(m_isConflictingAppRunning());
    deviceManager.refreshDeviceList(true);
}
