#pragma once

#include "Services/Devices/USBHotplugMonitor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

struct libusb_context;

// libusb's hot-plug callbacks for every USB device (arrive and leave), delivered on an event thread of
// the monitor's own. Devices already attached when watching starts are not reported.
class LibUSBHotplugMonitor : public USBHotplugMonitor {
public:
    LibUSBHotplugMonitor();
    ~LibUSBHotplugMonitor() override;

    LibUSBHotplugMonitor(const LibUSBHotplugMonitor&) = delete;
    LibUSBHotplugMonitor& operator=(const LibUSBHotplugMonitor&) = delete;

    bool start(ChangeHandler onChange) override;
    void stop() override;

    bool isWatching() const;

private:
    struct ContextDeleter {
        void operator()(libusb_context* context) const;
    };

    void handleEvents();
    void notifyChange();

    mutable std::mutex m_mutex; // guards start and stop against each other
    std::unique_ptr<libusb_context, ContextDeleter> m_context; // made on first start
    ChangeHandler m_handler; // set before the event thread starts, cleared after it ends
    int m_callbackHandle = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_eventThread;
};
