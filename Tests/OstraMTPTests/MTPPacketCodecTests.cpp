/*
 * Checks MTPPacketCodec's byte layouts. These cover the 12-byte container header (length, type,
 * code and transaction id, all little-endian), command and data packets, counted uint32 lists, and
 * strings stored as a count byte followed by UTF-16 units. They also cover the storage-info and
 * object-info datasets. Decoding is lenient: input that is short or runs past the end gives
 * `nullopt`, an empty list or an empty string, and never an exception. Encoding refuses what it
 * cannot represent by throwing MTPTransportError of kind `underlying`.
 */
#include "MTPTestBytes.h"

#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MTPTransportError.h>
#include <gtest/gtest.h>

using Bytes = std::vector<std::uint8_t>;

TEST(MTPPacketCodecTests, headerEncodesItsFourFieldsLittleEndian)
{
    // Length 0x1234 becomes 34 12 00 00, response type 3 becomes 03 00, code 0x2001 becomes 01 20,
    // and the transaction id follows in reversed byte order.
    EXPECT_EQ(MTPPacketCodec::encodeHeader({ 0x1234, MTPContainerType::response, 0x2001, 0xA1B2C3D4 }),
        hexBytes("34 12 00 00 03 00 01 20 D4 C3 B2 A1"));
    // The length is written as given, not checked against anything.
    EXPECT_EQ(MTPPacketCodec::encodeHeader({ 0xFFFFFFFF, MTPContainerType::data, 0x1009, 0 }),
        hexBytes("FF FF FF FF 02 00 09 10 00 00 00 00"));
}

