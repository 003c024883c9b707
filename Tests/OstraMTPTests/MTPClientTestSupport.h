#pragma once

#include "MTPTestBytes.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/MockMTPTransport.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A client over an in-memory transport whose answers the test queues by hand, with every container
// the client sent kept (the transport itself forgets them when it is closed).
class ScriptedMTPClientTest : public ::testing::Test {
protected:
    void SetUp() override { attach(std::make_shared<MockMTPTransport>()); }

    void attach(std::shared_ptr<MockMTPTransport> transport)
    {
        m_sent.clear();
        m_transport = std::move(transport);
        m_transport->setSendObserver([this](std::span<const std::uint8_t> container) {
            m_sent.emplace_back(container.begin(), container.end());
        });
        m_client = std::make_unique<MTPClient>(m_transport);
    }

    void queue(const std::vector<std::uint8_t>& container) { m_transport->enqueueIncomingRaw(container); }
    // A response as a phone answers: of the transaction the client's next command opens, unless given.
    void queueResponse(std::uint16_t code, std::optional<std::uint32_t> transactionID = std::nullopt,
        const std::vector<std::uint32_t>& parameters = {})
    {
        queue(responseBytes(code, transactionID.value_or(m_client->transactionIDCounter()), parameters));
    }
    void queueOK(std::optional<std::uint32_t> transactionID = std::nullopt)
    {
        queueResponse(0x2001, transactionID);
    }

    MTPContainerHeader sentHeader(std::size_t index) const
    {
        return *MTPPacketCodec::decodeHeader(m_sent.at(index));
    }
    std::vector<std::uint32_t> sentParameters(std::size_t index) const
    {
        std::vector<std::uint32_t> parameters;
        const std::vector<std::uint8_t>& container = m_sent.at(index);
        for (std::size_t offset = 12; offset + 4 <= container.size(); offset += 4) {
            parameters.push_back(std::uint32_t(container[offset]) | std::uint32_t(container[offset + 1]) << 8
                | std::uint32_t(container[offset + 2]) << 16 | std::uint32_t(container[offset + 3]) << 24);
        }
        return parameters;
    }

    std::shared_ptr<MockMTPTransport> m_transport;
    std::unique_ptr<MTPClient> m_client;
    std::vector<std::vector<std::uint8_t>> m_sent;
};

// The description of the MTPTransportError that `action` throws, or a failure of the test.
inline std::string errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const MTPTransportError& error) {
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "other exception: " << error.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}
