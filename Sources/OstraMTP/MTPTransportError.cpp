/*
 * Builds each error's user-facing description once, at construction, from its kind and text.
 */
#include "MTPTransportError.h"

namespace {

std::string describe(MTPTransportError::Kind kind, const std::string& text)
{
    switch (kind) {
    case MTPTransportError::Kind::underlying:
        return "MTP Transport error: " + text;
    case MTPTransportError::Kind::notConnected:
        return "MTP USB Transport is not connected.";
    case MTPTransportError::Kind::timeout:
        return "MTP USB read/write operation timed out.";
    case MTPTransportError::Kind::pipeStalled:
        return "MTP USB bulk pipe stalled.";
    case MTPTransportError::Kind::exclusiveAccessDenied:
        return "Exclusive access denied by the gvfsd-mtp daemon.";
    case MTPTransportError::Kind::bufferOverflow:
        return "MTP USB buffer overflow.";
    case MTPTransportError::Kind::connectionClosed:
        return "MTP connection was closed.";
    case MTPTransportError::Kind::invalidPacketHeader:
        return "Received invalid MTP container packet header.";
    }
    // This is reached only for a kind outside the enumeration; the description is then empty.
    return {};
}

} // namespace

// Members initialise in declaration order, so m_kind and m_text are set before describe reads
// them. Declaring m_description above them would pass describe unset values.
MTPTransportError::MTPTransportError(Kind kind, std::string text)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_description(describe(m_kind, m_text))
{
}