TEST(MTPPacketCodecTests, headerDecoding)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::optional<MTPContainerHeader> expected;
    };
    // The type is read as 16 bits, so both 7 and 0x0102 map to `undefined`. The "length taken as
    // read" row claims 255 bytes while 14 are present, and it still decodes; bytes after the 12th
    // are ignored.
    const Row rows[] = {
        { "response", hexBytes("0C 00 00 00 03 00 01 20 05 00 00 00"),
            MTPContainerHeader { 12, MTPContainerType::response, 0x2001, 5 } },
        { "unknown type", hexBytes("0C 00 00 00 07 00 01 20 05 00 00 00"),
            MTPContainerHeader { 12, MTPContainerType::undefined, 0x2001, 5 } },
        { "type high byte", hexBytes("0C 00 00 00 02 01 01 20 05 00 00 00"),
            MTPContainerHeader { 12, MTPContainerType::undefined, 0x2001, 5 } },
        { "eleven bytes", hexBytes("0C 00 00 00 03 00 01 20 05 00 00"), std::nullopt },
        { "empty", {}, std::nullopt },
        { "length taken as read", hexBytes("FF 00 00 00 02 00 09 10 01 00 00 00 AA BB"),
            MTPContainerHeader { 255, MTPContainerType::data, 0x1009, 1 } },
        { "event", hexBytes("10 00 00 00 04 00 02 40 00 00 00 00"),
            MTPContainerHeader { 16, MTPContainerType::event, 0x4002, 0 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MTPPacketCodec::decodeHeader(row.bytes), row.expected) << row.name;
}

TEST(MTPPacketCodecTests, commandContainers)
{
    // Length 16 is the 12 header bytes plus 4 for each parameter, and type 1 marks a command.
    EXPECT_EQ(MTPPacketCodec::buildCommandPacket(MTPOperationCode::openSession, 1, { 1 }),
        hexBytes("10 00 00 00 01 00 02 10 01 00 00 00 01 00 00 00"));
    EXPECT_EQ(MTPPacketCodec::buildCommandPacket(MTPOperationCode::getStorageIDs, 7, {}),
        hexBytes("0C 00 00 00 01 00 04 10 07 00 00 00"));
    EXPECT_EQ(
        MTPPacketCodec::buildCommandPacket(MTPOperationCode::getObjectHandles, 3, { 0x10001, 0, 0xFFFFFFFF }),
        hexBytes("18 00 00 00 01 00 07 10 03 00 00 00 01 00 01 00 00 00 00 00 FF FF FF FF"));
    // PTP's five-parameter limit is not the codec's business.
    const std::vector<std::uint32_t> six { 1, 2, 3, 4, 5, 6 };
    // 12 + 6 × 4 = 36 bytes, so nothing is cut or refused past five parameters.
    EXPECT_EQ(MTPPacketCodec::buildCommandPacket(MTPOperationCode::copyObject, 0, six).size(), 36u);
}

TEST(MTPPacketCodecTests, dataContainers)
{
    EXPECT_EQ(MTPPacketCodec::buildDataPacket(MTPOperationCode::sendObject, 2, Bytes {}),
        hexBytes("0C 00 00 00 02 00 0D 10 02 00 00 00"));
    EXPECT_EQ(MTPPacketCodec::buildDataPacket(MTPOperationCode::setObjectPropValue, 9, hexBytes("00")),
        hexBytes("0D 00 00 00 02 00 04 98 09 00 00 00 00"));
    // The length field says 12 + 10 = 22 (0x16), but only the 12 header bytes come back; the
    // payload is left to the caller.
    EXPECT_EQ(MTPPacketCodec::buildDataHeader(MTPOperationCode::sendObject, 2, 10),
        hexBytes("16 00 00 00 02 00 0D 10 02 00 00 00"));
}

TEST(MTPPacketCodecTests, dataHeaderRefusesPayloadsAThirtyTwoBitLengthCannotCarry)
{
    // The largest payload plus 12 header bytes gives 0xFFFFFFFE, so the written length stays below
    // 0xFFFFFFFF.
    EXPECT_EQ(MTPPacketCodec::maxFramedPayloadSize, 0xFFFFFFF2u);
    EXPECT_EQ(MTPPacketCodec::buildDataHeader(MTPOperationCode::sendObject, 1, 0xFFFFFFF2),
        hexBytes("FE FF FF FF 02 00 0D 10 01 00 00 00"));
    // These sizes are one past the limit, all ones, and beyond 32 bits; each must throw, and
    // `ADD_FAILURE` records any size that does not.
    for (std::uint64_t size : { 0xFFFFFFF3ull, 0xFFFFFFFFull, 5'000'000'000ull }) {
        try {
            MTPPacketCodec::buildDataHeader(MTPOperationCode::sendObject, 1, size);
            ADD_FAILURE() << size;
        } catch (const MTPTransportError& error) {
            EXPECT_EQ(error.kind(), MTPTransportError::Kind::underlying);
            EXPECT_EQ(error.text(),
                "A data container cannot carry " + std::to_string(size)
                    + " bytes; at most 4294967282 fit in one");
        }
    }
}

TEST(MTPPacketCodecTests, valueLists)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::vector<std::uint32_t> expected;
    };
    // The first four bytes give the count, and uint32 values follow. When the count exceeds the
    // values present, the result is empty rather than partial, and extra trailing bytes are
    // ignored. Both decoders behave the same on every row.
    const Row rows[] = {
        { "count beyond the values", hexBytes("02 00 00 00 01 00 01 00"), {} },
        { "trailing byte ignored", hexBytes("01 00 00 00 01 00 01 00 FF"), { 0x00010001 } },
        { "two values", hexBytes("02 00 00 00 01 00 01 00 01 00 02 00"), { 0x00010001, 0x00020001 } },
        { "zero count", hexBytes("00 00 00 00 01 00 01 00"), {} },
        { "under four bytes", hexBytes("01 00 00"), {} },
        { "empty", {}, {} },
        { "huge count", hexBytes("FF FF FF FF 01 00 00 00"), {} },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MTPPacketCodec::decodeStorageIDs(row.bytes), row.expected) << row.name;
        EXPECT_EQ(MTPPacketCodec::decodeObjectHandles(row.bytes), row.expected) << row.name;
    }
}

TEST(MTPPacketCodecTests, stringEncoding)
{
    // The count 4 includes the zero terminator unit. An empty string is a single zero count byte
    // with no terminator.
    EXPECT_EQ(MTPPacketCodec::encodeString("abc"), hexBytes("04 61 00 62 00 63 00 00 00"));
    EXPECT_EQ(MTPPacketCodec::encodeString(""), hexBytes("00"));
    // "é" is one unit, "😀" a surrogate pair.
    EXPECT_EQ(MTPPacketCodec::encodeString("\xC3\xA9"), hexBytes("02 E9 00 00 00"));
    // U+1F600 becomes the units D83D and DE00, written little-endian, plus the terminator, giving
    // a count of 3.
    EXPECT_EQ(MTPPacketCodec::encodeString("\xF0\x9F\x98\x80"), hexBytes("03 3D D8 00 DE 00 00"));
}

