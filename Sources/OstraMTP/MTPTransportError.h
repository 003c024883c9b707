#pragma once

#include <exception>
#include <string>

// The MTP library's one error type: transports raise it, and the client raises its underlying case with
// its own texts. what() is the description the user sees.
class MTPTransportError : public std::exception {
public:
    enum class Kind {
        underlying,
        notConnected,
        timeout,
        pipeStalled,
        exclusiveAccessDenied,
        bufferOverflow,
        connectionClosed,
        invalidPacketHeader,
    };

    static MTPTransportError underlying(std::string text) { return { Kind::underlying, std::move(text) }; }
    static MTPTransportError notConnected() { return { Kind::notConnected, {} }; }
    static MTPTransportError timeout() { return { Kind::timeout, {} }; }
    static MTPTransportError pipeStalled() { return { Kind::pipeStalled, {} }; }
    static MTPTransportError exclusiveAccessDenied() { return { Kind::exclusiveAccessDenied, {} }; }
    static MTPTransportError bufferOverflow() { return { Kind::bufferOverflow, {} }; }
    static MTPTransportError connectionClosed() { return { Kind::connectionClosed, {} }; }
    static MTPTransportError invalidPacketHeader() { return { Kind::invalidPacketHeader, {} }; }

    Kind kind() const { return m_kind; }
    // The text carried by the underlying case; empty for the others.
    const std::string& text() const { return m_text; }
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

    bool operator==(const MTPTransportError& other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }

private:
    MTPTransportError(Kind kind, std::string text);

    Kind m_kind;
    std::string m_text;
    std::string m_description;
};
