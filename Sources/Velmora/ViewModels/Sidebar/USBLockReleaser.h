#pragma once

#include <functional>

class DeviceManager;

// The "Release USB Lock" action: ends the applications that hold an Android phone's USB interface,
// asks again whether one still runs (that answer becomes the manager's conflict flag, so the port
// banner stays while the application survives) and rescans with fresh details. Each step waits for
// the one before; the stop commands and the check are short child processes.
class USBLockReleaser {
public:
    using Action = std::function<void()>;
    using Check = std::function<bool()>;

    // Through the shared Android file service.
    USBLockReleaser();
    USBLockReleaser(Action killConflictingAgents, Check isConflictingAppRunning);

    void release(DeviceManager& deviceManager) const;

private:
    Action m_killConflictingAgents;
    Check m_isConflictingAppRunning;
};
