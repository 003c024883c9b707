#pragma once

#include <cstdint>
#include <exception>
#include <optional>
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
    // The underlying case for an operation that the phone answered with another response code than OK.
    static MTPTransportError refused(std::string text, std::uint16_t responseCode)
    {
        MTPTransportError error { Kind::underlying, std::move(text) };
        error.m_responseCode = responseCode;
        return error;
    }
    // The underlying case for a transfer that the phone left unanswered: it let the time-out pass
    // (timedOut), or the device is gone.
    static MTPTransportError unanswered(std::string text, bool timedOut)
    {
        MTPTransportError error { Kind::underlying, std::move(text) };
        error.m_unanswered = true;
        error.m_timedOut = timedOut;
        return error;
    }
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
    // The phone's response code of a refusal (refused()); absent for every other failure.
    std::optional<std::uint16_t> responseCode() const { return m_responseCode; }
    // The phone let the time-out pass without answering (timeout, or a transfer unanswered() so).
    bool timedOut() const { return m_timedOut || m_kind == Kind::timeout; }
    // The phone gave no answer: it timedOut(), or it is not there (any more): what it did with the
    // command is unknown, and a command sent after it is as likely to go unanswered.
    bool isUnanswered() const { return m_unanswered || timedOut() || m_kind == Kind::notConnected; }
    // Whether the error is an MTPTransportError that isUnanswered(). After it the session is out of step
    // with the phone (MTPClient): a loop over the phone's objects ends there instead of letting the
    // time-out pass once for each of them.
    static bool leftUnanswered(const std::exception& error)
    {
        const auto* transportError = dynamic_cast<const MTPTransportError*>(&error);
        return transportError && transportError->isUnanswered();
    }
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
    std::optional<std::uint16_t> m_responseCode;
    bool m_unanswered = false;
    bool m_timedOut = false;
};
