#pragma once

#include "MTPProcessRunner.h"
#include "MTPTransportProtocol.h"
#include "USBBackend.h"
#include "USBDeviceHandle.h"
#include "USBDeviceLocation.h"
#include "USBInterfaceClaim.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The MTP transport over a phone's USB bulk pipes. open() finds the phone: the device at the given USB
// location when one is given, otherwise the attached device that matches the vendor and product
// identifiers (0 matches any; two phones of one named model are an error rather than a guess), that
// has an MTP interface it can claim, stopping the desktop's MTP daemon when that holds the interface
// (never when another transport of this process holds it: the caller is to wait for that one's end);
// then bytes move over the interface's bulk IN and OUT endpoints with fixed time-outs, and bytes read
// beyond what was asked wait for the next call.
//
// An MTP interface is one of the still-image class (6), or a vendor-specific one (0xFF) that names itself
// "MTP" or, naming nothing, has the bulk IN, bulk OUT and interrupt IN endpoints of the kernel's MTP
// function. The adb interface (0xFF/0x42) is never taken.
//
// The device stays open and its interface claimed from open() until close() or the transport's end,
// whichever comes first; every failure on the way releases what it had taken. Operations run one at a
// time.
class USBMTPTransport : public MTPTransportProtocol {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    // Each bulk read and write may take this long.
    static constexpr std::chrono::milliseconds transferTimeout { 5000 };
    // Reads that empty the IN pipe of what an earlier user left there give up after this long.
    static constexpr std::chrono::milliseconds drainTimeout { 20 };
    // Time given to the stopped processes to let go of the interface before it is claimed again.
    static constexpr std::chrono::milliseconds conflictPause { 120 };
    // Writes go out in chunks of this size, so that a large object moves in few calls and progress is
    // reported per chunk.
    static constexpr std::size_t writeChunkSize = 0x40000;
    // Reads ask for at least this much (or the maximum packet size when larger) whatever the caller asked,
    // so that one read takes a whole USB transfer; the surplus waits for the next call.
    static constexpr std::size_t minimumReadSize = 4096;
    // Vendors of computers' and disks' own USB devices, never phones: Apple, Seagate, Western Digital.
    static constexpr std::uint16_t skippedVendors[] = { 0x05AC, 0x0BC2, 0x1058 };
    // After a cancel request the phone's status is asked this often, this far apart, before it is reset.
    static constexpr int cancelStatusPolls = 40;
    static constexpr std::chrono::milliseconds cancelStatusInterval { 50 };
    // What open() says when only the model names the phone and two of that model are attached.
    static constexpr const char* ambiguousPhoneText
        = "Two phones of the same model are attached; unplug one of them and try again.";
    // What open() says when the phone is there but the system refused to open its USB device for this
    // user: the udev rule of the README gives the access.
    static constexpr const char* accessRefusedText
        = "Access to the phone's USB device was refused: your user may not open it. Add the udev rule "
          "described in the README (\"Reading a phone on a real machine\"), then plug the phone in again.";

    // The real transport: libusb, helper processes run with posix_spawn, real pauses. Touches no device.
    USBMTPTransport(std::uint32_t vendorID, std::uint32_t productID);
    USBMTPTransport(
        std::optional<USBDeviceLocation> location, std::uint32_t vendorID, std::uint32_t productID);
    USBMTPTransport(std::uint32_t vendorID, std::uint32_t productID, std::shared_ptr<USBBackend> backend,
        std::shared_ptr<MTPProcessRunner> processes, Pause pause);
    USBMTPTransport(std::optional<USBDeviceLocation> location, std::uint32_t vendorID,
        std::uint32_t productID, std::shared_ptr<USBBackend> backend,
        std::shared_ptr<MTPProcessRunner> processes, Pause pause);
    ~USBMTPTransport() override;
    USBMTPTransport(const USBMTPTransport&) = delete;
    USBMTPTransport& operator=(const USBMTPTransport&) = delete;

