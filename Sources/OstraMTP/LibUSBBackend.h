#pragma once

#include "USBBackend.h"

#include <memory>
#include <mutex>

struct libusb_context;

// The USB backend on libusb-1.0. Its context is made on first use (a failed libusb_init is reported as
// that call's status and tried again on the next one) and lives until the backend and every handle it
// opened are gone. Safe to use from several threads.
class LibUSBBackend : public USBBackend {
public:
    LibUSBBackend() = default;
    LibUSBBackend(const LibUSBBackend&) = delete;
    LibUSBBackend& operator=(const LibUSBBackend&) = delete;

    // The one backend that transports made without a backend of their own share.
    static std::shared_ptr<LibUSBBackend> shared();

    DeviceList listDevices() override;
    // Finds the device again by its bus and address (LIBUSB_ERROR_NO_DEVICE when it has gone) and opens
    // it with libusb's automatic kernel-driver detaching switched on where the platform has it.
    OpenResult open(const DeviceDescription& device) override;

private:
    // The context, or a null pointer with libusb_init's status.
    std::shared_ptr<libusb_context> context(int& status);

    std::mutex m_mutex;
    std::shared_ptr<libusb_context> m_context;
};
