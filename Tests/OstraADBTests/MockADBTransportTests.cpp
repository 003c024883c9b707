/*
 * Tests the error type's texts and equality, then a mock ADB transport that hands out queued
 * incoming messages and records the messages sent. The transport must be opened before it receives
 * or sends. On an open transport, an empty incoming queue fails as a time-out. close() discards
 * both the incoming queue and the record of sent messages, so nothing from before it survives a
 * reopen.
 */
#include "ADBTestSupport.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/MockADBTransport.h"

#include <gtest/gtest.h>

using namespace ADBTestSupport;

namespace {

// Returns the kind of the ADBError that receiveMessage() throws. If nothing is thrown it records a
// test failure and returns syncFailed only so the function has a value to return.
ADBError::Kind receiveFailure(MockADBTransport& transport)
{
    try {
        transport.receiveMessage();
    } catch (const ADBError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "receiveMessage() did not fail";
    return ADBError::Kind::syncFailed;
}

} // namespace

TEST(ADBErrorTest, DescriptionsNameTheCase)
{
    // Each row pairs a factory result with the exact text that both description() and what() must
    // give: a fixed prefix for each kind, followed by the detail where the factory takes one.
    const std::pair<ADBError, const char*> rows[] = {
        { ADBError::authFailed("no key"), "ADB Authentication failed: no key" },
        { ADBError::protocolViolation("Expected OKAY after OPEN sync:"),
            "ADB protocol violation: Expected OKAY after OPEN sync:" },
        { ADBError::syncFailed("gone"), "ADB SYNC operation failed: gone" },
        { ADBError::notConnected(), "ADB device is not connected." },
        { ADBError::timeout(), "ADB connection timed out." },
        { ADBError::connectionRefused(), "ADB connection was refused by target device." },
        { ADBError::channelClosed(), "ADB stream channel was closed." },
    };
    for (const auto& [error, description] : rows) {
        EXPECT_EQ(error.description(), description);
        EXPECT_STREQ(error.what(), description);
    }
    EXPECT_EQ(ADBError::authFailed("x").detail(), "x");
    EXPECT_EQ(ADBError::authFailed("x"), ADBError::authFailed("x"));
    // Equality includes the kind, so the same detail under two kinds compares unequal.
    EXPECT_FALSE(ADBError::authFailed("x") == ADBError::syncFailed("x"));
}

TEST(MockADBTransportTest, ReceiveFailsWhenClosedOrEmpty)
{
    MockADBTransport transport;
    // A message may be queued before open(), but a closed transport still refuses to hand it out
    // and refuses to send.
    transport.enqueueIncoming(deviceMessage(ADBCommand::okay, 1, 2));
    EXPECT_EQ(receiveFailure(transport), ADBError::Kind::notConnected);
    EXPECT_THROW(transport.sendMessage(deviceMessage(ADBCommand::okay, 1, 2)), ADBError);

    transport.open();
    EXPECT_TRUE(transport.isOpen());
    // Once the transport is open, the message queued earlier is delivered. The queue is then
    // empty, which gives a time-out rather than notConnected.
    EXPECT_NO_THROW(transport.receiveMessage());
    EXPECT_EQ(receiveFailure(transport), ADBError::Kind::timeout);
}

TEST(MockADBTransportTest, HandsOutQueuedMessagesInOrderAndUnchanged)
{
    MockADBTransport transport;
    transport.open();
    // Not even a broken magic is looked at.
    const ADBMessage odd(0x12345678, 0, 0, 99, 1, 2, bytes("x"));
    // The odd message passes through unchanged between the other two, and queue order holds: arg0
    // 1, then odd, then arg0 3.
    transport.enqueueIncoming(deviceMessage(ADBCommand::okay, 1, 0));
    transport.enqueueIncoming(odd);
    transport.enqueueIncoming(deviceMessage(ADBCommand::clse, 3, 0));
    EXPECT_EQ(transport.incomingMessages().size(), 3u);
    EXPECT_EQ(transport.receiveMessage().arg0, 1u);
    EXPECT_EQ(transport.receiveMessage(), odd);
    EXPECT_EQ(transport.receiveMessage().arg0, 3u);
}

TEST(MockADBTransportTest, RecordsSentMessagesOldestFirst)
{
    MockADBTransport transport;
    transport.open();
    transport.sendMessage(deviceMessage(ADBCommand::open, 1, 0, bytes("sync:")));
    transport.sendMessage(deviceMessage(ADBCommand::clse, 1, 5));
    EXPECT_EQ(transport.outgoingMessages().size(), 2u);
    // popOutgoing() returns the oldest record first and std::nullopt once none is left.
    EXPECT_EQ(transport.popOutgoing()->command, rawValue(ADBCommand::open));
    EXPECT_EQ(transport.popOutgoing()->command, rawValue(ADBCommand::clse));
    EXPECT_EQ(transport.popOutgoing(), std::nullopt);
}

TEST(MockADBTransportTest, CloseDropsEverythingQueuedAndRecorded)
{
    MockADBTransport transport;
    transport.open();
    transport.enqueueIncoming(deviceMessage(ADBCommand::okay, 1, 0));
    transport.sendMessage(deviceMessage(ADBCommand::okay, 1, 0));
    transport.close();
    EXPECT_FALSE(transport.isOpen());
    // After reopening, neither the message queued nor the message sent before close() remains.
    transport.open();
    EXPECT_EQ(receiveFailure(transport), ADBError::Kind::timeout);
    EXPECT_EQ(transport.popOutgoing(), std::nullopt);
}
