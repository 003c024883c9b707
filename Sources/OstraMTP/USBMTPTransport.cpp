#include "USBMTPTransport.h"

#include "LibUSBBackend.h"
#include "MTPOperationCancelled.h"
#include "MTPSpawnProcessRunner.h"
#include "MTPTransportError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <libusb.h>
#include <thread>

namespace {

constexpr std::uint8_t stillImageClass = 6;
constexpr std::uint8_t vendorSpecificClass = 0xFF;
// Android's own subclass of the vendor-specific class: adb (protocol 1) and fastboot (3).
constexpr std::uint8_t androidToolsSubClass = 0x42;
constexpr std::uint8_t bulkTransferType = 2;
constexpr std::uint8_t interruptTransferType = 3;
constexpr std::uint8_t directionIn = 0x80;
// wMaxPacketSize also carries extra-transaction bits for high-bandwidth endpoints; bulk uses the low 11.
constexpr std::uint16_t packetSizeMask = 0x7FF;
// A device that keeps sending zero-length packets where data should start is as silent as one that
// sends nothing; after this many the read reports nothing and the caller's time-out rules apply.
constexpr int maxSkippedEmptyPackets = 16;

// Still-image class requests of the PTP USB transport, on the interface.
constexpr std::uint8_t classRequestOut = 0x21;
constexpr std::uint8_t classRequestIn = 0xA1;
constexpr std::uint8_t cancelRequest = 0x64;
constexpr std::uint8_t deviceResetRequest = 0x66;
constexpr std::uint8_t getDeviceStatusRequest = 0x67;
constexpr std::uint16_t cancellationCode = 0x4001;
constexpr std::uint16_t statusOK = 0x2001;

bool hasEndpoint(const USBBackend::InterfaceDescription& interface, std::uint8_t type, bool in)
{
    return std::any_of(interface.endpoints.begin(), interface.endpoints.end(),
        [&](const USBBackend::EndpointDescription& endpoint) {
            return (endpoint.attributes & 0x03) == type && bool(endpoint.address & directionIn) == in;
        });
}

bool isCandidate(const USBBackend::InterfaceDescription& interface)
{
    if (interface.interfaceClass == stillImageClass)
        return true;
    if (interface.interfaceClass != vendorSpecificClass
        || interface.interfaceSubClass == androidToolsSubClass)
        return false;
    // Phones with the kernel's MTP function describe it as vendor-specific: by its name, or, where the
    // name cannot be read, by its endpoints (events come on the interrupt one).
    if (interface.name)
        return *interface.name == "MTP";
    return hasEndpoint(interface, bulkTransferType, true) && hasEndpoint(interface, bulkTransferType, false)
        && hasEndpoint(interface, interruptTransferType, true);
}

bool hasCandidate(const USBBackend::DeviceDescription& description)
{
    return std::any_of(description.interfaces.begin(), description.interfaces.end(), isCandidate);
}

// The error of a bulk transfer that failed with the status: one that ended at its time-out, or found the
// device gone, got no answer from the phone.
MTPTransportError transferFailure(const char* what, int status)
{
    std::string text = std::string(what) + " failed: " + USBBackend::describeStatus(status);
    if (status == LIBUSB_ERROR_TIMEOUT || status == LIBUSB_ERROR_NO_DEVICE)
        return MTPTransportError::unanswered(std::move(text), status == LIBUSB_ERROR_TIMEOUT);
    return MTPTransportError::underlying(std::move(text));
}

bool isSkippedVendor(std::uint16_t vendor)
{
    return std::find(
               std::begin(USBMTPTransport::skippedVendors), std::end(USBMTPTransport::skippedVendors), vendor)
        != std::end(USBMTPTransport::skippedVendors);
}

void realPause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace

USBMTPTransport::USBMTPTransport(std::uint32_t vendorID, std::uint32_t productID)
    : USBMTPTransport(std::nullopt, vendorID, productID)
{
}

USBMTPTransport::USBMTPTransport(
    std::optional<USBDeviceLocation> location, std::uint32_t vendorID, std::uint32_t productID)
    : USBMTPTransport(std::move(location), vendorID, productID, LibUSBBackend::shared(),
        std::make_shared<MTPSpawnProcessRunner>(), realPause)
{
}

USBMTPTransport::USBMTPTransport(std::uint32_t vendorID, std::uint32_t productID,
    std::shared_ptr<USBBackend> backend, std::shared_ptr<MTPProcessRunner> processes, Pause pause)
    : USBMTPTransport(
        std::nullopt, vendorID, productID, std::move(backend), std::move(processes), std::move(pause))
{
}

USBMTPTransport::USBMTPTransport(std::optional<USBDeviceLocation> location, std::uint32_t vendorID,
    std::uint32_t productID, std::shared_ptr<USBBackend> backend, std::shared_ptr<MTPProcessRunner> processes,
    Pause pause)
    : m_backend(std::move(backend))
    , m_processes(std::move(processes))
    , m_pause(pause ? std::move(pause) : Pause(realPause))
    , m_location(std::move(location))
    , m_vendorID(vendorID)
    , m_productID(productID)
{
}

USBMTPTransport::~USBMTPTransport()
{
    closeLocked();
}

void USBMTPTransport::releaseConflictingPtpLock(MTPProcessRunner& processes)
{
    // The desktop's MTP daemon claims every phone it sees; Android File Transfer may run under Wine.
    const std::vector<std::vector<std::string>> commandLines = {
        { "-9", "-x", "gvfsd-mtp" },
        { "-9", "-if", "Android File Transfer" },
    };
    for (const std::vector<std::string>& arguments : commandLines) {
        try {
            processes.run("/usr/bin/pkill", arguments);
        } catch (...) {
            // The claim is tried again whatever happened here.
        }
    }
}

std::optional<USBMTPTransport::Pipes> USBMTPTransport::findPipes(
    const USBBackend::InterfaceDescription& interface)
{
    std::optional<std::uint8_t> in;
    std::optional<std::uint8_t> out;
    Pipes pipes { interface.number, 0, 0, 512, 512 };
    for (const USBBackend::EndpointDescription& endpoint : interface.endpoints) {
        if ((endpoint.attributes & 0x03) != bulkTransferType)
            continue;
        const std::uint32_t packetSize = endpoint.maxPacketSize & packetSizeMask;
        // A later endpoint of the same kind replaces an earlier one.
        if (endpoint.address & directionIn) {
            in = endpoint.address;
            if (packetSize > 0)
                pipes.maxPacketSize = packetSize;
        } else {
            out = endpoint.address;
            if (packetSize > 0)
                pipes.outMaxPacketSize = packetSize;
        }
    }
    if (!in || !out)
        return std::nullopt;
    pipes.inEndpoint = *in;
    pipes.outEndpoint = *out;
    return pipes;
}

std::optional<USBMTPTransport::OpenedInterface> USBMTPTransport::claimMTPInterface(
    std::unique_ptr<USBDeviceHandle>& device, const USBBackend::DeviceDescription& description)
{
    const std::string deviceKey = claimKey(description);
    for (const USBBackend::InterfaceDescription& interface : description.interfaces) {
        if (!isCandidate(interface))
            continue;
        int status = device->claimInterface(interface.number);
        if (status == LIBUSB_ERROR_BUSY) {
            // Another session of this program holds the phone, and will let go of it: the other
            // programs that may claim phones have nothing to do with it.
            if (USBInterfaceClaim::isHeldInThisProcess(deviceKey, interface.number))
                continue;
            releaseConflictingPtpLock(*m_processes);
            m_pause(conflictPause);
            status = device->claimInterface(interface.number);
        }
        if (status != LIBUSB_SUCCESS)
            continue;
        USBInterfaceClaim claim(*device, interface.number, deviceKey);
        if (interface.alternateSetting != 0
            && device->setAlternateSetting(interface.number, interface.alternateSetting) != LIBUSB_SUCCESS)
            continue;
        const std::optional<Pipes> pipes = findPipes(interface);
        if (!pipes)
            continue;
        return OpenedInterface { std::move(device), std::move(claim), *pipes };
    }
    return std::nullopt;
}

std::string USBMTPTransport::claimKey(const USBBackend::DeviceDescription& description) const
{
    // The kernel gives each attached device an address of its own on its bus; the backend tells apart
    // the buses of different libusb contexts (and of tests' scripted buses).
    return std::to_string(reinterpret_cast<std::uintptr_t>(m_backend.get())) + "/"
        + std::to_string(description.busNumber) + "." + std::to_string(description.deviceAddress);
}

bool USBMTPTransport::isWanted(const USBBackend::DeviceDescription& description) const
{
    if (m_location
        && (description.busNumber != m_location->busNumber
            || description.portNumbers != m_location->portNumbers))
        return false;
    if (m_vendorID != 0 && m_vendorID != description.vendorID)
        return false;
    if (m_productID != 0 && m_productID != description.productID)
        return false;
    // The descriptors are known without opening, so a device with no MTP interface is left alone.
    return !isSkippedVendor(description.vendorID) && hasCandidate(description);
}

std::string USBMTPTransport::attachment() const
{
    std::lock_guard lock(m_mutex);
    return m_attachment;
}

std::optional<USBMTPTransport::OpenedInterface> USBMTPTransport::findAndOpenMTPInterface()
{
    const USBBackend::DeviceList list = m_backend->listDevices();
    if (list.status != LIBUSB_SUCCESS)
        return std::nullopt;
    std::vector<const USBBackend::DeviceDescription*> wanted;
    for (const USBBackend::DeviceDescription& description : list.devices)
        if (isWanted(description))
            wanted.push_back(&description);
    // A named model without a location may stand for either of two attached phones; taking the first
    // would act on a phone the user did not choose.
    if (!m_location && m_vendorID != 0 && m_productID != 0 && wanted.size() > 1)
        throw MTPTransportError::underlying(ambiguousPhoneText);
    bool accessRefused = false;
    for (const USBBackend::DeviceDescription* description : wanted) {
        USBBackend::OpenResult opened = m_backend->open(*description);
        accessRefused = accessRefused || opened.status == LIBUSB_ERROR_ACCESS;
        if (opened.status != LIBUSB_SUCCESS || !opened.handle)
            continue;
        if (std::optional<OpenedInterface> chosen = claimMTPInterface(opened.handle, *description)) {
            m_attachment
                = std::to_string(description->busNumber) + "." + std::to_string(description->deviceAddress);
            return chosen;
        }
        // Leaving the scope closes a device none of whose interfaces could be claimed.
    }
    // The phone is attached but closed to this user: saying "not connected" would send them looking
    // for a cable fault.
    if (accessRefused)
        throw MTPTransportError::underlying(accessRefusedText);
    return std::nullopt;
}

void USBMTPTransport::drainInPipe(USBDeviceHandle& device, const Pipes& pipes)
{
    std::vector<std::uint8_t> discard(readSizeFor(pipes.maxPacketSize));
    // A zero-length packet only ends a transfer: more may wait behind it, so the drain reads on until the
    // pipe stays silent for a whole read (or keeps sending nothing but empty packets).
    for (int empty = 0; empty < maxSkippedEmptyPackets;) {
        const USBDeviceHandle::TransferResult drained
            = device.bulkRead(pipes.inEndpoint, discard, drainTimeout);
        if (drained.status != LIBUSB_SUCCESS)
            break;
        empty = drained.transferred == 0 ? empty + 1 : 0;
    }
}

void USBMTPTransport::open()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
    std::optional<OpenedInterface> chosen = findAndOpenMTPInterface();
    if (!chosen)
        throw MTPTransportError::notConnected();

