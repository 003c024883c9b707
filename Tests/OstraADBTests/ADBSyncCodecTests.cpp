/*
 * Pins the sync file protocol records that ADBSyncCodec builds and parses: a four-character id
 * read little-endian, a 32-bit little-endian length or value, then any bytes. parseDent reads one
 * listing record from the front of a buffer and reports how many bytes it used. parseStat reads a
 * 16-byte STAT reply. Short or foreign records give nullopt, and text that is not valid UTF-8
 * becomes empty.
 */
#include "ADBTestSupport.h"
#include "OstraADB/ADBSyncCodec.h"

#include <gtest/gtest.h>

using namespace ADBTestSupport;

TEST(ADBSyncCommandTest, RawValuesAreTheLittleEndianCharacters)
{
    const std::pair<ADBSyncCommand, const char*> rows[] = {
        { ADBSyncCommand::list, "LIST" },
        { ADBSyncCommand::dent, "DENT" },
        { ADBSyncCommand::stat, "STAT" },
        { ADBSyncCommand::lst2, "LST2" },
        { ADBSyncCommand::sta2, "STA2" },
        { ADBSyncCommand::send, "SEND" },
        { ADBSyncCommand::recv, "RECV" },
        { ADBSyncCommand::data, "DATA" },
        { ADBSyncCommand::done, "DONE" },
        { ADBSyncCommand::okay, "OKAY" },
        { ADBSyncCommand::fail, "FAIL" },
        { ADBSyncCommand::quit, "QUIT" },
    };
    for (const auto& [command, characters] : rows) {
        SCOPED_TRACE(characters);
        EXPECT_EQ(le32(rawValue(command)), bytes(characters));
        EXPECT_EQ(adbSyncCommandFromRaw(rawValue(command)), command);
    }
    EXPECT_EQ(rawValue(ADBSyncCommand::list), 0x5453494Cu);
    EXPECT_EQ(rawValue(ADBSyncCommand::quit), 0x54495551u);
    // 0x4E584E43 is the CNXN transport value from the message tests; it is not a sync id.
    EXPECT_EQ(adbSyncCommandFromRaw(0x4E584E43), std::nullopt);
}

// The STAT case counts 26 bytes for a 24-character path, because each two-byte UTF-8 sequence adds
// one extra byte. The literal is split before "d" because a hex escape would otherwise swallow
// that d as one more digit.
TEST(ADBSyncCodecTest, RequestRecordsCarryTheIdLengthAndPath)
{
    // The record is LIST, then the little-endian length 7 of "/sdcard", then the path with no
    // terminating zero.
    const std::vector<uint8_t> list
        = { 0x4C, 0x49, 0x53, 0x54, 0x07, 0x00, 0x00, 0x00, '/', 's', 'd', 'c', 'a', 'r', 'd' };
    EXPECT_EQ(ADBSyncCodec::buildSyncCommand(ADBSyncCommand::list, "/sdcard"), list);

    const std::vector<uint8_t> quit = { 'Q', 'U', 'I', 'T', 0, 0, 0, 0 };
    // An empty path still gets its length word, 0, which makes an 8-byte record.
    EXPECT_EQ(ADBSyncCodec::buildSyncCommand(ADBSyncCommand::quit, ""), quit);

    // The length counts bytes, not characters.
    EXPECT_EQ(ADBSyncCodec::buildSyncCommand(ADBSyncCommand::stat,
                  "/sdcard/Fotos/Sm\xC3\xB8rrebr\xC3\xB8"
                  "d"),
        concat({ bytes("STAT"), le32(26),
            bytes("/sdcard/Fotos/Sm\xC3\xB8rrebr\xC3\xB8"
                  "d") }));
}

TEST(ADBSyncCodecTest, PathThatIsNotUTF8IsSentEmpty)
{
    // Invalid UTF-8 is neither sent raw nor rejected: the record keeps its id, with length 0 and
    // no path bytes.
    EXPECT_EQ(ADBSyncCodec::buildSyncCommand(ADBSyncCommand::list, "/sdcard/\xFF\xFE"),
        concat({ bytes("LIST"), le32(0) }));
}

TEST(ADBSyncCodecTest, DataAndDoneRecords)
{
    EXPECT_EQ(ADBSyncCodec::buildDataChunk(bytes("xyz")), concat({ bytes("DATA"), le32(3), bytes("xyz") }));
    EXPECT_EQ(ADBSyncCodec::buildDataChunk({}), concat({ bytes("DATA"), le32(0) }));
    const std::vector<uint8_t> doneZero = { 0x44, 0x4F, 0x4E, 0x45, 0x00, 0x00, 0x00, 0x00 };
    EXPECT_EQ(ADBSyncCodec::buildDone(0), doneZero);
    // DONE puts its argument in the length slot, little-endian, with no bytes after it.
    EXPECT_EQ(ADBSyncCodec::buildDone(0x65000000), concat({ bytes("DONE"), le32(0x65000000) }));
}

