/*
 * Frames ADB messages either from a growing byte stream or from one buffer. Both paths raise
 * ADBError::protocolViolation for a bad magic, an oversized payload, a checksum mismatch or
 * truncation. The streaming path appends into m_buffer and moves m_readOffset past each message
 * nextMessage returns; it compacts the buffer only inside append. decodeMessage runs the same
 * header and payload checks, and also rejects bytes left after the message.
 */
#include "ADBMessageFramer.h"

#include "ADBError.h"

#include <string>

namespace {

constexpr std::size_t headerSize = static_cast<std::size_t>(ADBConstants::headerSize);

// Checks a decoded header against the limits; the header itself came from decodeHeader.
ADBMessage checkedHeader(std::span<const uint8_t> bytes, uint32_t maxPayload)
{
    std::optional<ADBMessage> header = ADBMessage::decodeHeader(bytes);
    if (!header)
        throw ADBError::protocolViolation("Message header has a bad magic value");
    // A dataLength equal to maxPayload is still accepted.
    if (header->dataLength > maxPayload) {
        throw ADBError::protocolViolation("Message payload of " + std::to_string(header->dataLength)
            + " bytes exceeds the maximum of " + std::to_string(maxPayload));
    }
    return *header;
}

void checkPayload(const ADBMessage& message)
{
    // A dataCheck of 0 skips the comparison, so such a message passes whatever its payload holds.
    if (message.dataCheck != 0 && message.dataCheck != ADBMessage::checksum(message.payload))
        throw ADBError::protocolViolation("Message payload does not match its checksum");
}

} // namespace

ADBMessageFramer::ADBMessageFramer(uint32_t maxPayload)
    : m_maxPayload(maxPayload)
{
}

void ADBMessageFramer::append(std::span<const uint8_t> bytes)
{
    // Drop what was handed out before growing, so a long stream does not keep its history.
    if (m_readOffset > 0 && m_readOffset >= m_buffer.size() / 2) {
        // Compacting only once the consumed prefix is at least half the buffer keeps the shifting
        // cost in line with what was consumed; e.g. 100 bytes buffered with 60 consumed leaves the
        // 40 unread ones at the front.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_readOffset));
        m_readOffset = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

std::optional<ADBMessage> ADBMessageFramer::nextMessage()
{
    const std::span<const uint8_t> pending = std::span<const uint8_t>(m_buffer).subspan(m_readOffset);
    if (pending.size() < headerSize)
        return std::nullopt;
    // The header is checked before its payload has arrived, so an absurd length fails at once instead of
    // making the framer wait for (and buffer) bytes that should never come.
    ADBMessage message = checkedHeader(pending, m_maxPayload);
    // Subtracting rather than adding headerSize keeps the comparison free of overflow; the header
    // is parsed again on the next call once more bytes have arrived.
    if (pending.size() - headerSize < message.dataLength)
        return std::nullopt;
    const auto payload = pending.subspan(headerSize, message.dataLength);
    message.payload.assign(payload.begin(), payload.end());
    checkPayload(message);
    // The offset moves only after checkPayload passes, so a message that fails stays buffered and
    // bufferedByteCount still counts it.
    m_readOffset += headerSize + message.dataLength;
    return message;
}

void ADBMessageFramer::finish() const
{
    const std::size_t remaining = bufferedByteCount();
    if (remaining != 0) {
        throw ADBError::protocolViolation(
            "Stream ended inside a message (" + std::to_string(remaining) + " bytes left over)");
    }
}

ADBMessage ADBMessageFramer::decodeMessage(std::span<const uint8_t> bytes, uint32_t maxPayload)
{
    if (bytes.size() < headerSize) {
        throw ADBError::protocolViolation(
            "Message truncated: " + std::to_string(bytes.size()) + " bytes are shorter than a header");
    }
    ADBMessage message = checkedHeader(bytes, maxPayload);
    // E.g. dataLength 10 gives 34 expected bytes; 33 bytes are reported as truncated and 35 as one
    // unexpected byte.
    const std::size_t expected = headerSize + message.dataLength;
    if (bytes.size() < expected) {
        throw ADBError::protocolViolation("Message truncated: " + std::to_string(bytes.size()) + " of "
            + std::to_string(expected) + " bytes");
    }
    if (bytes.size() > expected) {
        throw ADBError::protocolViolation(
            "Message followed by " + std::to_string(bytes.size() - expected) + " unexpected bytes");
    }
    const auto payload = bytes.subspan(headerSize, message.dataLength);
    message.payload.assign(payload.begin(), payload.end());
    checkPayload(message);
    return message;
}
