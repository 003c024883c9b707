#pragma once

#include "Bridge/VelmoraError.h"
#include "Fixtures/MessageCapture.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"

#include <OstraMTP/MTPOperationCode.h>
#include <OstraMTP/MTPTransportError.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace DeviceFileServiceTesting {

using Command = SimulatedMTPResponder::Command;
using Fault = SimulatedMTPResponder::Fault;

constexpr std::uint32_t root = SimulatedMTPResponder::rootHandle;

inline DeviceInfo androidDevice(ProtocolMode mode = ProtocolMode::mtp, const QString& udid = "PHONE0001")
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::android;
    device.vendorId = 0x18D1;
    device.productId = 0x4EE1;
    device.protocolMode = mode;
    device.serialNumber = udid;
    return device;
}

inline std::vector<std::uint8_t> bytes(std::size_t size, std::uint8_t fill = 'x')
{
    return std::vector<std::uint8_t>(size, fill);
}

// A transport that fails when the client ends the session after its work, as a phone unplugged at that
// moment. Closing the session that an earlier user left open, before any work, still goes through.
class CloseFailingTransport : public MockMTPTransport {
public:
    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override
    {
        // Bytes 6 and 7 of a container hold its operation code.
        const std::uint16_t code = data.size() >= 8 ? std::uint16_t(data[6] | (data[7] << 8)) : 0;
        if (code == rawValue(MTPOperationCode::closeSession) && m_workSent)
            throw MTPTransportError::connectionClosed();
        if (code != rawValue(MTPOperationCode::openSession)
            && code != rawValue(MTPOperationCode::closeSession))
            m_workSent = true;
        MockMTPTransport::send(data, progress);
    }
    using MockMTPTransport::send;

private:
    bool m_workSent = false;
};

// The service over simulated phones: each device's udid picks its phone, and every transport the service
// makes is remembered (weakly) so that tests can see that none outlives its call.
class ServiceFixture : public testing::Test {
protected:
    ServiceFixture() { phones["PHONE0001"] = &phone; }

    DeviceFileService::Dependencies dependencies(ADBToolLocator locator = ADBToolLocator(QStringList()))
    {
        DeviceFileService::Dependencies made {
            [this](const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
                ++transportsMade;
                const auto found = phones.find(device.udid);
                if (found == phones.end())
                    return nullptr;
                std::shared_ptr<MockMTPTransport> transport;
                if (failClose)
                    transport = std::make_shared<CloseFailingTransport>();
                else
                    transport = std::make_shared<MockMTPTransport>();
                found->second->attach(transport);
                if (!attachment.empty())
                    transport->setAttachment(attachment);
                rememberTransport(transport);
                return transport;
            },
            std::move(locator),
            ConflictingAppChecker(pgrepPath, pkillPath),
            privateRoot.filePath("private"),
        };
        made.stateRoot = serviceStateFolder.isEmpty() ? stateRoot.filePath("service") : serviceStateFolder;
        return made;
    }

    // The tools of the conflict check; missing ones unless a test gives stand-ins, so nothing is ended.
    QString pgrepPath = QStringLiteral("/nonexistent/pgrep");
    QString pkillPath = QStringLiteral("/nonexistent/pkill");

    // What the transports report of the phone's attachment in place of the phone's own (empty: the
    // phone's own); a test plugs the phone in again by changing it, or with the phone's plugInAgain().
    std::string attachment;

    // The service makes transports on its pool threads.
    void rememberTransport(const std::shared_ptr<MockMTPTransport>& transport)
    {
        const std::lock_guard lock(transportsMutex);
        transports.push_back(transport);
    }

    // True when the service let go of every transport it made, which on USB frees the interface.
    bool allTransportsReleased() const
    {
        const std::lock_guard lock(transportsMutex);
        return std::all_of(transports.begin(), transports.end(), [](const auto& t) { return t.expired(); });
    }

    std::vector<std::uint16_t> commandCodes(const SimulatedMTPResponder& responder) const
    {
        std::vector<std::uint16_t> codes;
        for (const Command& command : responder.commands())
            codes.push_back(command.code);
        return codes;
    }

    // Runs fn off the GUI thread and hands back what it threw, if anything.
    template <typename Fn> std::exception_ptr failureOf(Fn fn)
    {
        return offMainThread([&]() -> std::exception_ptr {
            try {
                fn();
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
    }

    static QString descriptionOf(const std::exception_ptr& failure)
    {
        if (!failure)
            return QStringLiteral("(no failure)");
        try {
            std::rethrow_exception(failure);
        } catch (const VelmoraError& error) {
            return error.description(); // all of it, also past a NUL character
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }

    std::size_t countOf(const SimulatedMTPResponder& responder, MTPOperationCode operation) const
    {
        const std::vector<std::uint16_t> codes = commandCodes(responder);
        return std::size_t(std::count(codes.begin(), codes.end(), rawValue(operation)));
    }

    SimulatedMTPResponder phone;
    std::map<QString, SimulatedMTPResponder*> phones;
    mutable std::mutex transportsMutex;
    std::vector<std::weak_ptr<MockMTPTransport>> transports; // guarded by transportsMutex
    std::atomic<int> transportsMade { 0 };
    bool failClose = false;
    // Stand-ins for the system's temporary directory, which a restart of the computer may empty, and for
    // the user's state folder, which it keeps.
    QTemporaryDir privateRoot;
    QTemporaryDir stateRoot;
    // The state folder the service is made with; empty: one in stateRoot.
    QString serviceStateFolder;
};

inline QStringList pathsOf(const QList<FileItem>& items)
{
    QStringList paths;
    for (const FileItem& item : items)
        paths.append(item.path);
    return paths;
}

} // namespace DeviceFileServiceTesting
