/*
 * Declares the single exception type the ADB code throws: a kind plus an optional detail text.
 * Errors are made only through the static factory for each kind, because the constructor is
 * private. The shown text is fixed when the error is built.
 */
#pragma once

#include <exception>
#include <string>

// The ADB library's one error type; what() and description() give the text a user sees.
class ADBError : public std::exception {
public:
    enum class Kind {
        authFailed,
        protocolViolation,
        syncFailed,
        notConnected,
        timeout,
        connectionRefused,
        channelClosed,
    };

    static ADBError authFailed(std::string text) { return { Kind::authFailed, std::move(text) }; }
    static ADBError protocolViolation(std::string text)
    {
        return { Kind::protocolViolation, std::move(text) };
    }
    static ADBError syncFailed(std::string text) { return { Kind::syncFailed, std::move(text) }; }
    static ADBError notConnected() { return { Kind::notConnected, {} }; }
    static ADBError timeout() { return { Kind::timeout, {} }; }
    static ADBError connectionRefused() { return { Kind::connectionRefused, {} }; }
    static ADBError channelClosed() { return { Kind::channelClosed, {} }; }

    Kind kind() const { return m_kind; }
    // The text carried by the first three cases; empty for the others.
    const std::string& detail() const { return m_detail; }
    const std::string& description() const { return m_description; }
    // The pointer points into m_description, so it stays valid only while this error object lives.
    const char* what() const noexcept override { return m_description.c_str(); }

    // The description is left out because it follows from kind and detail.
    bool operator==(const ADBError& other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    ADBError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
    std::string m_description;
};
