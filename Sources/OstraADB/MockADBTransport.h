#pragma once

#include "ADBTransportProtocol.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// In-memory transport: records what is sent and hands out the messages its user queued, unchanged (no
// encoding, no checksum or magic test). Each operation holds one lock for its whole run.
class MockADBTransport : public ADBTransportProtocol {
public:
    MockADBTransport() = default;

    // Sets open; never fails.
    void open() override;
    // Clears open and drops every queued and recorded message.
    void close() noexcept override;
    // Fails with notConnected while closed.
    void sendMessage(const ADBMessage& message) override;
    // Fails with notConnected while closed, with timeout when nothing is queued.
    ADBMessage receiveMessage() override;

    // These two work whether open or not.
    void enqueueIncoming(ADBMessage message);
    std::optional<ADBMessage> popOutgoing();

    bool isOpen() const;
    std::vector<ADBMessage> outgoingMessages() const;
    std::vector<ADBMessage> incomingMessages() const;

private:
    mutable std::mutex m_mutex;
    bool m_isOpen = false;
    std::deque<ADBMessage> m_outgoingMessages;
    std::deque<ADBMessage> m_incomingMessages;
};
