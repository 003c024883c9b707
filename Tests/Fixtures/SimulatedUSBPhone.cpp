/*
 * Bridges a scripted USB device on a fake bus and the simulated MTP phone, so the phone can be
 * reached from several threads. Each device handle opened on the bus is wrapped in a Handle that
 * runs every device call under the bus's mutex. Observers set in the constructor collect the OUT
 * transfers and control requests the device takes in during a bulk write or control transfer. The
 * handle then takes them out, drops the lock, and hands them to passToPhone, which feeds them to
 * the phone's transport and queues the phone's answers on the IN endpoint under the lock again.
 */
#include "SimulatedUSBPhone.h"

#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/USBDeviceHandle.h>
#include <cstddef>
#include <libusb.h>
#include <utility>

namespace {

// IN endpoint 1 in USB addressing (bit 7 set); every answer the phone queues goes here for the
// host's bulk reads.
constexpr std::uint8_t inEndpoint = 0x81;

} // namespace

// A handle of the scripted device, used under the bus's lock; what reaches the phone is passed on after.
class SimulatedUSBPhone::Handle final : public USBDeviceHandle {
public:
    Handle(SimulatedUSBPhone& bus, std::unique_ptr<USBDeviceHandle> device)
        : m_bus(bus)
        , m_device(std::move(device))
    {
    }
    ~Handle() override
    {
        // The wrapped handle touches the bus when it closes, so it is destroyed under the same
        // lock as every other device call.
        const std::lock_guard lock(m_bus.m_mutex);
        m_device.reset();
    }

    int claimInterface(std::uint8_t interfaceNumber) override
    {
        const std::lock_guard lock(m_bus.m_mutex);
        const int status = m_device->claimInterface(interfaceNumber);
        // A second handle's claim while another holds the interface comes back busy; that is
        // counted here for busyClaims().
        if (status == LIBUSB_ERROR_BUSY)
            ++m_bus.m_busyClaims;
        return status;
    }
    int setAlternateSetting(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override
    {
        const std::lock_guard lock(m_bus.m_mutex);
        return m_device->setAlternateSetting(interfaceNumber, alternateSetting);
    }
    void releaseInterface(std::uint8_t interfaceNumber) noexcept override
    {
        const std::lock_guard lock(m_bus.m_mutex);
        m_device->releaseInterface(interfaceNumber);
    }
    TransferResult bulkRead(
        std::uint8_t endpoint, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override
    {
        const std::lock_guard lock(m_bus.m_mutex);
        return m_device->bulkRead(endpoint, buffer, timeout);
    }
    TransferResult bulkWrite(
        std::uint8_t endpoint, std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_bus.m_mutex);
        const TransferResult result = m_device->bulkWrite(endpoint, data, timeout);
        // Emptying the list while still locked hands each transfer to the phone once; unlocking
        // before passToPhone means a command the phone holds blocks only this sender, not the bus.
        std::vector<std::vector<std::uint8_t>> transfers = std::exchange(m_bus.m_arrivedTransfers, {});
        lock.unlock();
        m_bus.passToPhone(std::move(transfers), {});
        return result;
    }
    int clearHalt(std::uint8_t endpoint) override
    {
        const std::lock_guard lock(m_bus.m_mutex);
        return m_device->clearHalt(endpoint);
    }
    TransferResult controlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
        std::uint16_t index, std::span<std::uint8_t> data, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_bus.m_mutex);
        const TransferResult result
            = m_device->controlTransfer(requestType, request, value, index, data, timeout);
        // Control requests are taken out and passed on the same way as bulk transfers, so a cancel
        // or reset reaches the phone outside the lock.
        std::vector<ControlRequest> controls = std::exchange(m_bus.m_arrivedControls, {});
        lock.unlock();
        m_bus.passToPhone({}, std::move(controls));
        return result;
    }

private:
    SimulatedUSBPhone& m_bus;
    std::unique_ptr<USBDeviceHandle> m_device;
};

SimulatedUSBPhone::SimulatedUSBPhone(
    SimulatedMTPResponder& phone, std::uint16_t vendorID, std::uint16_t productID)
    : m_phone(phone)
    , m_device(&m_bus.addDevice(FakeUSBBackend::phone(vendorID, productID)))
    , m_phoneSide(phone.makeTransport())
{
    // This one phone-side transport serves every handle, so a handle opened later still talks to
    // the same session, as over one cable.
    m_phoneSide->open();
    // Both run under the lock, inside the device's own operation.
    m_device->setTransferObserver([this](std::uint8_t, const std::vector<std::uint8_t>& transfer) {
        m_arrivedTransfers.push_back(transfer);
    });
    m_device->setControlObserver([this](std::uint8_t request, const std::vector<std::uint8_t>& data) {
        m_arrivedControls.push_back({ request, data });
    });
}

SimulatedUSBPhone::~SimulatedUSBPhone() = default;

USBBackend::DeviceList SimulatedUSBPhone::listDevices()
{
    const std::lock_guard lock(m_mutex);
    return m_bus.listDevices();
}

USBBackend::OpenResult SimulatedUSBPhone::open(const DeviceDescription& device)
{
    const std::lock_guard lock(m_mutex);
    OpenResult opened = m_bus.open(device);
    // Only a successful open is wrapped; a failed one keeps its status and a null handle.
    if (opened.handle)
        opened.handle = std::make_unique<Handle>(*this, std::move(opened.handle));
    return opened;
}

void SimulatedUSBPhone::passToPhone(
    std::vector<std::vector<std::uint8_t>> transfers, std::vector<ControlRequest> controls)
{
    // With nothing to pass on, the lock is not taken at all.
    if (transfers.empty() && controls.empty())
        return;
    for (const std::vector<std::uint8_t>& transfer : transfers) {
        try {
            m_phoneSide->send(transfer);
        } catch (const MTPTransportError&) {
            // An unplugged phone answers nothing; the host's read times out.
        }
        while (m_phoneSide->popOutgoing()) { }
    }
    for (const ControlRequest& control : controls) {
        // Bytes 2 to 5 of the request's data carry the transaction id, least significant first: 05
        // 00 00 00 gives 5.
        if (control.request == FakeUSBDevice::cancelRequest && control.data.size() == 6) {
            m_phoneSide->cancelTransaction(std::uint32_t(control.data[2])
                | std::uint32_t(control.data[3]) << 8 | std::uint32_t(control.data[4]) << 16
                | std::uint32_t(control.data[5]) << 24);
        } else if (control.request == FakeUSBDevice::deviceResetRequest) {
            // The phone's session ends and any pending data phase is dropped.
            m_phone.reset();
        }
    }
    // Each queued answer container is read whole and queued as one IN transfer; the receive that
    // throws once nothing is left ends the loop.
    const std::lock_guard lock(m_mutex);
    for (;;) {
        std::vector<std::uint8_t> answer;
        try {
            answer = m_phoneSide->receive(SIZE_MAX);
        } catch (const MTPTransportError&) {
            break; // nothing more queued
        }
        m_device->queueTransfer(inEndpoint, std::move(answer));
    }
}

int SimulatedUSBPhone::busyClaims() const
{
    const std::lock_guard lock(m_mutex);
    return m_busyClaims;
}

int SimulatedUSBPhone::openHandleCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_bus.openHandleCount();
}

std::vector<std::string> SimulatedUSBPhone::violations() const
{
    const std::lock_guard lock(m_mutex);
    return m_bus.violations();
}