    USBDeviceHandle& device = *chosen->device;
    const Pipes& pipes = chosen->pipes;
    device.clearHalt(pipes.inEndpoint);
    device.clearHalt(pipes.outEndpoint);
    // Whatever an earlier user of the phone left unread would otherwise be taken for our answers.
    drainInPipe(device, pipes);

    m_inEndpoint = pipes.inEndpoint;
    m_outEndpoint = pipes.outEndpoint;
    m_maxPacketSize = pipes.maxPacketSize;
    m_outMaxPacketSize = pipes.outMaxPacketSize;
    m_interfaceNumber = pipes.interfaceNumber;
    m_interface.emplace(std::move(*chosen));
    m_incoming.clear();
    m_bufferedBytes = 0;
    m_inTransfer = false;
    m_isOpen = true;
}

void USBMTPTransport::close() noexcept
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void USBMTPTransport::closeLocked() noexcept
{
    // The claim goes before the device closes (member order of OpenedInterface).
    m_interface.reset();
    m_incoming.clear();
    m_bufferedBytes = 0;
    m_inTransfer = false;
    m_isOpen = false;
}

void USBMTPTransport::requireOpen() const
{
    if (!m_isOpen || !m_interface)
        throw MTPTransportError::notConnected();
}

bool USBMTPTransport::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_isOpen;
}