    // Searches the devices anew; on a transport that is already open, first lets go of its device.
    void open() override;
    void close() noexcept override;
    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override;
    using MTPTransportProtocol::send;
    void sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
        const MTPProgressHandler& progress, std::stop_token stop) override;
    std::vector<std::uint8_t> receive(std::size_t maxBytes) override;
    TransferRead receiveInto(std::span<std::uint8_t> buffer) override;
    // The still-image class's Cancel Request, Get Device Status until the phone reports OK (a Device
    // Reset when it does not within cancelStatusPolls), then the IN pipe drained.
    bool cancelTransaction(std::uint32_t transactionID) noexcept override;

    // "<bus>.<address>" of the opened device: the kernel gives a device a new address each time it is
    // plugged in.
    std::string attachment() const override;
    const std::optional<USBDeviceLocation>& location() const { return m_location; }
    std::uint32_t vendorID() const { return m_vendorID; }
    std::uint32_t productID() const { return m_productID; }
    bool isOpen() const;
    // Endpoint addresses and the bulk IN endpoint's maximum packet size of the opened interface; they
    // keep their last values after close().
    std::uint8_t inEndpoint() const;
    std::uint8_t outEndpoint() const;
    std::uint32_t maxPacketSize() const;
    // Bytes read from the IN pipe and not yet handed out.
    std::size_t bufferedByteCount() const;

    // Stops the processes that may hold a phone's MTP interface: the desktop's MTP daemon and Android
    // File Transfer. Failures are ignored.
    static void releaseConflictingPtpLock(MTPProcessRunner& processes);

private:
    struct Pipes {
        std::uint8_t interfaceNumber;
        std::uint8_t inEndpoint;
        std::uint8_t outEndpoint;
        std::uint32_t maxPacketSize;
        std::uint32_t outMaxPacketSize;
    };
    struct OpenedInterface {
        std::unique_ptr<USBDeviceHandle> device;
        // After the device, so that it is released before the device closes.
        USBInterfaceClaim claim;
        Pipes pipes;
    };
    // Bytes of one bulk read; `endsTransfer` when the read ended the sender's transfer.
    struct Segment {
        std::vector<std::uint8_t> bytes;
        std::size_t offset;
        bool endsTransfer;
    };

    std::optional<OpenedInterface> findAndOpenMTPInterface();
    bool isWanted(const USBBackend::DeviceDescription& description) const;
    // What names the device among the claims of this process (USBInterfaceClaim).
    std::string claimKey(const USBBackend::DeviceDescription& description) const;
    std::optional<OpenedInterface> claimMTPInterface(
        std::unique_ptr<USBDeviceHandle>& device, const USBBackend::DeviceDescription& description);
    static std::optional<Pipes> findPipes(const USBBackend::InterfaceDescription& interface);
    void closeLocked() noexcept;
    // Reads and drops what the IN pipe holds until it stays silent for a whole short read.
    static void drainInPipe(USBDeviceHandle& device, const Pipes& pipes);
    // The phone's status code from Get Device Status; nothing when the request fails.
    std::optional<std::uint16_t> deviceStatus();
    int classRequest(std::uint8_t request, std::span<std::uint8_t> data);
    void requireOpen() const;

    // Bytes each read asks for: at least minimumReadSize, in whole packets.
    static std::size_t readSizeFor(std::uint32_t maxPacketSize);
    // One bulk read on the IN pipe into `buffer` (a multiple of the packet size). A zero-length packet
    // that ends a transfer comes back as {0, true}; one that ends nothing is skipped.
    TransferRead readPipe(std::span<std::uint8_t> buffer);
    // One read of readSizeFor(m_maxPacketSize) bytes into the buffer of segments.
    void fillFromPipe();
    TransferRead takeBuffered(std::span<std::uint8_t> buffer);
    std::vector<std::uint8_t> takeBytes(std::size_t count);
    void writeAll(std::span<const std::uint8_t> data);
    void writeZeroLengthPacketIfNeeded(std::uint64_t totalBytes);

    mutable std::mutex m_mutex;
    const std::shared_ptr<USBBackend> m_backend;
    const std::shared_ptr<MTPProcessRunner> m_processes;
    const Pause m_pause;
    const std::optional<USBDeviceLocation> m_location;
    const std::uint32_t m_vendorID;
    const std::uint32_t m_productID;
    bool m_isOpen = false;
    std::uint8_t m_inEndpoint = 0x81;
    std::uint8_t m_outEndpoint = 0x02;
    std::uint32_t m_maxPacketSize = 512;
    std::uint32_t m_outMaxPacketSize = 512;
    std::uint8_t m_interfaceNumber = 0;
    std::string m_attachment;
    // After the backend, so that the device goes before the backend that opened it.
    std::optional<OpenedInterface> m_interface;
    std::deque<Segment> m_incoming;
    std::size_t m_bufferedBytes = 0;
    // The last read filled its buffer, so the sender's transfer may go on (or end with a zero-length packet).
    bool m_inTransfer = false;
};
