#include "ADBKeyTestSupport.h"
#include "ADBTestSupport.h"
#include "OstraADB/ADBClient.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/ADBMessageFramer.h"
#include "OstraADB/ADBSyncCodec.h"
#include "OstraADB/MockADBTransport.h"

#include <gtest/gtest.h>
#include <random>

using namespace ADBTestSupport;
using namespace ADBKeyTestSupport;

// Malformed messages and sync records must end in an ADBError (or, where the codec says so, in "nothing"),
// never in a crash, a hang or a read past the bytes received.

namespace {

constexpr uint32_t remoteID = 9;

std::vector<uint8_t> header(uint32_t command, uint32_t dataLength, uint32_t dataCheck, uint32_t magic)
{
    return concat({ le32(command), le32(1), le32(2), le32(dataLength), le32(dataCheck), le32(magic) });
}

uint32_t magicOf(ADBCommand command)
{
    return rawValue(command) ^ 0xFFFFFFFFu;
}

void expectProtocolViolation(const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "no error";
    } catch (const ADBError& error) {
        EXPECT_EQ(error.kind(), ADBError::Kind::protocolViolation) << error.description();
    }
}

// Runs a listing whose WRTE payloads are the given chunks, closed by CLSE when asked.
std::vector<ADBDentEntry> runListing(const std::vector<std::vector<uint8_t>>& chunks, bool close = true,
    std::vector<ADBMessage>* sent = nullptr)
{
    auto transport = std::make_shared<MockADBTransport>();
    ADBClient client(transport, managerWithTestKey());
    transport->enqueueIncoming(deviceMessage(ADBCommand::cnxn, ADBConstants::versionV2,
        ADBConstants::maxPayloadV2, bytes("device::features=ls_v2")));
    client.connect();
    transport->popOutgoing();
    transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    for (const auto& chunk : chunks)
        transport->enqueueIncoming(deviceMessage(ADBCommand::wrte, remoteID, 1, chunk));
    if (close)
        transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    auto collect = [&] {
        if (sent) {
            while (std::optional<ADBMessage> message = transport->popOutgoing())
                sent->push_back(*message);
        }
    };
    try {
        std::vector<ADBDentEntry> entries = client.listDirectory("/sdcard");
        collect();
        return entries;
    } catch (...) {
        collect();
        throw;
    }
}

std::vector<uint8_t> validMessageStream()
{
    std::vector<uint8_t> stream;
    const ADBMessage messages[] = {
        ADBMessage(ADBCommand::cnxn, ADBConstants::versionV1, ADBConstants::maxPayloadV1,
            bytes("device::features=a"), false),
        ADBMessage(ADBCommand::okay, 3, 4, {}, false),
        ADBMessage(ADBCommand::wrte, 3, 4, std::vector<uint8_t>(300, 0xA5), false),
        ADBMessage(ADBCommand::wrte, 3, 4, bytes("no checksum from a version 2 peer"), true),
        ADBMessage(ADBCommand::clse, 3, 4, {}, false),
    };
    for (const ADBMessage& message : messages) {
        const std::vector<uint8_t> encoded = message.encode();
        stream.insert(stream.end(), encoded.begin(), encoded.end());
    }
    return stream;
}

std::vector<uint8_t> validListingStream()
{
    return concat({ dent(0x41ED, 0, 0, "."), dent(0x41ED, 0, 0, ".."), dent(0x81A4, 10, 20, "one.txt"),
        dent(0x41ED, 4096, 30, "Folder"),
        dent(0x81A4, 1 << 20, 40,
            "Sm\xC3\xB8rrebr\xC3\xB8"
            "d.jpg"),
        listingDone() });
}

// One random change of the kinds that damaged or hostile input shows.
void mutate(std::vector<uint8_t>& bytes, std::mt19937& random)
{
    auto position
        = [&](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit)(random); };
    auto byte = [&] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random)); };
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0: // flip one bit
        if (!bytes.empty())
            bytes[position(bytes.size() - 1)] ^= static_cast<uint8_t>(1u << position(7));
        break;
    case 1: // replace one byte
        if (!bytes.empty())
            bytes[position(bytes.size() - 1)] = byte();
        break;
    case 2: // cut the end off
        bytes.resize(position(bytes.size()));
        break;
    case 3: // insert a few bytes
        for (std::size_t i = position(8); i > 0; --i)
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(position(bytes.size())), byte());
        break;
    case 4: // write an extreme 32-bit value (a length, a magic, a mode...) at a random place
        if (bytes.size() >= 4) {
            const uint32_t values[]
                = { 0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFEC, 0x100001, 4097 };
            const std::vector<uint8_t> word = le32(values[position(std::size(values) - 1)]);
            std::copy(word.begin(), word.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(position(bytes.size() - 4)));
        }
        break;
    default: // drop a range
        if (!bytes.empty()) {
            const std::size_t from = position(bytes.size() - 1);
            const std::size_t to = std::min(bytes.size(), from + position(30));
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                bytes.begin() + static_cast<std::ptrdiff_t>(to));
        }
        break;
    }
}

