/*
 * Watches USB arrivals and departures through one libusb hot-plug callback registered on the
 * monitor's own context. start registers the callback and then starts a thread that keeps pumping
 * libusb events. Inside that pumping libusb calls the callback, which forwards to the stored
 * handler unless a stop is under way. stop sets the stopping flag, deregisters the callback, wakes
 * the thread, joins it and only then clears the handler. start and stop take the mutex, and the
 * destructor runs stop.
 */
#include "LibUSBHotplugMonitor.h"

#include "Platform/DiagnosticsLogger.h"

#include <libusb.h>
#include <utility>

void LibUSBHotplugMonitor::ContextDeleter::operator()(libusb_context* context) const
{
    libusb_exit(context);
}

LibUSBHotplugMonitor::LibUSBHotplugMonitor() = default;

LibUSBHotplugMonitor::~LibUSBHotplugMonitor()
{
    stop();
}

bool LibUSBHotplugMonitor::isWatching() const
{
    const std::lock_guard lock(m_mutex);
    return m_eventThread.joinable();
}

bool LibUSBHotplugMonitor::start(ChangeHandler onChange)
{
    const std::lock_guard lock(m_mutex);
    // Already watching: the first handler is kept and onChange is dropped.
    if (m_eventThread.joinable())
        return true;
    // Checked before any context is made, so a system without hot-plug support gets no libusb
    // context.
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return false;
    // The context outlives a stop and is reused by the next start; it is freed only with the
    // monitor.
    if (!m_context) {
        libusb_context* context = nullptr;
        const int result = libusb_init(&context);
        if (result != LIBUSB_SUCCESS) {
            qCWarning(
                DiagnosticsLogger::shared().usb, "libusb could not start: %s", libusb_error_name(result));
            return false;
        }
        m_context.reset(context);
    }

    // Set before the thread exists, so the event thread never sees a half-assigned handler.
    m_handler = std::move(onChange);
    // No enumeration flag: the devices already attached are the scans' business, not a change.
    const auto callback = [](libusb_context*, libusb_device*, libusb_hotplug_event, void* monitor) -> int {
        static_cast<LibUSBHotplugMonitor*>(monitor)->notifyChange();
        // A non-zero return would make libusb deregister the callback.
        return 0; // stay registered
    };
    libusb_hotplug_callback_handle handle = 0;
    const int result = libusb_hotplug_register_callback(m_context.get(),
        LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
        LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, callback, this,
        &handle);
    if (result != LIBUSB_SUCCESS) {
        qCWarning(DiagnosticsLogger::shared().usb, "USB hotplug registration failed: %s",
            libusb_error_name(result));
        // A failed start leaves no handler behind; the context is kept for the next attempt.
        m_handler = nullptr;
        return false;
    }
    m_callbackHandle = handle;
    // Must be reset before the thread starts, or after an earlier stop the loop would exit at
    // once.
    m_stopping = false;
    m_eventThread = std::thread([this] { handleEvents(); });
    return true;
}

void LibUSBHotplugMonitor::stop()
{
    const std::lock_guard lock(m_mutex);
    if (!m_eventThread.joinable())
        return;
    // Set first, so a callback that libusb still delivers during teardown is dropped by
    // notifyChange.
    m_stopping = true;
    libusb_hotplug_deregister_callback(m_context.get(), m_callbackHandle);
    // Wakes the event thread out of its wait so that it sees the flag at once.
    libusb_interrupt_event_handler(m_context.get());
    // Joined before the handler is cleared, so the event thread can never call an emptied handler.
    m_eventThread.join();
    m_handler = nullptr;
}

void LibUSBHotplugMonitor::handleEvents()
{
    while (!m_stopping) {
        // The time limit is only a safety net: stop() interrupts the wait.
        timeval timeLimit { 1, 0 };
        // Callbacks run on this thread, inside this call.
        libusb_handle_events_timeout_completed(m_context.get(), &timeLimit, nullptr);
    }
}

void LibUSBHotplugMonitor::notifyChange()
{
    // Reads m_handler without the mutex. This relies on the handler being set before the thread
    // starts and cleared only after it is joined.
    if (!m_stopping && m_handler)
        m_handler();
}