std::uint8_t USBMTPTransport::inEndpoint() const
{
    std::lock_guard lock(m_mutex);
    return m_inEndpoint;
}

std::uint8_t USBMTPTransport::outEndpoint() const
{
    std::lock_guard lock(m_mutex);
    return m_outEndpoint;
}

std::uint32_t USBMTPTransport::maxPacketSize() const
{
    std::lock_guard lock(m_mutex);
    return m_maxPacketSize;
}

std::size_t USBMTPTransport::bufferedByteCount() const
{
    std::lock_guard lock(m_mutex);
    return m_bufferedBytes;
}

// Writing

void USBMTPTransport::writeAll(std::span<const std::uint8_t> data)
{
    USBDeviceHandle& device = *m_interface->device;
    const USBDeviceHandle::TransferResult written = device.bulkWrite(m_outEndpoint, data, transferTimeout);
    int status = written.status;
    // A synchronous bulk write that succeeds has sent everything; anything less is a broken transfer.
    if (status == LIBUSB_SUCCESS && written.transferred != data.size())
        status = LIBUSB_ERROR_IO;
    if (status != LIBUSB_SUCCESS) {
        device.clearHalt(m_outEndpoint);
        throw transferFailure("USB Write", status);
    }
}

void USBMTPTransport::writeZeroLengthPacketIfNeeded(std::uint64_t totalBytes)
{
    // A transfer that fills its last packet has not ended until a zero-length packet says so; without it
    // the phone waits for more of the container.
    if (totalBytes > 0 && totalBytes % m_outMaxPacketSize == 0)
        writeAll({});
}

