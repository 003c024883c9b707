#pragma once

#include "MTPContainerHeader.h"
#include "MTPPacket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// Bytes done so far and bytes in total. Transports call it from whatever thread runs the transfer.
using MTPProgressHandler = std::function<void(std::int64_t done, std::int64_t total)>;
// Fills the whole buffer it is handed with the next bytes of an outgoing container; throws when it cannot.
using MTPChunkSource = std::function<void(std::span<std::uint8_t> buffer)>;
// Takes the next chunk of an incoming container's payload.
using MTPPayloadSink = std::function<void(std::span<const std::uint8_t> bytes)>;
// Sees an incoming container's header before any of its payload is read; throws to refuse it.
using MTPHeaderCheck = std::function<void(const MTPContainerHeader& header)>;

// The byte transport under MTPClient; it knows nothing of the protocol above the container framing.
// A transport runs one operation at a time.
//
// Incoming bytes arrive in transfers (on USB: a run of bulk packets that a short or zero-length packet
// ends; in memory: one queued item). Containers are read transfer-aware, so a container whose length
// field is 0xFFFFFFFF (an object of 4 GiB or more) is read to the end of its transfer, and a container
// whose transfer ends before its length field says is reported instead of being topped up with the next
// container's bytes. An empty transfer where a container should start (a zero-length packet) is skipped.
class MTPTransportProtocol {
public:
    // Outcome of one read within the current incoming transfer.
    struct TransferRead {
        std::size_t count;
        // The sender ended its transfer with these bytes (which may be none: a zero-length packet).
        bool endOfTransfer;
    };

    virtual ~MTPTransportProtocol() = default;

    virtual void open() = 0;
    virtual void close() noexcept = 0;

    // Transmits one whole container as one transfer; reports after each chunk it writes.
    virtual void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) = 0;
    void send(std::span<const std::uint8_t> data) { send(data, {}); }
    // Transmits one container of `totalBytes` bytes, header included, as one transfer, pulling its bytes
    // from `source` chunk by chunk (the transport chooses the chunk size) so that a large object is never
    // held whole. Reports after each chunk; throws MTPOperationCancelled when `stop` is requested between
    // two chunks.
    virtual void sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
        const MTPProgressHandler& progress, std::stop_token stop)
        = 0;

    // At most `maxBytes` bytes, possibly fewer or none; bytes held beyond them are served by the next call.
    virtual std::vector<std::uint8_t> receive(std::size_t maxBytes) = 0;
    // Reads up to buffer.size() bytes of the current incoming transfer, never crossing into the next one.
    virtual TransferRead receiveInto(std::span<std::uint8_t> buffer) = 0;

    // Reads one whole container. A length field that lies (under 12, or past the end of its transfer) or a
    // header cut short fails with MTPTransportError rather than yielding a made-up container.
    virtual MTPPacket receivePacket();
    // Reads one container, handing its payload to `sink` in chunks of at most transferChunkSize() bytes;
    // `check` sees the header first and may refuse the container by throwing, in which case its payload
    // is left unread. Returns the header and the payload's byte count. Throws MTPOperationCancelled when
    // `stop` is requested between two chunks.
    virtual std::pair<MTPContainerHeader, std::uint64_t> receiveContainer(
        const MTPHeaderCheck& check, const MTPPayloadSink& sink, std::stop_token stop);

    // Stops the transaction whose data phase was broken off (a stopped or failed GetObject or SendObject)
    // so that the next command is not taken for its data: tells the phone, waits until it is ready again
    // and drops what it still sent for the transaction. Returns true when the phone had to be reset for
    // that, which also ends its session. Never throws.
    virtual bool cancelTransaction(std::uint32_t transactionID) noexcept = 0;

    // Names the attachment of the device the transport last opened, so that its user can tell a phone
    // that was plugged in again (and hands out new object handles) from the one it knew; empty when the
    // transport cannot tell.
    virtual std::string attachment() const { return {}; }

    // Size of the chunks in which a streamed container moves.
    virtual std::size_t transferChunkSize() const { return 0x40000; }
};
