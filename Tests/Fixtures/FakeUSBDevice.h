#pragma once

#include <OstraMTP/USBBackend.h>
#include <OstraMTP/USBDeviceHandle.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One scripted USB device behind FakeUSBBackend, modelled the way a host sees a real one: an IN transfer
// reaches the host in reads of whole packets, ends with a short packet or (when it fills its last packet)
// a zero-length packet, and what a read has no room for waits on the device for the next read; an OUT
// transfer ends, for the device, only at a short or zero-length packet. Interfaces are claimed per
// handle, so a second handle finds one that another holds busy. It answers the still-image class
// requests as Android's MTP function does: a Cancel Request (0x64) drops the transfer it was receiving
// and what it still had to send, and Get Device Status (0x67) then reports busy (0x2019) for a while
// before OK (0x2001); a Device Reset (0x66) drops everything at once. Every operation is written to the
// backend's call log; misuse (a read that is not a whole number of packets, a device closed with an
// interface still claimed) is noted as a violation. Not thread-safe: tests drive it from one thread.
class FakeUSBDevice {
public:
    // Called with each OUT transfer once the device has seen its end.
    using TransferObserver
        = std::function<void(std::uint8_t endpoint, const std::vector<std::uint8_t>& transfer)>;
    // Called with each class request the device has carried out (0x64 with its six data bytes, 0x66).
    using ControlObserver = std::function<void(std::uint8_t request, const std::vector<std::uint8_t>& data)>;

    static constexpr std::uint8_t cancelRequest = 0x64;
    static constexpr std::uint8_t deviceResetRequest = 0x66;
    static constexpr std::uint8_t getDeviceStatusRequest = 0x67;

    FakeUSBDevice(USBBackend::DeviceDescription description, std::vector<std::string>& log);
    FakeUSBDevice(const FakeUSBDevice&) = delete;
    FakeUSBDevice& operator=(const FakeUSBDevice&) = delete;

    const USBBackend::DeviceDescription& description() const { return m_description; }
    // "bus.address", as the call log names the device.
    std::string name() const;

    // What opening the device answers (0: it opens).
    void setOpenStatus(int status) { m_openStatus = status; }
    int openStatus() const { return m_openStatus; }
    // The next `times` claims of the interface fail with `status` (e.g. LIBUSB_ERROR_BUSY).
    void failClaims(std::uint8_t interfaceNumber, int status, int times = 1);
    void setAlternateSettingStatus(int status) { m_alternateSettingStatus = status; }

    // The device sends `bytes` as one transfer on an IN endpoint. One that fills its last packet is
    // ended by a zero-length packet, unless `zeroLengthPacket` is false (the host then waits until its
    // read times out).
    void queueTransfer(std::uint8_t endpoint, std::vector<std::uint8_t> bytes, bool zeroLengthPacket = true);
    // A zero-length packet on its own.
    void queueZeroLengthPacket(std::uint8_t endpoint) { queueTransfer(endpoint, {}); }
    // The next read on the endpoint fails with `status` after `partial` arrived; LIBUSB_ERROR_PIPE also
    // halts the endpoint.
    void queueReadFailure(std::uint8_t endpoint, int status, std::vector<std::uint8_t> partial = {});
    // The next write on the endpoint fails with `status` after `transferred` bytes went out.
    void queueWriteFailure(std::uint8_t endpoint, int status, std::size_t transferred = 0);
    // Transfers on the endpoint fail with LIBUSB_ERROR_PIPE until its halt is cleared.
    void halt(std::uint8_t endpoint) { m_halted.insert(endpoint); }
    void setTransferObserver(TransferObserver observer) { m_observer = std::move(observer); }
    void setControlObserver(ControlObserver observer) { m_controlObserver = std::move(observer); }
    // How many Get Device Status requests after a cancel report busy before OK; -1: busy until a reset.
    void setBusyStatusAfterCancel(int polls) { m_busyStatusAfterCancel = polls; }

    bool isHalted(std::uint8_t endpoint) const { return m_halted.count(endpoint) > 0; }
    // IN transfers and read failures not yet wholly taken by the host.
    std::size_t queuedTransferCount(std::uint8_t endpoint) const;
    // Every bulk write as the host made it, zero-length ones included.
    std::vector<std::vector<std::uint8_t>> writes(std::uint8_t endpoint) const;
    // OUT transfers whose end the device saw, oldest first.
    std::vector<std::vector<std::uint8_t>> receivedTransfers(std::uint8_t endpoint) const;
    // Bytes of an OUT transfer whose end has not come yet.
    std::vector<std::uint8_t> unfinishedTransfer(std::uint8_t endpoint) const;
    int openHandleCount() const { return m_openHandles; }
    std::set<std::uint8_t> claimedInterfaces() const;
    const std::vector<std::string>& violations() const { return m_violations; }

    // A handle on the device, as the backend's open() hands it out.
    std::unique_ptr<USBDeviceHandle> openHandle();

private:
    class Handle;
    struct IncomingTransfer {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        bool zeroLengthPacket = true;
        std::optional<int> failure;
    };

    void log(const std::string& entry) { m_log.push_back(entry); }
    std::uint32_t packetSize(std::uint8_t endpoint) const;
    int claim(const Handle* holder, std::uint8_t interfaceNumber);
    void release(const Handle* holder, std::uint8_t interfaceNumber);
    void closed(const Handle* holder);
    USBDeviceHandle::TransferResult read(std::uint8_t endpoint, std::span<std::uint8_t> buffer);
    USBDeviceHandle::TransferResult write(std::uint8_t endpoint, std::span<const std::uint8_t> data);
    USBDeviceHandle::TransferResult control(
        std::uint8_t requestType, std::uint8_t request, std::uint16_t index, std::span<std::uint8_t> data);
    // What the phone's driver does when a transaction is stopped: the transfers under way are dropped.
    void dropTransfers();

    USBBackend::DeviceDescription m_description;
    std::vector<std::string>& m_log;
    int m_openStatus = 0;
    int m_alternateSettingStatus = 0;
    int m_openHandles = 0;
    std::map<std::uint8_t, std::deque<int>> m_claimFailures;
    std::map<std::uint8_t, const Handle*> m_claimedBy;
    std::map<std::uint8_t, std::deque<IncomingTransfer>> m_incoming;
    std::map<std::uint8_t, std::deque<std::pair<int, std::size_t>>> m_writeFailures;
    std::map<std::uint8_t, std::vector<std::vector<std::uint8_t>>> m_writes;
    std::map<std::uint8_t, std::vector<std::vector<std::uint8_t>>> m_received;
    std::map<std::uint8_t, std::vector<std::uint8_t>> m_unfinished;
    std::set<std::uint8_t> m_halted;
    TransferObserver m_observer;
    ControlObserver m_controlObserver;
    int m_busyStatusAfterCancel = 1;
    int m_busyPollsLeft = 0;
    std::vector<std::string> m_violations;
};
