/*
 * Pins the wire format of ADB transport messages: the protocol constants, the four-character
 * command values and their complement magic, and the 24-byte little-endian header that the payload
 * follows. It also covers the byte-sum checksum and decodeHeader, which reads only the header and
 * validates only the magic. Expected bytes are written out in full, so any change in field order
 * or byte order shows up as a mismatch.
 */
#include "ADBTestSupport.h"
#include "OstraADB/ADBCommand.h"
#include "OstraADB/ADBConstants.h"
#include "OstraADB/ADBMessage.h"

#include <gtest/gtest.h>

using namespace ADBTestSupport;

TEST(ADBConstantsTest, HoldTheProtocolValues)
{
    EXPECT_EQ(ADBConstants::headerSize, 24);
    EXPECT_EQ(ADBConstants::versionV1, 0x01000000u);
    EXPECT_EQ(ADBConstants::versionV2, 0x01000001u);
    EXPECT_EQ(ADBConstants::maxPayloadV1, 4096u);
    EXPECT_EQ(ADBConstants::maxPayloadV2, 1048576u);
    EXPECT_EQ(ADBConstants::authTypeToken, 1u);
    EXPECT_EQ(ADBConstants::authTypeSignature, 2u);
    EXPECT_EQ(ADBConstants::authTypeRSAPublicKey, 3u);
    // The feature string is checked only by its length, 105 bytes, and its opening text, so any
    // edit to the list must update this count.
    EXPECT_EQ(ADBConstants::defaultHostFeatures.size(), 105u);
    EXPECT_TRUE(ADBConstants::defaultHostFeatures.starts_with("host::features=shell_v2,cmd,"));
}

TEST(ADBCommandTest, RawValuesAreTheLittleEndianCharactersAndMagicIsTheComplement)
{
    struct Row {
        ADBCommand command;
        const char* characters;
        uint32_t raw;
        uint32_t magic;
    };
    // Each row gives a command, its four characters, the raw value those characters form when read
    // little-endian, and the magic, which is the raw value XOR 0xFFFFFFFF; for OKAY, 0x59414B4F
    // gives 0xA6BEB4B0.
    const Row rows[] = {
        { ADBCommand::cnxn, "CNXN", 0x4E584E43, 0xB1A7B1BC },
        { ADBCommand::auth, "AUTH", 0x48545541, 0xB7ABAABE },
        { ADBCommand::open, "OPEN", 0x4E45504F, 0xB1BAAFB0 },
        { ADBCommand::okay, "OKAY", 0x59414B4F, 0xA6BEB4B0 },
        { ADBCommand::clse, "CLSE", 0x45534C43, 0xBAACB3BC },
        { ADBCommand::wrte, "WRTE", 0x45545257, 0xBAABADA8 },
        { ADBCommand::stls, "STLS", 0x534C5453, 0xACB3ABAC },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.characters);
        EXPECT_EQ(rawValue(row.command), row.raw);
        EXPECT_EQ(le32(row.raw), bytes(row.characters));
        EXPECT_EQ(row.raw ^ 0xFFFFFFFFu, row.magic);
        EXPECT_EQ(adbCommandFromRaw(row.raw), row.command);
        const ADBMessage message(row.command, 0, 0, {}, false);
        EXPECT_EQ(message.magic, row.magic);
    }
    EXPECT_EQ(adbCommandFromRaw(0), std::nullopt);
    EXPECT_EQ(adbCommandFromRaw(0x434E5953), std::nullopt); // "SYNC", an old command not spoken here
}

TEST(ADBMessageTest, OkayWithoutPayloadEncodesToTheHeaderOnly)
{
    const ADBMessage message(ADBCommand::okay, 5, 7, {}, false);
    // The header is six little-endian 32-bit words in this order: command, arg0 5, arg1 7, data
    // length 0, checksum 0 and magic. With no payload, nothing follows these 24 bytes.
    const std::vector<uint8_t> expected = {
        0x4F, 0x4B, 0x41, 0x59, //
        0x05, 0x00, 0x00, 0x00, //
        0x07, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0xB0, 0xB4, 0xBE, 0xA6, //
    };
    EXPECT_EQ(message.encode(), expected);
}