namespace {

// The text of the MTPTransportError that encoding `text` throws, or a failure.
std::string encodingError(const std::string& text)
{
    // If encoding succeeds, the failure is recorded and an empty string is returned, which no
    // expected message matches.
    try {
        const Bytes encoded = MTPPacketCodec::encodeString(text);
        ADD_FAILURE() << "encoded to " << encoded.size() << " bytes";
    } catch (const MTPTransportError& error) {
        EXPECT_EQ(error.kind(), MTPTransportError::Kind::underlying);
        return error.text();
    }
    return {};
}

const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair
const std::string euro = "\xE2\x82\xAC"; // U+20AC, three bytes and one unit

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

// The limit counts UTF-16 units, not bytes or characters. 254 euro signs are 762 bytes yet fit,
// while 127 emoji are 127 characters that take the full 254 units. With the terminator, the count
// byte is 255 (0xFF) and the size is 1 + 2 × 255 = 511.
TEST(MTPPacketCodecTests, stringsOfUpTo254UnitsFit)
{
    struct Row {
        const char* name;
        std::string text;
        std::size_t units;
    };
    const Row rows[] = {
        { "254 letters", std::string(254, 'x'), 254 },
        { "252 letters and a pair", std::string(252, 'x') + emoji, 254 },
        { "127 pairs", repeated(emoji, 127), 254 },
        { "254 three-byte characters", repeated(euro, 254), 254 },
    };
    for (const Row& row : rows) {
        const Bytes encoded = MTPPacketCodec::encodeString(row.text);
        ASSERT_EQ(encoded.size(), 1 + 2 * (row.units + 1)) << row.name;
        EXPECT_EQ(encoded[0], 0xFF) << row.name;
        EXPECT_EQ(encoded[encoded.size() - 2], 0x00) << row.name;
        EXPECT_EQ(encoded[encoded.size() - 1], 0x00) << row.name;
        // Decoding at offset 0 must give the text back and consume exactly the encoded bytes.
        const auto decoded = MTPPacketCodec::decodeString(encoded, 0);
        ASSERT_TRUE(decoded) << row.name;
        EXPECT_EQ(decoded->string, row.text) << row.name;
        EXPECT_EQ(decoded->bytesRead, encoded.size()) << row.name;
    }
}

// Over 254 units the encoder throws rather than truncating, and the message reports the full unit
// count. A pair that crosses the limit is counted as both its units.
TEST(MTPPacketCodecTests, longerStringsAreRefusedNotCut)
{
    struct Row {
        const char* name;
        std::string text;
        const char* error;
    };
    const Row rows[] = {
        { "255 letters", std::string(255, 'x'), "Name is too long for MTP: 255 UTF-16 units, at most 254" },
        { "300 letters", std::string(300, 'x'), "Name is too long for MTP: 300 UTF-16 units, at most 254" },
        // A cut would have fallen between the two halves of the pair.
        { "pair as units 254 and 255", std::string(253, 'x') + emoji,
            "Name is too long for MTP: 255 UTF-16 units, at most 254" },
        { "pair as units 255 and 256", std::string(254, 'x') + emoji,
            "Name is too long for MTP: 256 UTF-16 units, at most 254" },
        // 200 characters, but 400 units.
        { "200 pairs", repeated(emoji, 200), "Name is too long for MTP: 400 UTF-16 units, at most 254" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(encodingError(row.text), row.error) << row.name;
}

// The reported offset is the lead byte of the bad sequence, even when a continuation byte is what
// is missing or wrong. Overlong forms, encoded surrogates, values past U+10FFFF and five-byte
// forms are all refused.
TEST(MTPPacketCodecTests, malformedUTF8IsRefused)
{
    struct Row {
        const char* name;
        std::string text;
        const char* error;
    };
    const Row rows[] = {
        { "stray byte", "a\xFF", "Name is not valid UTF-8 (byte 0xff at offset 1)" },
        { "lone continuation byte", "\x80xyz", "Name is not valid UTF-8 (byte 0x80 at offset 0)" },
        { "lead byte at the end", "ab\xC3", "Name is not valid UTF-8 (byte 0xc3 at offset 2)" },
        { "lead byte before ASCII", "\xC3(", "Name is not valid UTF-8 (byte 0xc3 at offset 0)" },
        { "cut four-byte form", "x\xF0\x9F\x98", "Name is not valid UTF-8 (byte 0xf0 at offset 1)" },
        { "overlong slash", "\xC0\xAF", "Name is not valid UTF-8 (byte 0xc0 at offset 0)" },
        { "overlong three-byte form", "\xE0\x80\xAF", "Name is not valid UTF-8 (byte 0xe0 at offset 0)" },
        { "encoded high surrogate", "a\xED\xA0\xBD", "Name is not valid UTF-8 (byte 0xed at offset 1)" },
        { "encoded low surrogate", "\xED\xB8\x80", "Name is not valid UTF-8 (byte 0xed at offset 0)" },
        { "past U+10FFFF", "\xF4\x90\x80\x80", "Name is not valid UTF-8 (byte 0xf4 at offset 0)" },
        { "five-byte form", "\xF8\x88\x80\x80\x80", "Name is not valid UTF-8 (byte 0xf8 at offset 0)" },
        // Malformed text is refused whatever its length, before the units are counted.
        { "long and malformed", std::string(300, 'x') + "\xFF",
            "Name is not valid UTF-8 (byte 0xff at offset 300)" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(encodingError(row.text), row.error) << row.name;

    // The edges of what is valid still encode.
    EXPECT_EQ(MTPPacketCodec::encodeString("\xF4\x8F\xBF\xBF"), hexBytes("03 FF DB FF DF 00 00"));
    EXPECT_EQ(MTPPacketCodec::encodeString("\xEF\xBF\xBD"), hexBytes("02 FD FF 00 00"));
    EXPECT_EQ(MTPPacketCodec::encodeString("\xED\x9F\xBF"), hexBytes("02 FF D7 00 00"));
}

TEST(MTPPacketCodecTests, objectInfoWithANameMTPCannotCarryIsRefused)
{
    // The filename of 255 units throws. Then, with a valid name, keywords that are not valid UTF-8
    // also throw, so keywords are checked as well as the filename.
    MTPObjectInfo info { 0, 1, MTPObjectFormat::undefined, 0, 0, std::nullopt, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, std::string(255, 'n'), std::nullopt, std::nullopt, "" };
    EXPECT_THROW(MTPPacketCodec::encodeObjectInfo(info), MTPTransportError);
    info.filename = "ok";
    info.keywords = "\xFF";
    EXPECT_THROW(MTPPacketCodec::encodeObjectInfo(info), MTPTransportError);
}

// `bytesRead` is 1 + 2 × count and does not include the offset: "at an offset" starts at 1 with
// count 2 and reports 5. The last unit slot is taken as the terminator and never read, so its
// value does not matter. A zero unit before it is kept as an embedded NUL. A negative offset, an
// offset at the end, or a count needing more bytes than are left (count 2 needs 5, only 4 present)
// gives `nullopt`.
TEST(MTPPacketCodecTests, stringDecoding)
{
    using Decoded = MTPPacketCodec::DecodedString;
    const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
    struct Row {
        const char* name;
        Bytes bytes;
        std::ptrdiff_t offset;
        std::optional<Decoded> expected;
    };
    const Row rows[] = {
        { "zero count", hexBytes("00"), 0, Decoded { "", 1 } },
        { "terminator only", hexBytes("01 00 00"), 0, Decoded { "", 3 } },
        { "count past the end", hexBytes("05 61 00 62 00 00"), 0, std::nullopt },
        { "offset at the end", hexBytes("00 00"), 2, std::nullopt },
        { "negative offset", hexBytes("00"), -1, std::nullopt },
        { "abc", hexBytes("04 61 00 62 00 63 00 00 00"), 0, Decoded { "abc", 9 } },
        { "terminator not looked at", hexBytes("02 41 00 41 00"), 0, Decoded { "A", 5 } },
        { "at an offset", hexBytes("FF 02 42 00 00 00"), 1, Decoded { "B", 5 } },
        { "surrogate pair", hexBytes("03 3D D8 00 DE 00 00"), 0, Decoded { "\xF0\x9F\x98\x80", 7 } },
        // Unpaired surrogates read as U+FFFD, one for each unit, and the rest of the string is kept.
        { "unpaired surrogate", hexBytes("02 3D D8 00 00"), 0, Decoded { "\xEF\xBF\xBD", 5 } },
        { "lone low surrogate", hexBytes("03 00 DE 41 00 00 00"), 0, Decoded { replacement + "A", 7 } },
        { "high before a letter", hexBytes("03 3D D8 41 00 00 00"), 0, Decoded { replacement + "A", 7 } },
        { "pair reversed", hexBytes("03 00 DE 3D D8 00 00"), 0, Decoded { replacement + replacement, 7 } },
        { "two highs then a low", hexBytes("04 3D D8 3D D8 00 DE 00 00"), 0,
            Decoded { replacement + emoji, 9 } },
        // The terminator slot never completes a pair.
        { "high before the terminator", hexBytes("02 3D D8 00 DE"), 0, Decoded { "\xEF\xBF\xBD", 5 } },
        { "zero unit inside", hexBytes("04 41 00 00 00 42 00 00 00"), 0,
            Decoded { std::string("A\0B", 3), 9 } },
        { "one byte short of the terminator", hexBytes("02 41 00 00"), 0, std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MTPPacketCodec::decodeString(row.bytes, row.offset), row.expected) << row.name;
}

TEST(MTPPacketCodecTests, storageInfoDataset)
{
    // The fixed part is 26 bytes: storage type, filesystem type and access capability at 2 bytes
    // each, maximum capacity and free space at 8 each, and free objects at 4. Two strings follow.
    // Capacity bytes 00 00 00 00 10 00 00 00 read as 0x1000000000.
    const Bytes dataset = concat(hexBytes("03 00 02 00 00 00"
                                          "00 00 00 00 10 00 00 00"
                                          "00 00 00 00 04 00 00 00"
                                          "FF FF FF FF"),
        concat(MTPPacketCodec::encodeString("Internal shared storage"), MTPPacketCodec::encodeString("vol")));
    // The storage id is not in the dataset; it comes from the caller.
    const auto info = MTPPacketCodec::decodeStorageInfo(dataset, 0x10001);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info,
        (MTPStorageInfo {
            0x10001, 3, 2, 0, 0x1000000000, 0x400000000, 0xFFFFFFFF, "Internal shared storage", "vol" }));

    // 26 zero bytes are enough for a record, and an empty description falls back to "Internal
    // Storage"; 25 bytes give `nullopt`.
    const Bytes fixedOnly(26, 0);
    const auto bare = MTPPacketCodec::decodeStorageInfo(fixedOnly, 5);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->storageDescription, "Internal Storage");
    EXPECT_EQ(bare->volumeIdentifier, "");
    EXPECT_EQ(bare->id, 5u);

    EXPECT_FALSE(MTPPacketCodec::decodeStorageInfo(Bytes(25, 0), 5));

    // An unreadable description counts as empty and moves on by one byte, where the volume is then read.
    const auto recovered
        = MTPPacketCodec::decodeStorageInfo(hexBytes("04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                     "00 00 00 00 00 00 00 00 05 02 53 00 00 00"),
            1);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->storageDescription, "Internal Storage");
    EXPECT_EQ(recovered->volumeIdentifier, "S");
    // With storage type 4 in the first field, `isRemovable` is true.
    EXPECT_TRUE(recovered->isRemovable());
}

namespace {

MTPObjectInfo sampleObject()
{
    // The format 0x3801 is used both as the object's format and as its thumbnail format.
    return { 0, 0x10001, MTPObjectFormat::exifJpeg, 1, 123456, std::nullopt, 0x3801, 2000, 160, 120, 4000,
        3000, 24, 42, 0, 0, 9, "a.txt", std::nullopt, std::nullopt, "" };
}

} // namespace

TEST(MTPPacketCodecTests, objectInfoEncodingPinsEveryField)
{
    // The fixed part is 52 bytes, followed by the 13-byte name and three empty one-byte strings
    // for created date, modified date and keywords: 68 in all. The id and the 64-bit size are not
    // in the dataset, and only the 32-bit size is written.
    const Bytes expected = hexBytes("01 00 01 00" // storage
                                    "01 38" // format
                                    "01 00" // protection
                                    "40 E2 01 00" // size 123456
                                    "01 38" // thumb format
                                    "D0 07 00 00" // thumb size
                                    "A0 00 00 00 78 00 00 00" // thumb 160 x 120
                                    "A0 0F 00 00 B8 0B 00 00" // image 4000 x 3000
                                    "18 00 00 00" // depth
                                    "2A 00 00 00" // parent
                                    "00 00" // association type
                                    "00 00 00 00" // association desc
                                    "09 00 00 00" // sequence
                                    "06 61 00 2E 00 74 00 78 00 74 00 00 00" // a.txt
                                    "00 00 00");
    MTPObjectInfo info = sampleObject();
    // Dates never travel from the host: the phone stamps them.
    info.dateCreated = std::chrono::system_clock::now();
    info.dateModified = std::chrono::system_clock::now();
    info.id = 77;
    info.true64BitSize = 5;
    const Bytes encoded = MTPPacketCodec::encodeObjectInfo(info);
    EXPECT_EQ(encoded.size(), 68u);
    EXPECT_EQ(encoded, expected);
}

TEST(MTPPacketCodecTests, objectInfoDecoding)
{
    // The round trip must give the sample back except for the id, which decoding takes from its
    // second argument.
    const Bytes encoded = MTPPacketCodec::encodeObjectInfo(sampleObject());
    MTPObjectInfo expected = sampleObject();
    expected.id = 99;
    EXPECT_EQ(MTPPacketCodec::decodeObjectInfo(encoded, 99), expected);

    // 51 bytes are one short of the fixed part. At 52, strings are empty, dates are absent, format
    // 0 reads as `undefined`, and no 64-bit size is set.
    EXPECT_FALSE(MTPPacketCodec::decodeObjectInfo(Bytes(51, 0), 1));
    const auto bare = MTPPacketCodec::decodeObjectInfo(Bytes(52, 0), 1);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->filename, "");
    EXPECT_EQ(bare->keywords, "");
    EXPECT_EQ(bare->dateCreated, std::nullopt);
    EXPECT_EQ(bare->dateModified, std::nullopt);
    EXPECT_EQ(bare->objectFormat, MTPObjectFormat::undefined);
    EXPECT_EQ(bare->true64BitSize, std::nullopt);

    // A format code without a case reads as undefined.
    Bytes unknownFormat = encoded;
    // Bytes 4 and 5 hold the format, and 0x3803 has no case.
    unknownFormat[4] = 0x03, unknownFormat[5] = 0x38;
    EXPECT_EQ(MTPPacketCodec::decodeObjectInfo(unknownFormat, 1)->objectFormat, MTPObjectFormat::undefined);
}

TEST(MTPPacketCodecTests, objectInfoDatesAndKeywordsFromAPhone)
{
    Bytes dataset = Bytes(52, 0);
    // Format 0x3001 makes `isDirectory` true.
    dataset[4] = 0x01, dataset[5] = 0x30; // folder
    dataset = concat(dataset, MTPPacketCodec::encodeString("DCIM"));
    dataset = concat(dataset, MTPPacketCodec::encodeString("20240131T235959"));
    // A fraction of ".0" is accepted in a dataset date, and formatting drops it again.
    dataset = concat(dataset, MTPPacketCodec::encodeString("20240201T080000.0"));
    dataset = concat(dataset, MTPPacketCodec::encodeString("kw"));
    const auto info = MTPPacketCodec::decodeObjectInfo(dataset, 3);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isDirectory());
    EXPECT_EQ(info->filename, "DCIM");
    EXPECT_EQ(info->keywords, "kw");
    ASSERT_TRUE(info->dateCreated);
    ASSERT_TRUE(info->dateModified);
    EXPECT_EQ(MTPPacketCodec::formatMTPDate(*info->dateCreated), "20240131T235959");
    EXPECT_EQ(MTPPacketCodec::formatMTPDate(*info->dateModified), "20240201T080000");

    // Strings that run past the end count as empty; the record still comes back.
    Bytes cut = Bytes(52, 0);
    // The count 0x10 needs 33 bytes but only 3 follow the fixed part, so the filename reads as
    // empty and the record still comes back.
    cut = concat(cut, hexBytes("10 41 00"));
    const auto partial = MTPPacketCodec::decodeObjectInfo(cut, 3);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->filename, "");
}