void USBMTPTransport::send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (data.empty())
        return;
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t chunk = std::min(writeChunkSize, data.size() - done);
        writeAll(data.subspan(done, chunk));
        done += chunk;
        if (progress)
            progress(std::int64_t(done), std::int64_t(data.size()));
    }
    writeZeroLengthPacketIfNeeded(data.size());
}

void USBMTPTransport::sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
    const MTPProgressHandler& progress, std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (totalBytes == 0)
        return;
    std::vector<std::uint8_t> buffer(std::size_t(std::min<std::uint64_t>(writeChunkSize, totalBytes)));
    std::uint64_t done = 0;
    while (done < totalBytes) {
        if (stop.stop_requested())
            throw MTPOperationCancelled();
        const std::span<std::uint8_t> chunk
            = std::span(buffer).first(std::size_t(std::min<std::uint64_t>(buffer.size(), totalBytes - done)));
        source(chunk);
        writeAll(chunk);
        done += chunk.size();
        if (progress)
            progress(std::int64_t(done), std::int64_t(totalBytes));
    }
    writeZeroLengthPacketIfNeeded(totalBytes);
}

// Reading

std::size_t USBMTPTransport::readSizeFor(std::uint32_t maxPacketSize)
{
    // A multiple of the packet size, so that a packet never overflows the buffer.
    const std::size_t packet = maxPacketSize;
    return std::max<std::size_t>(packet, (minimumReadSize + packet - 1) / packet * packet);
}

MTPTransportProtocol::TransferRead USBMTPTransport::readPipe(std::span<std::uint8_t> buffer)
{
    USBDeviceHandle& device = *m_interface->device;
    for (int skipped = 0;;) {
        const USBDeviceHandle::TransferResult read = device.bulkRead(m_inEndpoint, buffer, transferTimeout);
        if (read.status != LIBUSB_SUCCESS) {
            // Packets that arrived before the failure are kept: nothing the phone sent is dropped here.
            if (read.transferred > 0) {
                const std::size_t count = std::min(read.transferred, buffer.size());
                m_incoming.push_back(
                    { { buffer.begin(), buffer.begin() + std::ptrdiff_t(count) }, 0, false });
                m_bufferedBytes += count;
            }
            m_inTransfer = false;
            device.clearHalt(m_inEndpoint);
            throw transferFailure("USB Read", read.status);
        }
        const std::size_t count = std::min(read.transferred, buffer.size());
        if (count == 0) {
            // After a full read the transfer may continue; a zero-length packet then ends it.
            if (m_inTransfer) {
                m_inTransfer = false;
                return { 0, true };
            }
            // Between transfers an empty packet carries nothing: read on.
            if (++skipped >= maxSkippedEmptyPackets)
                return { 0, false };
            continue;
        }
        m_inTransfer = count == buffer.size();
        return { count, !m_inTransfer };
    }
}

void USBMTPTransport::fillFromPipe()
{
    std::vector<std::uint8_t> bytes(readSizeFor(m_maxPacketSize));
    const TransferRead read = readPipe(bytes);
    if (read.count == 0 && !read.endOfTransfer)
        return;
    bytes.resize(read.count);
    m_bufferedBytes += read.count;
    m_incoming.push_back({ std::move(bytes), 0, read.endOfTransfer });
}

