#pragma once

#include "ADBConstants.h"
#include "ADBMessage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Cuts whole ADB messages out of a byte stream (USB bulk reads or a TCP socket) for a transport that
// carries messages over bytes. Unlike ADBMessage::decodeHeader, which only reads a header, the framer
// checks everything a stream can get wrong and reports it as ADBError::protocolViolation:
// a bad magic, a payload longer than the negotiated maximum, a checksum that does not match the payload
// and a stream that ends inside a message. A checksum of 0 is taken as "not sent", since peers from
// versionV2 on leave it at 0. After an error the stream is out of step and the connection should be dropped.
class ADBMessageFramer {
public:
    explicit ADBMessageFramer(uint32_t maxPayload = ADBConstants::maxPayloadV2);

    // The largest payload accepted; set it from the CNXN exchange once the peers have agreed.
    uint32_t maxPayload() const { return m_maxPayload; }
    void setMaxPayload(uint32_t maxPayload) { m_maxPayload = maxPayload; }

    void append(std::span<const uint8_t> bytes);
    // The next whole message, payload included, or nothing while more bytes are needed.
    std::optional<ADBMessage> nextMessage();
    // Bytes received but not yet handed out as a message.
    std::size_t bufferedByteCount() const { return m_buffer.size() - m_readOffset; }
    // Call when the stream has ended: fails when it ended inside a message.
    void finish() const;

    // Decodes a buffer that holds exactly one message.
    static ADBMessage decodeMessage(
        std::span<const uint8_t> bytes, uint32_t maxPayload = ADBConstants::maxPayloadV2);

private:
    uint32_t m_maxPayload;
    std::vector<uint8_t> m_buffer;
    std::size_t m_readOffset = 0;
};
