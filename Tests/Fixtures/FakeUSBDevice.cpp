/*
 * Handle logs each libusb-style call and forwards it to the FakeUSBDevice that created it. The
 * device keeps per-endpoint queues of scripted IN transfers and read failures, scripted write
 * failures, halted endpoints, and buffers of OUT bytes still waiting for their end. A handle
 * counts as open from openHandle() until its destructor runs, and closing frees every interface it
 * still holds, noting a violation for each. Reads and writes follow USB packet rules based on each
 * endpoint's max packet size. A finished OUT transfer or an accepted class request is passed to
 * its observer only after the device state is updated, so the observer can queue the device's
 * reply.
 */
#include "FakeUSBDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libusb.h>

namespace {

// Formats an endpoint address as two lower-case hex digits, e.g. 129 becomes "0x81"; eight bytes
// leave room for the terminator.
std::string endpointName(std::uint8_t endpoint)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", endpoint);
    return text;
}

} // namespace

class FakeUSBDevice::Handle final : public USBDeviceHandle {
public:
    explicit Handle(FakeUSBDevice& device)
        : m_device(device)
    {
    }
    // Destroying the handle is what closes it: the device logs "close", lowers its open count and
    // frees this handle's claims.
    ~Handle() override { m_device.closed(this); }

    int claimInterface(std::uint8_t interfaceNumber) override
    {
        return m_device.claim(this, interfaceNumber);
    }
    int setAlternateSetting(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override
    {
        m_device.log("alt " + m_device.name() + " #" + std::to_string(interfaceNumber) + "="
            + std::to_string(alternateSetting));
        // The call is only logged. The setting is never stored, and every call answers the status
        // given to setAlternateSettingStatus().
        return m_device.m_alternateSettingStatus;
    }
    void releaseInterface(std::uint8_t interfaceNumber) noexcept override
    {
        m_device.release(this, interfaceNumber);
    }
    TransferResult bulkRead(
        std::uint8_t endpoint, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override
    {
        m_device.log("read " + m_device.name() + " " + endpointName(endpoint) + " "
            + std::to_string(buffer.size()) + " " + std::to_string(timeout.count()) + "ms");
        return m_device.read(endpoint, buffer);
    }
    TransferResult bulkWrite(
        std::uint8_t endpoint, std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) override
    {
        m_device.log("write " + m_device.name() + " " + endpointName(endpoint) + " "
            + std::to_string(data.size()) + " " + std::to_string(timeout.count()) + "ms");
        return m_device.write(endpoint, data);
    }
    // The value and time-out arguments are neither logged nor used; the index is taken as the
    // interface number.
    TransferResult controlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t,
        std::uint16_t index, std::span<std::uint8_t> data, std::chrono::milliseconds) override
    {
        char text[64];
        // For example, a cancel sent to interface 0 of device 1.4 with six data bytes logs
        // "control 1.4 0x21 0x64 #0 6".
        std::snprintf(text, sizeof text, "control %s 0x%02x 0x%02x #%u %zu", m_device.name().c_str(),
            requestType, request, unsigned(index), data.size());
        m_device.log(text);
        return m_device.control(requestType, request, index, data);
    }
    int clearHalt(std::uint8_t endpoint) override
    {
        m_device.log("clearHalt " + m_device.name() + " " + endpointName(endpoint));
        // Clearing an endpoint that was not halted still succeeds, and the transfers queued on the
        // endpoint are kept.
        m_device.m_halted.erase(endpoint);
        return LIBUSB_SUCCESS;
    }

private:
    FakeUSBDevice& m_device;
};

FakeUSBDevice::FakeUSBDevice(USBBackend::DeviceDescription description, std::vector<std::string>& log)
    : m_description(std::move(description))
    , m_log(log)
{
}

std::string FakeUSBDevice::name() const
{
    // Bus 1, address 4 gives "1.4".
    return std::to_string(m_description.busNumber) + "." + std::to_string(m_description.deviceAddress);
}

void FakeUSBDevice::failClaims(std::uint8_t interfaceNumber, int status, int times)
{
    // Each call appends to the queue, so statuses from several calls are used in order; a times of
    // zero or less queues nothing.
    for (int i = 0; i < times; ++i)
        m_claimFailures[interfaceNumber].push_back(status);
}

void FakeUSBDevice::queueTransfer(
    std::uint8_t endpoint, std::vector<std::uint8_t> bytes, bool zeroLengthPacket)
{
    // The transfer starts with nothing sent, and the absence of a failure marks it as an ordinary
    // transfer.
    m_incoming[endpoint].push_back({ std::move(bytes), 0, zeroLengthPacket, std::nullopt });
}

void FakeUSBDevice::queueReadFailure(std::uint8_t endpoint, int status, std::vector<std::uint8_t> partial)
{
    // A failure waits in the same queue as the transfers, so it fires only once the transfers
    // queued before it have been read.
    m_incoming[endpoint].push_back({ std::move(partial), 0, false, status });
}

void FakeUSBDevice::queueWriteFailure(std::uint8_t endpoint, int status, std::size_t transferred)
{
    // Write failures have their own per-endpoint queue, and each write takes at most one of them.
    m_writeFailures[endpoint].emplace_back(status, transferred);
}

std::size_t FakeUSBDevice::queuedTransferCount(std::uint8_t endpoint) const
{
    const auto found = m_incoming.find(endpoint);
    return found == m_incoming.end() ? 0 : found->second.size();
}

std::vector<std::vector<std::uint8_t>> FakeUSBDevice::writes(std::uint8_t endpoint) const
{
    const auto found = m_writes.find(endpoint);
    // Returns a copy, which is empty for an endpoint that was never written.
    return found == m_writes.end() ? std::vector<std::vector<std::uint8_t>> {} : found->second;
}

std::vector<std::vector<std::uint8_t>> FakeUSBDevice::receivedTransfers(std::uint8_t endpoint) const
{
    const auto found = m_received.find(endpoint);
    return found == m_received.end() ? std::vector<std::vector<std::uint8_t>> {} : found->second;
}

std::vector<std::uint8_t> FakeUSBDevice::unfinishedTransfer(std::uint8_t endpoint) const
{
    const auto found = m_unfinished.find(endpoint);
    return found == m_unfinished.end() ? std::vector<std::uint8_t> {} : found->second;
}

std::set<std::uint8_t> FakeUSBDevice::claimedInterfaces() const
{
    std::set<std::uint8_t> numbers;
    // m_claimedBy holds only interfaces that have a holder, so its keys are exactly the claimed
    // set.
    for (const auto& [number, holder] : m_claimedBy)
        numbers.insert(number);
    return numbers;
}

std::unique_ptr<USBDeviceHandle> FakeUSBDevice::openHandle()
{
    // This count is raised here and lowered in closed(), which runs when the handle is destroyed.
    ++m_openHandles;
    return std::make_unique<Handle>(*this);
}

// The low 11 bits of the max packet size hold the size, and any bits above them are masked off. An
// endpoint that is not described, or whose size is 0, falls back to 512.
std::uint32_t FakeUSBDevice::packetSize(std::uint8_t endpoint) const
{
    for (const USBBackend::InterfaceDescription& interface : m_description.interfaces)
        for (const USBBackend::EndpointDescription& described : interface.endpoints)
            if (described.address == endpoint && (described.maxPacketSize & 0x7FF) > 0)
                return described.maxPacketSize & 0x7FF;
    return 512;
}

int FakeUSBDevice::claim(const Handle* holder, std::uint8_t interfaceNumber)
{
    log("claim " + name() + " #" + std::to_string(interfaceNumber));
    // Scripted failures come first and are used up even for an interface the device lacks. The
    // attempt is logged whether it succeeds or fails.
    std::deque<int>& failures = m_claimFailures[interfaceNumber];
    if (!failures.empty()) {
        const int status = failures.front();
        failures.pop_front();
        return status;
    }
    const bool exists = std::any_of(m_description.interfaces.begin(), m_description.interfaces.end(),
        [&](const USBBackend::InterfaceDescription& interface) {
            return interface.number == interfaceNumber;
        });
    if (!exists)
        return LIBUSB_ERROR_NOT_FOUND;
    const auto held = m_claimedBy.find(interfaceNumber);
    // Claiming again through the same handle succeeds; only a hold by another handle answers busy.
    if (held != m_claimedBy.end() && held->second != holder)
        return LIBUSB_ERROR_BUSY;
    m_claimedBy[interfaceNumber] = holder;
    return LIBUSB_SUCCESS;
}

void FakeUSBDevice::release(const Handle* holder, std::uint8_t interfaceNumber)
{
    log("release " + name() + " #" + std::to_string(interfaceNumber));
    const auto held = m_claimedBy.find(interfaceNumber);
    // Releasing an unclaimed interface, or one held by another handle, leaves any claim in place
    // and records a violation.
    if (held == m_claimedBy.end() || held->second != holder) {
        m_violations.push_back("released interface #" + std::to_string(interfaceNumber) + " it did not hold");
        return;
    }
    m_claimedBy.erase(held);
}

void FakeUSBDevice::closed(const Handle* holder)
{
    log("close " + name());
    --m_openHandles;
    // erase() returns the next iterator, so the loop advances by hand only when nothing was
    // erased.
    for (auto held = m_claimedBy.begin(); held != m_claimedBy.end();) {
        if (held->second == holder) {
            m_violations.push_back(
                "closed with interface #" + std::to_string(held->first) + " still claimed");
            held = m_claimedBy.erase(held);
        } else {
            ++held;
        }
    }
}

USBDeviceHandle::TransferResult FakeUSBDevice::read(std::uint8_t endpoint, std::span<std::uint8_t> buffer)
{
    // With a packet size of 512, a 4096-byte read passes while a 1000-byte read is noted as a
    // violation; the read still goes ahead either way.
    const std::uint32_t packet = packetSize(endpoint);
    if (buffer.size() % packet != 0)
        m_violations.push_back("read of " + std::to_string(buffer.size()) + " bytes on "
            + endpointName(endpoint) + ", not whole packets of " + std::to_string(packet));
    // A halted endpoint fails before the queue is touched, so nothing queued is lost.
    if (isHalted(endpoint))
        return { LIBUSB_ERROR_PIPE, 0 };
    std::deque<IncomingTransfer>& queue = m_incoming[endpoint];
    // Nothing on its way: the host waits for the whole time-out.
    if (queue.empty())
        return { LIBUSB_ERROR_TIMEOUT, 0 };

    IncomingTransfer& transfer = queue.front();
    // A failure hands the host as many partial bytes as the buffer holds, drops any rest, and is
    // removed from the queue.
    if (transfer.failure) {
        const int status = *transfer.failure;
        const std::size_t count = std::min(transfer.bytes.size(), buffer.size());
        std::copy_n(transfer.bytes.data(), count, buffer.data());
        queue.pop_front();
        if (status == LIBUSB_ERROR_PIPE)
            halt(endpoint);
        return { status, count };
    }
    // With packets of 512, a 1024-byte transfer that ends in a zero-length packet, read into 4096
    // bytes, yields 1024 and leaves the queue. Read into exactly 1024 bytes, it stays queued with
    // nothing remaining, and the next read returns 0 bytes and removes it. An empty transfer from
    // queueZeroLengthPacket() takes that same zero-length branch at once.
    const std::size_t remaining = transfer.bytes.size() - transfer.sent;
    if (remaining == 0) {
        // The zero-length packet after a transfer that filled the host's last read.
        queue.pop_front();
        return { LIBUSB_SUCCESS, 0 };
    }
    const std::size_t count = std::min(remaining, buffer.size());
    std::memcpy(buffer.data(), transfer.bytes.data() + transfer.sent, count);
    transfer.sent += count;
    if (transfer.sent < transfer.bytes.size())
        return { LIBUSB_SUCCESS, count };
    const bool fillsLastPacket = transfer.bytes.size() % packet == 0;
    // For example, 1024 bytes read into 4096 without a zero-length packet come back as 1024 bytes
    // with LIBUSB_ERROR_TIMEOUT.
    if (fillsLastPacket && !transfer.zeroLengthPacket) {
        queue.pop_front();
        // Nothing tells the host that the transfer ended: a read with room left waits until it times out.
        return { count < buffer.size() ? LIBUSB_ERROR_TIMEOUT : LIBUSB_SUCCESS, count };
    }
    // A short packet, or a zero-length one that arrives within this read, ends the read with the transfer;
    // a read that was filled exactly leaves the zero-length packet for the next one.
    if (!fillsLastPacket || count < buffer.size())
        queue.pop_front();
    return { LIBUSB_SUCCESS, count };
}

USBDeviceHandle::TransferResult FakeUSBDevice::write(
    std::uint8_t endpoint, std::span<const std::uint8_t> data)
{
    // Every write is recorded before the halt and failure checks, so writes() also lists the ones
    // that were rejected.
    m_writes[endpoint].emplace_back(data.begin(), data.end());
    if (isHalted(endpoint))
        return { LIBUSB_ERROR_PIPE, 0 };
    // Bytes gather here until a transfer ends. A failed write adds only the bytes it reports as
    // sent, and those join the next write's bytes.
    std::vector<std::uint8_t>& unfinished = m_unfinished[endpoint];
    std::deque<std::pair<int, std::size_t>>& failures = m_writeFailures[endpoint];
    if (!failures.empty()) {
        const auto [status, transferred] = failures.front();
        failures.pop_front();
        const std::size_t count = std::min(transferred, data.size());
        unfinished.insert(unfinished.end(), data.begin(), data.begin() + std::ptrdiff_t(count));
        if (status == LIBUSB_ERROR_PIPE)
            halt(endpoint);
        return { status, count };
    }
    unfinished.insert(unfinished.end(), data.begin(), data.end());
    // A non-empty write of whole packets leaves the transfer open. With packets of 512, writes of
    // 512 and then 100 bytes deliver one 612-byte transfer, while 512 and then 0 deliver a
    // 512-byte one. A zero-length write with nothing pending delivers an empty transfer.
    if (!data.empty() && data.size() % packetSize(endpoint) == 0)
        return { LIBUSB_SUCCESS, data.size() };
    // clear() after the move puts the map entry back into a known empty state for the next
    // transfer.
    std::vector<std::uint8_t> transfer = std::move(unfinished);
    unfinished.clear();
    m_received[endpoint].push_back(transfer);
    // The observer may queue the answer (through this object), so it runs last.
    if (m_observer)
        m_observer(endpoint, transfer);
    return { LIBUSB_SUCCESS, data.size() };
}

void FakeUSBDevice::dropTransfers()
{
    m_incoming.clear();
    m_unfinished.clear();
}

USBDeviceHandle::TransferResult FakeUSBDevice::control(
    std::uint8_t requestType, std::uint8_t request, std::uint16_t index, std::span<std::uint8_t> data)
{
    const bool exists = std::any_of(m_description.interfaces.begin(), m_description.interfaces.end(),
        [&](const USBBackend::InterfaceDescription& interface) { return interface.number == index; });
    // Only class requests (0x20) addressed to an interface (0x01) the device has are taken, with
    // the direction bit ignored; anything else stalls with LIBUSB_ERROR_PIPE.
    if (!exists || (requestType & 0x7F) != 0x21)
        return { LIBUSB_ERROR_PIPE, 0 };
    const bool in = requestType & 0x80;
    if (in && request == getDeviceStatusRequest) {
        if (data.size() < 4)
            return { LIBUSB_ERROR_OVERFLOW, 0 };
        // With the default of 1, the first poll after a cancel answers 0x2019 and the next one
        // 0x2001. A count of -1 never reaches zero here, so busy lasts until a reset sets the
        // count to 0.
        const bool busy = m_busyPollsLeft != 0;
        if (m_busyPollsLeft > 0)
            --m_busyPollsLeft;
        const std::uint16_t code = busy ? 0x2019 : 0x2001;
        // The block is a 16-bit length of 4 followed by the 16-bit code, both low byte first, e.g.
        // 0x2001 gives 04 00 01 20.
        const std::uint8_t status[4] = { 4, 0, std::uint8_t(code), std::uint8_t(code >> 8) };
        std::copy_n(status, 4, data.data());
        return { LIBUSB_SUCCESS, 4 };
    }
    if (!in && request == cancelRequest) {
        // Cancel data that is not six bytes beginning 0x01 0x40 stalls the request and drops
        // nothing.
        if (data.size() != 6 || data[0] != 0x01 || data[1] != 0x40)
            return { LIBUSB_ERROR_PIPE, 0 };
        dropTransfers();
        // A cancel restarts the busy count from the configured value, even while an earlier
        // countdown is still running.
        m_busyPollsLeft = m_busyStatusAfterCancel;
    } else if (!in && request == deviceResetRequest) {
        dropTransfers();
        m_busyPollsLeft = 0;
    } else {
        return { LIBUSB_ERROR_PIPE, 0 };
    }
    // The observer may queue what the phone sends next (through this object), so it runs last.
    if (m_controlObserver)
        m_controlObserver(request, { data.begin(), data.end() });
    // An accepted request reports the whole data length as transferred.
    return { LIBUSB_SUCCESS, data.size() };
}
