#pragma once

#include "FakeUSBDevice.h"

#include <OstraMTP/USBBackend.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A USB bus of scripted devices for the MTP transport's tests: no real device is ever touched. Every
// call the transport makes is written to one log, in order ("list", "open 1.4", "claim 1.4 #0",
// "read 1.4 0x81 4096 5000ms", "release 1.4 #0", "close 1.4", ...), so tests can check what was done
// and that whatever was opened or claimed was given back. Not thread-safe.
class FakeUSBBackend : public USBBackend {
public:
    // An Android phone in MTP mode: interface 0 of class 6, subclass 1, protocol 1 with bulk IN 0x81,
    // bulk OUT 0x02 (both with `packetSize`) and interrupt IN 0x83, named "MTP", plugged into the root
    // hub's port of the number `deviceAddress` (so that phones at different addresses sit in different
    // sockets).
    static DeviceDescription phone(std::uint16_t vendorID, std::uint16_t productID,
        std::uint8_t busNumber = 1, std::uint8_t deviceAddress = 4, std::uint16_t packetSize = 512);

    // Devices are listed in the order they were added.
    FakeUSBDevice& addDevice(DeviceDescription description);
    // listDevices() fails with this status (0: it lists).
    void setListStatus(int status) { m_listStatus = status; }

    DeviceList listDevices() override;
    OpenResult open(const DeviceDescription& device) override;

    // Adds an entry of the test's own (a pause, a process run) so that its place among the calls shows.
    void note(std::string entry) { m_log.push_back(std::move(entry)); }
    const std::vector<std::string>& calls() const { return m_log; }
    // The entries that start with `prefix` ("read ", "close ").
    std::vector<std::string> calls(std::string_view prefix) const;
    void clearCalls() { m_log.clear(); }
    // Every device's violations.
    std::vector<std::string> violations() const;
    // Handles open on all devices together.
    int openHandleCount() const;

private:
    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<FakeUSBDevice>> m_devices;
    int m_listStatus = 0;
};