MTPTransportProtocol::TransferRead USBMTPTransport::takeBuffered(std::span<std::uint8_t> buffer)
{
    std::size_t count = 0;
    while (!m_incoming.empty()) {
        Segment& segment = m_incoming.front();
        const std::size_t n = std::min(segment.bytes.size() - segment.offset, buffer.size() - count);
        std::memcpy(buffer.data() + count, segment.bytes.data() + segment.offset, n);
        segment.offset += n;
        count += n;
        m_bufferedBytes -= n;
        if (segment.offset < segment.bytes.size())
            break;
        // Segments of one transfer follow each other, so the copy goes on into the next one unless this
        // one ended the transfer; an empty end marker right behind a full buffer is taken along.
        const bool ends = segment.endsTransfer;
        m_incoming.pop_front();
        if (ends)
            return { count, true };
    }
    return { count, false };
}

std::vector<std::uint8_t> USBMTPTransport::takeBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    while (!m_incoming.empty()) {
        Segment& segment = m_incoming.front();
        const std::size_t n = std::min(segment.bytes.size() - segment.offset, count - bytes.size());
        bytes.insert(bytes.end(), segment.bytes.begin() + std::ptrdiff_t(segment.offset),
            segment.bytes.begin() + std::ptrdiff_t(segment.offset + n));
        segment.offset += n;
        m_bufferedBytes -= n;
        if (segment.offset < segment.bytes.size())
            break;
        m_incoming.pop_front();
    }
    return bytes;
}

std::vector<std::uint8_t> USBMTPTransport::receive(std::size_t maxBytes)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (m_bufferedBytes < maxBytes)
        fillFromPipe();
    return takeBytes(std::min(maxBytes, m_bufferedBytes));
}

MTPTransportProtocol::TransferRead USBMTPTransport::receiveInto(std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    if (buffer.empty())
        return { 0, false };
    if (!m_incoming.empty())
        return takeBuffered(buffer);
    const std::size_t size = readSizeFor(m_maxPacketSize);
    if (buffer.size() >= size) {
        // Large reads go straight into the caller's buffer, in whole packets and no more than a chunk, so
        // that one read stays well inside its time-out.
        const std::size_t packet = m_maxPacketSize;
        const std::size_t direct = std::min(buffer.size(), std::max(writeChunkSize, size)) / packet * packet;
        return readPipe(buffer.first(direct));
    }
    fillFromPipe();
    return takeBuffered(buffer);
}

// Cancelling

int USBMTPTransport::classRequest(std::uint8_t request, std::span<std::uint8_t> data)
{
    const bool in = request == getDeviceStatusRequest;
    return m_interface->device
        ->controlTransfer(
            in ? classRequestIn : classRequestOut, request, 0, m_interfaceNumber, data, transferTimeout)
        .status;
}

std::optional<std::uint16_t> USBMTPTransport::deviceStatus()
{
    // wLength and the code, then the endpoints the phone has stalled, if any.
    std::array<std::uint8_t, 20> status {};
    const USBDeviceHandle::TransferResult result = m_interface->device->controlTransfer(
        classRequestIn, getDeviceStatusRequest, 0, m_interfaceNumber, status, transferTimeout);
    if (result.status != LIBUSB_SUCCESS || result.transferred < 4)
        return std::nullopt;
    for (std::size_t offset = 4; offset + 4 <= std::min<std::size_t>(result.transferred, status[0]);
         offset += 4)
        m_interface->device->clearHalt(status[offset]);
    return std::uint16_t(status[2] | status[3] << 8);
}

bool USBMTPTransport::cancelTransaction(std::uint32_t transactionID) noexcept
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen || !m_interface)
        return false;
    try {
        std::array<std::uint8_t, 6> cancel { std::uint8_t(cancellationCode),
            std::uint8_t(cancellationCode >> 8), std::uint8_t(transactionID),
            std::uint8_t(transactionID >> 8), std::uint8_t(transactionID >> 16),
            std::uint8_t(transactionID >> 24) };
        classRequest(cancelRequest, cancel);
        bool settled = false;
        for (int poll = 0; poll < cancelStatusPolls && !settled; ++poll) {
            settled = deviceStatus() == statusOK;
            if (!settled)
                m_pause(cancelStatusInterval);
        }
        USBDeviceHandle& device = *m_interface->device;
        if (!settled) {
            // A phone that stays busy is reset: that ends its session too, but frees the pipes.
            classRequest(deviceResetRequest, {});
            device.clearHalt(m_inEndpoint);
            device.clearHalt(m_outEndpoint);
        }
        // What was read of the stopped transaction, and what the phone still had on its way, is not an
        // answer to anything that follows.
        m_incoming.clear();
        m_bufferedBytes = 0;
        m_inTransfer = false;
        drainInPipe(
            device, { m_interfaceNumber, m_inEndpoint, m_outEndpoint, m_maxPacketSize, m_outMaxPacketSize });
        return !settled;
    } catch (...) {
        return false;
    }
}