TEST(ADBSyncCodecTest, ParsesADentRecordOfAFileAndAFolder)
{
    // A DENT record is a 20-byte header (DENT, then mode, size, time and name length) plus the 5
    // name bytes, which makes 25 bytes.
    const std::vector<uint8_t> file = dent(0x81A4, 1234, 1700000000, "a.txt");
    ASSERT_EQ(file.size(), 25u);
    const auto parsed = ADBSyncCodec::parseDent(file);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->bytesRead, 25);
    const ADBDentEntry expected { 0x81A4, 1234, 1700000000, "a.txt" };
    EXPECT_EQ(parsed->entry, expected);
    // isDirectory goes by the mode: it is false for 0x81A4 and true for 0x41ED.
    EXPECT_FALSE(parsed->entry->isDirectory());
    EXPECT_EQ(parsed->entry->id(), "a.txt");
    // The time is read as seconds since the epoch, so a time of 0 gives the default time_point.
    EXPECT_EQ(parsed->entry->modifiedDate(),
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));

    const auto folder = ADBSyncCodec::parseDent(dent(0x41ED, 4096, 0, "DCIM"));
    ASSERT_TRUE(folder && folder->entry);
    EXPECT_TRUE(folder->entry->isDirectory());
    EXPECT_EQ(folder->entry->modifiedDate(), std::chrono::system_clock::time_point());
}

TEST(ADBSyncCodecTest, ParsesOnlyTheFirstRecordOfABuffer)
{
    const std::vector<uint8_t> buffer = concat({ dent(0x81A4, 1, 2, "one"), dent(0x81A4, 3, 4, "second") });
    const auto parsed = ADBSyncCodec::parseDent(buffer);
    ASSERT_TRUE(parsed && parsed->entry);
    EXPECT_EQ(parsed->entry->name, "one");
    // Only the first record is consumed, 20 + 3 bytes for "one", which leaves "second" for the
    // next call.
    EXPECT_EQ(parsed->bytesRead, 23);
}

TEST(ADBSyncCodecTest, IncompleteOrForeignRecordsGiveNothing)
{
    const std::vector<uint8_t> file = dent(0x81A4, 1234, 1700000000, "a.txt");
    const std::vector<uint8_t> done = listingDone();
    // Every row must give nullopt. The rows cover a record cut short anywhere, a DONE one byte
    // under its 20, an id other than DENT or DONE, and a name length far beyond the bytes present.
    const struct {
        const char* what;
        std::vector<uint8_t> buffer;
    } rows[] = {
        { "last byte missing", std::vector<uint8_t>(file.begin(), file.end() - 1) },
        { "18 bytes of a DENT", std::vector<uint8_t>(file.begin(), file.begin() + 18) },
        { "19 bytes of a DONE", std::vector<uint8_t>(done.begin(), done.begin() + 19) },
        { "empty", {} },
        { "STAT record", concat({ bytes("STAT"), le32(1), le32(2), le32(3), le32(4) }) },
        { "name length near 2^32",
            concat({ bytes("DENT"), le32(0), le32(0), le32(0), le32(0xFFFFFFF0), bytes("x") }) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ADBSyncCodec::parseDent(row.buffer), std::nullopt);
    }
}

TEST(ADBSyncCodecTest, DoneEndsTheListingWhateverItsFollowingBytesHold)
{
    // A DONE record ends the listing with no entry and 20 bytes used, whatever its three value
    // words hold and whatever follows them.
    const ADBSyncCodec::DentParseResult done { std::nullopt, 20 };
    EXPECT_EQ(ADBSyncCodec::parseDent(listingDone()), done);
    EXPECT_EQ(
        ADBSyncCodec::parseDent(concat({ bytes("DONE"), le32(0xFFFFFFFF), le32(7), le32(9), bytes("tail") })),
        done);
}

TEST(ADBSyncCodecTest, NameThatIsNotUTF8BecomesEmpty)
{
    // The five invalid name bytes are still consumed, so bytesRead stays 25; only the name is
    // dropped.
    const auto parsed = ADBSyncCodec::parseDent(dent(0x81A4, 0, 0, "bad\xC0\xAF"));
    ASSERT_TRUE(parsed && parsed->entry);
    EXPECT_EQ(parsed->entry->name, "");
    EXPECT_EQ(parsed->bytesRead, 25);
}

TEST(ADBSyncCodecTest, ParsesStatReplies)
{
    const ADBStatResult file { 0x81A4, 5000, 1600000000 };
    EXPECT_EQ(
        ADBSyncCodec::parseStat(concat({ bytes("STAT"), le32(0x81A4), le32(5000), le32(1600000000) })), file);
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(file.isDirectory());

    const auto missing = ADBSyncCodec::parseStat(concat({ bytes("STAT"), le32(0), le32(0), le32(0) }));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->exists());
    EXPECT_TRUE((ADBStatResult { 0x41F8, 0, 0 }).isDirectory());

    // Twelve bytes, one field short, give nullopt, and so does a DENT id.
    EXPECT_EQ(ADBSyncCodec::parseStat(concat({ bytes("STAT"), le32(0), le32(0) })), std::nullopt);
    EXPECT_EQ(ADBSyncCodec::parseStat(concat({ bytes("DENT"), le32(1), le32(2), le32(3) })), std::nullopt);
}