std::vector<std::vector<uint8_t>> randomChunks(const std::vector<uint8_t>& bytes, std::mt19937& random)
{
    std::vector<std::vector<uint8_t>> chunks;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 64)(random);
        const std::size_t end = std::min(bytes.size(), offset + size);
        chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(end));
        offset = end;
    }
    return chunks;
}

} // namespace

TEST(MalformedMessageTest, EveryFaultIsAProtocolViolation)
{
    const ADBMessage v1(ADBCommand::wrte, 1, 2, bytes("hello"), false);
    const std::vector<uint8_t> encoded = v1.encode();
    std::vector<uint8_t> badChecksum = encoded;
    badChecksum[16] ^= 0x01;
    std::vector<uint8_t> damagedPayload = v1.encode();
    damagedPayload.back() ^= 0x40;

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t maxPayload;
    } rows[] = {
        { "wrong magic", header(rawValue(ADBCommand::okay), 0, 0, magicOf(ADBCommand::okay) ^ 0x100), 4096 },
        { "magic of another command", header(rawValue(ADBCommand::okay), 0, 0, magicOf(ADBCommand::wrte)),
            4096 },
        { "checksum field damaged", badChecksum, 4096 },
        { "payload damaged", damagedPayload, 4096 },
        { "length one over the maximum",
            concat({ header(rawValue(ADBCommand::wrte), 4097, 0, magicOf(ADBCommand::wrte)),
                std::vector<uint8_t>(4097) }),
            4096 },
        { "length of 4 GiB", header(rawValue(ADBCommand::wrte), 0xFFFFFFFF, 0, magicOf(ADBCommand::wrte)),
            0x100000 },
        { "header cut short", std::vector<uint8_t>(encoded.begin(), encoded.begin() + 10), 4096 },
        { "payload cut short", std::vector<uint8_t>(encoded.begin(), encoded.end() - 2), 4096 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        expectProtocolViolation([&] { ADBMessageFramer::decodeMessage(row.bytes, row.maxPayload); });
        // The same fault seen by the stream framer, either when the message is taken or when the stream ends.
        expectProtocolViolation([&] {
            ADBMessageFramer framer(row.maxPayload);
            framer.append(row.bytes);
            while (framer.nextMessage()) { }
            framer.finish();
        });
    }
}

TEST(MalformedMessageTest, NoBytesAreNoMessage)
{
    expectProtocolViolation([] { ADBMessageFramer::decodeMessage({}); });
    ADBMessageFramer framer;
    EXPECT_EQ(framer.nextMessage(), std::nullopt);
    EXPECT_NO_THROW(framer.finish()); // a stream that ends between messages is fine
}

TEST(MalformedMessageTest, LengthOverTheMaximumFailsBeforeThePayloadArrives)
{
    ADBMessageFramer framer(ADBConstants::maxPayloadV1);
    framer.append(header(rawValue(ADBCommand::wrte), 0x00800000, 0, magicOf(ADBCommand::wrte)));
    expectProtocolViolation([&] { framer.nextMessage(); });
}

