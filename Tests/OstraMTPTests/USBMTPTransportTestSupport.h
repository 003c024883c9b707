#pragma once

#include "MTPTestBytes.h"

#include <Fixtures/FakeUSBBackend.h>
#include <Fixtures/RecordingMTPProcessRunner.h>
#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/USBMTPTransport.h>
#include <functional>
#include <gtest/gtest.h>
#include <libusb.h>
#include <memory>
#include <string>
#include <vector>

// Transports over a bus of scripted devices, with the process runs and pauses they make written into the
// bus's call log ("run -9 -x gvfsd-mtp", "pause 120ms"). Every test ends with nothing left open or
// claimed once its transports are gone, and with no misuse of a device.
class USBMTPTransportTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t vendor = 0x18D1;
    static constexpr std::uint16_t product = 0x4EE1;
    static constexpr std::uint8_t in = 0x81;
    static constexpr std::uint8_t out = 0x02;

    void SetUp() override
    {
        m_processes->setOnRun([this](const RecordingMTPProcessRunner::Run& run) {
            std::string line = "run";
            for (const std::string& argument : run.arguments)
                line += " " + argument;
            m_bus->note(line);
        });
    }

    void TearDown() override
    {
        m_transports.clear();
        EXPECT_EQ(m_bus->openHandleCount(), 0) << "a device was left open";
        for (const std::string& violation : m_bus->violations())
            ADD_FAILURE() << violation;
    }

    USBMTPTransport& makeTransport(std::uint32_t vendorID = vendor, std::uint32_t productID = product)
    {
        m_transports.push_back(std::make_unique<USBMTPTransport>(
            vendorID, productID, m_bus, m_processes, [this](std::chrono::milliseconds duration) {
                m_bus->note("pause " + std::to_string(duration.count()) + "ms");
                if (m_pauseAction)
                    m_pauseAction();
            }));
        return *m_transports.back();
    }

    FakeUSBDevice& addPhone(std::uint16_t packetSize = 512, std::uint8_t address = 4)
    {
        return m_bus->addDevice(FakeUSBBackend::phone(vendor, product, 1, address, packetSize));
    }

    // An open transport over one phone, with the call log emptied after the opening.
    USBMTPTransport& openPhone(std::uint16_t packetSize = 512)
    {
        m_phone = &addPhone(packetSize);
        USBMTPTransport& transport = makeTransport();
        transport.open();
        m_bus->clearCalls();
        return transport;
    }

    std::shared_ptr<FakeUSBBackend> m_bus = std::make_shared<FakeUSBBackend>();
    std::shared_ptr<RecordingMTPProcessRunner> m_processes = std::make_shared<RecordingMTPProcessRunner>();
    std::function<void()> m_pauseAction;
    std::vector<std::unique_ptr<USBMTPTransport>> m_transports;
    FakeUSBDevice* m_phone = nullptr;
};

// The description of the MTPTransportError that `action` throws, or a failure of the test.
inline std::string usbErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const MTPTransportError& error) {
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not an MTPTransportError: " << error.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}

// An endpoint address as the call log writes it: "0x81".
inline std::string endpointText(std::uint8_t endpoint)
{
    const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[endpoint >> 4] + digits[endpoint & 0x0F];
}

inline std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint8_t seed = 1)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 31 + seed);
    return bytes;
}