TEST(ADBMessageTest, PayloadFollowsTheHeaderWithItsLengthAndChecksum)
{
    const ADBMessage message(ADBCommand::wrte, 0x01020304, 0xA0B0C0D0, { 0x01, 0x02, 0xFF }, false);
    // The checksum word is 0x01 + 0x02 + 0xFF = 258 = 0x102, stored as 02 01 00 00, and the three
    // payload bytes follow the header unchanged.
    const std::vector<uint8_t> expected = {
        0x57, 0x52, 0x54, 0x45, //
        0x04, 0x03, 0x02, 0x01, //
        0xD0, 0xC0, 0xB0, 0xA0, //
        0x03, 0x00, 0x00, 0x00, //
        0x02, 0x01, 0x00, 0x00, // 258
        0xA8, 0xAD, 0xAB, 0xBA, //
        0x01, 0x02, 0xFF, //
    };
    EXPECT_EQ(message.encode(), expected);
}

TEST(ADBMessageTest, ChecksumIsTheByteSumOrZeroWhenSkipped)
{
    EXPECT_EQ(ADBMessage(ADBCommand::wrte, 0, 0, { 0x01, 0x02, 0xFF }, false).dataCheck, 258u);
    EXPECT_EQ(ADBMessage(ADBCommand::wrte, 0, 0, { 0x01, 0x02, 0xFF }, true).dataCheck, 0u);
    EXPECT_EQ(ADBMessage(ADBCommand::wrte, 0, 0, {}, false).dataCheck, 0u);
    // 1000 bytes of 0xFF sum to 255000, so the checksum is a full 32-bit sum and is not cut down
    // to one byte.
    EXPECT_EQ(ADBMessage::checksum(std::vector<uint8_t>(1000, 0xFF)), 255000u);
    const ADBMessage message(ADBCommand::cnxn, 1, 2, bytes("abc"), true);
    EXPECT_EQ(message.dataLength, 3u);
    EXPECT_TRUE(message.isValidMagic());
}

TEST(ADBMessageTest, SevenFieldConstructorKeepsEveryFieldAndEncodesItUnchanged)
{
    // The fields are taken in header order: command, arg0, arg1, data length, checksum, magic,
    // then payload. Nothing is corrected: neither the unknown command with its unrelated magic,
    // nor the length 99 against a one-byte payload.
    const ADBMessage message(0x11223344, 1, 2, 99, 0xDEADBEEF, 0x55667788, { 0xAA });
    EXPECT_FALSE(message.isValidMagic());
    const std::vector<uint8_t> expected = concat(
        { le32(0x11223344), le32(1), le32(2), le32(99), le32(0xDEADBEEF), le32(0x55667788), { 0xAA } });
    EXPECT_EQ(message.encode(), expected);
}

TEST(ADBMessageTest, DecodeHeaderNeedsTwentyFourBytes)
{
    const std::vector<uint8_t> encoded = ADBMessage(ADBCommand::okay, 5, 7, {}, false).encode();
    EXPECT_EQ(ADBMessage::decodeHeader(std::span(encoded).first(23)), std::nullopt);
    EXPECT_EQ(ADBMessage::decodeHeader({}), std::nullopt);
    EXPECT_EQ(ADBMessage::decodeHeader(encoded), ADBMessage(ADBCommand::okay, 5, 7, {}, false));
}

TEST(ADBMessageTest, DecodeHeaderIgnoresThePayloadThatFollows)
{
    const ADBMessage original(ADBCommand::wrte, 3, 4, bytes("hello"), false);
    const std::optional<ADBMessage> header = ADBMessage::decodeHeader(original.encode());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, rawValue(ADBCommand::wrte));
    EXPECT_EQ(header->arg0, 3u);
    EXPECT_EQ(header->arg1, 4u);
    EXPECT_EQ(header->dataLength, 5u);
    EXPECT_EQ(header->dataCheck, ADBMessage::checksum(bytes("hello")));
    EXPECT_EQ(header->magic, original.magic);
    EXPECT_TRUE(header->payload.empty());
    EXPECT_NE(*header, original); // the payload takes part in equality
}

TEST(ADBMessageTest, DecodeHeaderChecksOnlyTheMagic)
{
    std::vector<uint8_t> encoded = ADBMessage(ADBCommand::okay, 5, 7, {}, false).encode();
    // Byte 20 is the first byte of the magic, so flipping one of its bits breaks the complement
    // check.
    encoded[20] ^= 0x01;
    EXPECT_EQ(ADBMessage::decodeHeader(encoded), std::nullopt);

    // An unknown command with a matching magic is still accepted. The length 10 and checksum 777
    // come back as given, with no payload to check them against.
    const std::vector<uint8_t> unknown
        = concat({ le32(0x12345678), le32(0), le32(0), le32(10), le32(777), le32(0x12345678 ^ 0xFFFFFFFFu) });
    const std::optional<ADBMessage> header = ADBMessage::decodeHeader(unknown);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->command, 0x12345678u);
    EXPECT_EQ(header->dataLength, 10u);
    EXPECT_EQ(header->dataCheck, 777u);
}