TEST(MalformedListingTest, DamagedRecordsFailTheListing)
{
    const std::vector<uint8_t> file = dent(0x81A4, 1, 2, "file.txt");
    const std::vector<uint8_t> done = listingDone();
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> chunks;
    } rows[] = {
        { "record cut short", { { file.begin(), file.end() - 1 } } },
        { "fixed part cut short", { { file.begin(), file.begin() + 12 } } },
        { "no DONE", { file } },
        { "nothing at all", {} },
        { "DONE cut short", { concat({ file, { done.begin(), done.begin() + 10 } }) } },
        { "unknown record", { concat({ file, bytes("FAIL"), le32(5), bytes("nope!") }) } },
        { "name longer than it claims", { concat({ dent(0x81A4, 1, 2, "abc"), bytes("tail"), done }) } },
        { "name length near 2^32, then CLSE",
            { concat({ bytes("DENT"), le32(0), le32(0), le32(0), le32(0x000FFFFF), bytes("short") }) } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ADBMessage> sent;
        expectProtocolViolation([&] { runListing(row.chunks, true, &sent); });
        // The stream is still ended politely.
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2].payload, concat({ bytes("QUIT"), le32(0) }));
        EXPECT_EQ(sent.back().command, rawValue(ADBCommand::clse));
    }
}

TEST(MalformedListingTest, NameLengthOverTheMaximumFailsAtOnce)
{
    // No CLSE is queued: the client must not wait for a name that can never be complete.
    for (uint32_t length : { 0x100001u, 0xFFFFFFECu, 0xFFFFFFFFu }) {
        SCOPED_TRACE(length);
        std::vector<ADBMessage> sent;
        expectProtocolViolation([&] {
            runListing({ concat({ dent(0x81A4, 1, 2, "ok"), bytes("DENT"), le32(0), le32(0), le32(0),
                           le32(length) }) },
                false, &sent);
        });
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().command, rawValue(ADBCommand::clse));
    }
}

TEST(MalformedInputTest, RandomlyDamagedMessageStreamsGiveMessagesOrAnError)
{
    std::mt19937 random(20240611);
    const std::vector<uint8_t> valid = validMessageStream();
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = valid;
        for (int changes = std::uniform_int_distribution<int>(1, 3)(random); changes > 0; --changes)
            mutate(bytes, random);
        ADBMessageFramer framer(ADBConstants::maxPayloadV1);
        try {
            for (const auto& chunk : randomChunks(bytes, random)) {
                framer.append(chunk);
                while (std::optional<ADBMessage> message = framer.nextMessage()) {
                    ASSERT_TRUE(message->isValidMagic());
                    ASSERT_EQ(message->payload.size(), message->dataLength);
                    ASSERT_LE(message->dataLength, ADBConstants::maxPayloadV1);
                }
            }
            framer.finish();
        } catch (const ADBError& error) {
            ASSERT_EQ(error.kind(), ADBError::Kind::protocolViolation);
            ++failures;
        }
        try {
            ADBMessageFramer::decodeMessage(bytes, ADBConstants::maxPayloadV1);
        } catch (const ADBError&) {
        }
    }
    // Most damage is caught; the rest (e.g. a changed argument) is still well formed.
    EXPECT_GT(failures, 1000);
}

TEST(MalformedInputTest, RandomlyDamagedListingsGiveEntriesOrAnError)
{
    std::mt19937 random(7331);
    const std::vector<uint8_t> valid = validListingStream();
    int failures = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = valid;
        for (int changes = std::uniform_int_distribution<int>(1, 3)(random); changes > 0; --changes)
            mutate(bytes, random);
        try {
            for (const ADBDentEntry& entry : runListing(randomChunks(bytes, random))) {
                ASSERT_NE(entry.name, ".");
                ASSERT_NE(entry.name, "..");
            }
        } catch (const ADBError& error) {
            ASSERT_EQ(error.kind(), ADBError::Kind::protocolViolation);
            ++failures;
        }
    }
    EXPECT_GT(failures, 300);
}

TEST(MalformedInputTest, RandomlyDamagedSyncRecordsNeverReadPastTheBuffer)
{
    std::mt19937 random(99);
    const std::vector<uint8_t> valid
        = concat({ validListingStream(), bytes("STAT"), le32(0x81A4), le32(1), le32(2) });
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = valid;
        for (int changes = std::uniform_int_distribution<int>(1, 3)(random); changes > 0; --changes)
            mutate(bytes, random);
        std::span<const uint8_t> rest(bytes);
        while (const auto parsed = ADBSyncCodec::parseDent(rest)) {
            ASSERT_GT(parsed->bytesRead, 0);
            ASSERT_LE(static_cast<std::size_t>(parsed->bytesRead), rest.size());
            rest = rest.subspan(static_cast<std::size_t>(parsed->bytesRead));
        }
        for (std::size_t offset = 0; offset < bytes.size(); ++offset)
            ADBSyncCodec::parseStat(std::span(bytes).subspan(offset));
    }
}
