#pragma once

#include "ADBMessage.h"

// Carries whole ADB messages between the client and a device. Every call blocks until done and reports
// failures as exceptions (normally ADBError). sendMessage delivers messages whole and in order;
// receiveMessage returns the device's next message with its payload and the header fields as sent. A
// transport over a byte stream frames messages with ADBMessageFramer; checking checksums and magic is the
// transport's affair, and so is any receive time-out.
class ADBTransportProtocol {
public:
    virtual ~ADBTransportProtocol() = default;

    virtual void open() = 0;
    virtual void close() noexcept = 0;
    virtual void sendMessage(const ADBMessage& message) = 0;
    virtual ADBMessage receiveMessage() = 0;
};
