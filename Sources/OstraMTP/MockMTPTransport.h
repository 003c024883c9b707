#pragma once

#include "MTPTransportProtocol.h"

#include <deque>
#include <mutex>
#include <optional>

// An in-memory transport: it records every container sent to it and serves bytes that its user queued.
// Each queued item stands for one incoming transfer. The application never makes one; tests do, and a
// simulated phone can answer through it by watching what is sent (setSendObserver) and queueing replies.
class MockMTPTransport : public MTPTransportProtocol {
public:
    // Called with each container once it has been sent whole; it may queue the answer at once.
    using SendObserver = std::function<void(std::span<const std::uint8_t> container)>;
    // Called when a transaction is cancelled, after what was queued has been dropped; it may queue what
    // the phone still sends, and answers whether the phone had to be reset.
    using CancelObserver = std::function<bool(std::uint32_t transactionID)>;

    MockMTPTransport() = default;

    void open() override;
    // Also drops every queued and recorded buffer.
    void close() noexcept override;
    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override;
    using MTPTransportProtocol::send;
    void sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
        const MTPProgressHandler& progress, std::stop_token stop) override;
    std::vector<std::uint8_t> receive(std::size_t maxBytes) override;
    TransferRead receiveInto(std::span<std::uint8_t> buffer) override;
    // Drops every queued item, as the cancel's drain would, records the id and tells the observer.
    bool cancelTransaction(std::uint32_t transactionID) noexcept override;
    std::size_t transferChunkSize() const override;
    std::string attachment() const override;
    // What attachment() answers; a test plugs its phone in again by changing it.
    void setAttachment(std::string attachment);

    // Queues one item: the header as encoded (its length field unchanged) followed by the payload.
    void enqueueIncoming(const MTPPacket& packet);
    // Queues the bytes as one item, unchanged.
    void enqueueIncomingRaw(std::vector<std::uint8_t> bytes);
    // Removes and returns the oldest recorded container.
    std::optional<std::vector<std::uint8_t>> popOutgoing();

    bool isOpen() const;
    std::deque<std::vector<std::uint8_t>> outgoingPackets() const;
    std::deque<std::vector<std::uint8_t>> incomingPackets() const;
    std::vector<std::uint32_t> cancelledTransactions() const;

    // Chunk size of streamed sends and receives; small values let tests see the streaming.
    void setChunkSize(std::size_t size);
    void setSendObserver(SendObserver observer);
    void setCancelObserver(CancelObserver observer);

private:
    void requireOpen() const;
    void record(std::vector<std::uint8_t> container);

    // Recursive so that an observer called during send may queue replies.
    mutable std::recursive_mutex m_mutex;
    bool m_isOpen = false;
    std::deque<std::vector<std::uint8_t>> m_outgoingPackets;
    std::deque<std::vector<std::uint8_t>> m_incomingPackets;
    std::size_t m_chunkSize = 0x40000;
    SendObserver m_sendObserver;
    std::string m_attachment;
    CancelObserver m_cancelObserver;
    std::vector<std::uint32_t> m_cancelledTransactions;
};
