/*
 * Checks that ADBMessageFramer cuts a byte stream into whole messages in five cases: several
 * messages at once, the same bytes one at a time, a payload still arriving, a payload over a
 * lowered limit, and decodeMessage given exactly one message. The streaming tests append bytes and
 * then call nextMessage until it returns nullopt.
 */
#include "ADBTestSupport.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/ADBMessageFramer.h"

#include <gtest/gtest.h>

using namespace ADBTestSupport;

namespace {

// The three messages vary the payload: a CNXN with a computed checksum, an OKAY with no payload,
// and a WRTE whose checksum is skipped (last argument true), so its dataCheck must come back as 0.
std::vector<ADBMessage> sampleMessages()
{
    return {
        ADBMessage(
            ADBCommand::cnxn, ADBConstants::versionV1, ADBConstants::maxPayloadV1, bytes("device::x"), false),
        ADBMessage(ADBCommand::okay, 1, 2, {}, false),
        ADBMessage(ADBCommand::wrte, 1, 2, bytes("version 2 peer, no checksum"), true),
    };
}

std::vector<uint8_t> encodeAll(const std::vector<ADBMessage>& messages)
{
    std::vector<uint8_t> stream;
    for (const ADBMessage& message : messages) {
        const std::vector<uint8_t> encoded = message.encode();
        stream.insert(stream.end(), encoded.begin(), encoded.end());
    }
    return stream;
}

} // namespace

TEST(ADBMessageFramerTest, CutsWholeMessagesOutOfOneBuffer)
{
    ADBMessageFramer framer;
    framer.append(encodeAll(sampleMessages()));
    std::vector<ADBMessage> received;
    while (std::optional<ADBMessage> message = framer.nextMessage())
        received.push_back(*message);
    EXPECT_EQ(received, sampleMessages());
    EXPECT_EQ(framer.bufferedByteCount(), 0u);
    EXPECT_NO_THROW(framer.finish());
}

TEST(ADBMessageFramerTest, ReassemblesMessagesFedOneByteAtATime)
{
    ADBMessageFramer framer;
    std::vector<ADBMessage> received;
    for (uint8_t byte : encodeAll(sampleMessages())) {
        // Draining after every byte checks that partial headers and partial payloads wait in the
        // buffer instead of being dropped.
        framer.append(std::span(&byte, 1));
        while (std::optional<ADBMessage> message = framer.nextMessage())
            received.push_back(*message);
    }
    EXPECT_EQ(received, sampleMessages());
}

TEST(ADBMessageFramerTest, WaitsForTheWholePayload)
{
    const std::vector<uint8_t> encoded = ADBMessage(ADBCommand::wrte, 1, 2, bytes("abcdef"), false).encode();
    ADBMessageFramer framer;
    // The first 26 bytes are the 24-byte header plus 2 of the 6 payload bytes, so the header can
    // be read but the message is not complete yet.
    framer.append(std::span(encoded).first(26));
    EXPECT_EQ(framer.nextMessage(), std::nullopt);
    EXPECT_EQ(framer.bufferedByteCount(), 26u);
    framer.append(std::span(encoded).subspan(26));
    EXPECT_TRUE(framer.nextMessage());
}

TEST(ADBMessageFramerTest, MaximumPayloadCanBeLoweredAfterTheHandshake)
{
    const std::vector<uint8_t> encoded
        = ADBMessage(ADBCommand::wrte, 1, 2, std::vector<uint8_t>(ADBConstants::maxPayloadV1 + 1, 7), false)
              .encode();
    ADBMessageFramer framer;
    EXPECT_EQ(framer.maxPayload(), ADBConstants::maxPayloadV2);
    framer.setMaxPayload(ADBConstants::maxPayloadV1);
    // The payload is 4097 bytes, one over the version 1 limit, so nextMessage throws.
    framer.append(encoded);
    EXPECT_THROW(framer.nextMessage(), ADBError);
    // The same bytes decode under the version 2 limit, so only the lowered limit rejects them.
    EXPECT_NO_THROW(ADBMessageFramer::decodeMessage(encoded, ADBConstants::maxPayloadV2));
}

TEST(ADBMessageFramerTest, DecodeMessageTakesExactlyOneMessage)
{
    const ADBMessage message(ADBCommand::wrte, 9, 8, bytes("payload"), false);
    EXPECT_EQ(ADBMessageFramer::decodeMessage(message.encode()), message);
    std::vector<uint8_t> longer = message.encode();
    longer.push_back(0);
    EXPECT_THROW(ADBMessageFramer::decodeMessage(longer), ADBError);
}
