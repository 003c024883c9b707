#pragma once

#include <functional>

// Tells when any USB device arrives or leaves. The device manager rescans on every such change without
// looking at which device it was; tests trigger changes themselves.
class USBHotplugMonitor {
public:
    // Called on the monitor's own thread, once per arrival or departure; it must not block.
    using ChangeHandler = std::function<void()>;

    virtual ~USBHotplugMonitor() = default;

    // Starts watching; false when the system cannot report hot-plug changes (nothing is then watched).
    // A second start while watching keeps the first handler and returns true.
    virtual bool start(ChangeHandler onChange) = 0;
    // Stops watching; once it returns the handler is never called again. Harmless when not watching.
    virtual void stop() = 0;
};
