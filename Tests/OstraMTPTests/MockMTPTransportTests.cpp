/*
 * These tests drive the mock transport through its queue of incoming items, each standing for one
 * USB transfer, and its record of sent containers. They cover open and close, split receives,
 * whole-packet parsing of well-formed and malformed containers, chunked streaming in both
 * directions with progress and stop tokens, and the send observer. A randomized round checks that
 * damaged input always ends in a packet or an MTPTransportError.
 */
#include "MTPTestBytes.h"

#include <OstraMTP/MTPOperationCancelled.h>
#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/MockMTPTransport.h>
#include <gtest/gtest.h>
#include <random>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Returns the kind of the MTPTransportError the action throws; other exception types propagate. If
// nothing is thrown it records a failure and returns underlying only to satisfy the return type.
MTPTransportError::Kind errorKind(const std::function<void()>& action)
{
    try {
        action();
    } catch (const MTPTransportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no MTPTransportError";
    return MTPTransportError::Kind::underlying;
}

} // namespace

// Progress is reported once per send with the whole size as both done and total, even for an empty
// send (0, 0). A send without a callback is still recorded.
TEST(MockMTPTransportTests, sendRecordsEachContainerAndReportsOnce)
{
    MockMTPTransport transport;
    transport.open();
    transport.send(hexBytes("01 02"));
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    transport.send(hexBytes("03 04 05"),
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    transport.send(
        Bytes {}, [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>> { { 3, 3 }, { 0, 0 } }));
    EXPECT_EQ(transport.outgoingPackets().size(), 3u);
    EXPECT_EQ(transport.popOutgoing(), hexBytes("01 02"));
    EXPECT_EQ(transport.popOutgoing(), hexBytes("03 04 05"));
    EXPECT_EQ(transport.popOutgoing(), Bytes {});
    // Recorded sends come back in order, then nullopt once drained.
    EXPECT_EQ(transport.popOutgoing(), std::nullopt);
}

// receive(n) takes at most n bytes from the front item and leaves the rest as the front item. It
// never joins items, so receive(100) returns only the 8 remaining bytes, and an empty queue times
// out.
TEST(MockMTPTransportTests, receiveSplitsAnItemOnlyAtTheAskedSize)
{
    MockMTPTransport transport;
    transport.open();
    Bytes twenty(20);
    for (std::size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = std::uint8_t(i);
    transport.enqueueIncomingRaw(twenty);
    transport.enqueueIncomingRaw(hexBytes("AA"));
    EXPECT_EQ(transport.receive(12), Bytes(twenty.begin(), twenty.begin() + 12));
    EXPECT_EQ(transport.incomingPackets().front().size(), 8u);
    EXPECT_EQ(transport.receive(100), Bytes(twenty.begin() + 12, twenty.end()));
    EXPECT_EQ(transport.receive(100), hexBytes("AA"));
    EXPECT_EQ(errorKind([&] { transport.receive(1); }), MTPTransportError::Kind::timeout);
}

// While closed, all three reads and sends throw notConnected and consume nothing. close drops both
// queues. Items queued after close are accepted, but reads stay refused until open is called
// again.
TEST(MockMTPTransportTests, closedTransportRefusesAndForgetsEverything)
{
    MockMTPTransport transport;
    transport.enqueueIncomingRaw(hexBytes("01"));
    EXPECT_EQ(errorKind([&] { transport.receive(1); }), MTPTransportError::Kind::notConnected);
    EXPECT_EQ(errorKind([&] { transport.send(hexBytes("01")); }), MTPTransportError::Kind::notConnected);
    EXPECT_EQ(errorKind([&] { transport.receivePacket(); }), MTPTransportError::Kind::notConnected);
    EXPECT_EQ(transport.incomingPackets().size(), 1u) << "nothing consumed while closed";
    EXPECT_TRUE(transport.outgoingPackets().empty());

    transport.open();
    transport.send(hexBytes("02"));
    transport.close();
    EXPECT_FALSE(transport.isOpen());
    EXPECT_EQ(transport.popOutgoing(), std::nullopt);
    EXPECT_TRUE(transport.incomingPackets().empty());
    transport.enqueueIncomingRaw(hexBytes("03"));
    EXPECT_EQ(errorKind([&] { transport.receive(1); }), MTPTransportError::Kind::notConnected);
}

TEST(MockMTPTransportTests, enqueuedPacketKeepsItsOwnLengthField)
{
    MockMTPTransport transport;
    transport.open();
    // The header is encoded with the given length of 12 even though 4 payload bytes follow, so the
    // length field need not match the payload.
    transport.enqueueIncoming({ { 12, MTPContainerType::response, 0x2001, 4 }, hexBytes("01 02 03 04") });
    EXPECT_EQ(
        transport.incomingPackets().front(), hexBytes("0C 00 00 00 03 00 01 20 04 00 00 00 01 02 03 04"));
    // receivePacket trusts the length field and consumes only the 12 header bytes, leaving the 4
    // payload bytes queued as the front item.
    const MTPPacket packet = transport.receivePacket();
    EXPECT_EQ(packet, (MTPPacket { { 12, MTPContainerType::response, 0x2001, 4 }, {} }));
    EXPECT_EQ(transport.incomingPackets().front(), hexBytes("01 02 03 04"));
}

TEST(MockMTPTransportTests, receivePacketReadsOneContainerPerItem)
{
    MockMTPTransport transport;
    transport.open();
    // 8 payload bytes give a data container whose length is 20.
    transport.enqueueIncomingRaw(dataBytes(0x1004, 2, hexBytes("01 00 00 00 01 00 01 00")));
    transport.enqueueIncomingRaw(responseBytes(0x2001, 2));
    EXPECT_EQ(transport.receivePacket(),
        (MTPPacket { { 20, MTPContainerType::data, 0x1004, 2 }, hexBytes("01 00 00 00 01 00 01 00") }));
    EXPECT_EQ(transport.receivePacket(), (MTPPacket { { 12, MTPContainerType::response, 0x2001, 2 }, {} }));
    EXPECT_EQ(errorKind([&] { transport.receivePacket(); }), MTPTransportError::Kind::timeout);
}

// Every way a phone's container can be malformed, fed to receivePacket as queued transfers.
TEST(MockMTPTransportTests, malformedContainers)
{
    // The transfers are queued in order before one receivePacket. Each row expects either a packet
    // or an error message, and itemsLeft is the number of items still queued afterwards.
    struct Row {
        const char* name;
        std::vector<Bytes> transfers;
        std::optional<MTPPacket> expected;
        std::optional<std::string> error;
        std::size_t itemsLeft;
    };
    // Claims 100 bytes, so rows can supply fewer or deliver them across items.
    const Bytes header100 = MTPPacketCodec::encodeHeader({ 100, MTPContainerType::data, 0x1009, 1 });
    // The 0xFFFFFFFF length is compared below as unknownLength; the rows expect such a payload to
    // run to the end of the transfer that carries it.
    const Bytes unknown = MTPPacketCodec::encodeHeader({ 0xFFFFFFFF, MTPContainerType::data, 0x1009, 1 });
    // The rows expect the following. A header alone lets the payload continue in the next item,
    // but a payload that starts in the header's item ends with that item: 12 + 50 bytes reports 62
    // of 100, and the response after the 22-byte item stays queued. Leading empty items are
    // skipped, yet a lone empty item times out. Bytes past the stated length stay queued, and an
    // unrecognised type gives undefined rather than an error.
    const Row rows[] = {
        { "five bytes", { hexBytes("0C 00 00 00 03") }, std::nullopt,
            "Received invalid MTP container packet header.", 0 },
        { "empty transfer", { Bytes {} }, std::nullopt, "MTP USB read/write operation timed out.", 0 },
        { "nothing queued", {}, std::nullopt, "MTP USB read/write operation timed out.", 0 },
        { "empty transfers before a container are skipped", { Bytes {}, Bytes {}, responseBytes(0x2001, 3) },
            MTPPacket { { 12, MTPContainerType::response, 0x2001, 3 }, {} }, std::nullopt, 0 },
        { "length below a header", { hexBytes("08 00 00 00 03 00 01 20 01 00 00 00") }, std::nullopt,
            "Received invalid MTP container packet header.", 0 },
        { "length zero", { hexBytes("00 00 00 00 03 00 01 20 01 00 00 00") }, std::nullopt,
            "Received invalid MTP container packet header.", 0 },
        { "payload cut short", { concat(header100, Bytes(50, 7)) }, std::nullopt,
            "MTP Transport error: MTP container ended after 62 of 100 bytes", 0 },
        { "payload cut short before the next container",
            { concat(header100, Bytes(10, 7)), responseBytes(0x2001) }, std::nullopt,
            "MTP Transport error: MTP container ended after 22 of 100 bytes", 1 },
        { "header in a transfer of its own", { header100, Bytes(88, 7) },
            MTPPacket { { 100, MTPContainerType::data, 0x1009, 1 }, Bytes(88, 7) }, std::nullopt, 0 },
        { "length shorter than the transfer", { concat(responseBytes(0x2001), hexBytes("AA BB")) },
            MTPPacket { { 12, MTPContainerType::response, 0x2001, 0 }, {} }, std::nullopt, 1 },
        { "unknown length reads to the end of the transfer",
            { concat(unknown, Bytes(300, 9)), responseBytes(0x2001) },
            MTPPacket { { 0xFFFFFFFF, MTPContainerType::data, 0x1009, 1 }, Bytes(300, 9) }, std::nullopt, 1 },
        { "unknown length with the header alone", { unknown, Bytes(5, 1) },
            MTPPacket { { 0xFFFFFFFF, MTPContainerType::data, 0x1009, 1 }, Bytes(5, 1) }, std::nullopt, 0 },
        { "unknown length, empty payload transfer", { unknown, Bytes {} },
            MTPPacket { { 0xFFFFFFFF, MTPContainerType::data, 0x1009, 1 }, {} }, std::nullopt, 0 },
        { "unknown container type", { hexBytes("0C 00 00 00 09 00 01 20 01 00 00 00") },
            MTPPacket { { 12, MTPContainerType::undefined, 0x2001, 1 }, {} }, std::nullopt, 0 },
    };
    for (const Row& row : rows) {
        MockMTPTransport transport;
        transport.open();
        // A 64-byte chunk makes the 88- and 300-byte payloads span several reads.
        transport.setChunkSize(64);
        for (const Bytes& transfer : row.transfers)
            transport.enqueueIncomingRaw(transfer);
        try {
            const MTPPacket packet = transport.receivePacket();
            EXPECT_FALSE(row.error) << row.name;
            EXPECT_EQ(packet, row.expected) << row.name;
        } catch (const MTPTransportError& error) {
            // Comparing the optional with the message fails any row that expected a packet but got
            // an error.
            EXPECT_EQ(row.error, std::string(error.what())) << row.name;
        }
        // The queue is checked even after an error, to show how much of the queue the failed read
        // took.
        EXPECT_EQ(transport.incomingPackets().size(), row.itemsLeft) << row.name;
    }
}

TEST(MockMTPTransportTests, containerPayloadStreamsInChunks)
{
    MockMTPTransport transport;
    transport.open();
    transport.setChunkSize(100);
    Bytes payload(1000);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = std::uint8_t(i * 7);
    transport.enqueueIncomingRaw(dataBytes(0x1009, 1, payload));
    Bytes received;
    std::size_t largestChunk = 0;
    std::size_t chunks = 0;
    // The header check and the stop token are left empty. The call returns the header and the
    // number of payload bytes passed to the sink.
    const auto [header, count] = transport.receiveContainer({},
        [&](std::span<const std::uint8_t> bytes) {
            received.insert(received.end(), bytes.begin(), bytes.end());
            largestChunk = std::max(largestChunk, bytes.size());
            ++chunks;
        },
        {});
    EXPECT_EQ(header.length, 1012u);
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(received, payload);
    // 1000 bytes at a chunk size of 100 give exactly 10 sink calls, none larger than the chunk.
    EXPECT_EQ(chunks, 10u);
    EXPECT_EQ(largestChunk, 100u);
}

// A throwing header check stops the read after the 12-byte header, so the sink never runs and the
// 40 payload bytes stay queued.
TEST(MockMTPTransportTests, headerCheckRefusesBeforeThePayloadIsRead)
{
    MockMTPTransport transport;
    transport.open();
    transport.enqueueIncomingRaw(dataBytes(0x1009, 1, Bytes(40, 1)));
    bool sinkCalled = false;
    EXPECT_THROW(
        transport.receiveContainer([](const MTPContainerHeader&) { throw std::runtime_error("refused"); },
            [&](std::span<const std::uint8_t>) { sinkCalled = true; }, {}),
        std::runtime_error);
    EXPECT_FALSE(sinkCalled);
    EXPECT_EQ(transport.incomingPackets().front().size(), 40u);
}

TEST(MockMTPTransportTests, stopRequestEndsAStreamedTransfer)
{
    MockMTPTransport transport;
    transport.open();
    transport.setChunkSize(10);
    transport.enqueueIncomingRaw(dataBytes(0x1009, 1, Bytes(100, 1)));
    std::stop_source stop;
    std::size_t received = 0;
    EXPECT_THROW(transport.receiveContainer(
                     {},
                     [&](std::span<const std::uint8_t> bytes) {
                         received += bytes.size();
                         // The stop is checked between chunks. With 10-byte chunks the sink sees
                         // 10, 20 and 30 bytes, then the next check throws, so exactly 30 bytes
                         // arrive.
                         if (received >= 30) stop.request_stop();
                     },
                     stop.get_token()),
        MTPOperationCancelled);
    EXPECT_EQ(received, 30u);

    std::size_t pulled = 0;
    // The stop source is still in the stopped state, so this send is cancelled before its first
    // pull.
    EXPECT_THROW(transport.sendStream(
                     100,
                     [&](std::span<std::uint8_t> buffer) {
                         pulled += buffer.size();
                         if (pulled >= 20) stop.request_stop();
                     },
                     {}, stop.get_token()),
        MTPOperationCancelled);
    EXPECT_EQ(pulled, 0u) << "a stop requested before the send starts sends nothing";
}

TEST(MockMTPTransportTests, sendStreamPullsChunksAndRecordsOneContainer)
{
    MockMTPTransport transport;
    transport.open();
    transport.setChunkSize(8);
    std::vector<std::size_t> chunks;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    std::uint8_t next = 0;
    // With a chunk size of 8, a 20-byte stream is pulled as 8, 8 and 4 bytes. Progress is
    // cumulative after each pull, and the whole stream is recorded as one outgoing item.
    transport.sendStream(
        20,
        [&](std::span<std::uint8_t> buffer) {
            chunks.push_back(buffer.size());
            for (std::uint8_t& byte : buffer)
                byte = next++;
        },
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); }, {});
    EXPECT_EQ(chunks, (std::vector<std::size_t> { 8, 8, 4 }));
    EXPECT_EQ(
        reports, (std::vector<std::pair<std::int64_t, std::int64_t>> { { 8, 20 }, { 16, 20 }, { 20, 20 } }));
    const Bytes sent = *transport.popOutgoing();
    ASSERT_EQ(sent.size(), 20u);
    // Bytes are numbered as they are pulled, so the last of the 20 bytes is 19.
    EXPECT_EQ(sent[19], 19);
}

TEST(MockMTPTransportTests, sendObserverSeesEachWholeContainer)
{
    MockMTPTransport transport;
    transport.open();
    std::vector<Bytes> seen;
    // The observer sees each whole container once, whether it came from send or sendStream. It can
    // queue a reply from inside the call, which leaves two replies queued.
    transport.setSendObserver([&](std::span<const std::uint8_t> container) {
        seen.emplace_back(container.begin(), container.end());
        transport.enqueueIncomingRaw(responseBytes(0x2001));
    });
    transport.send(hexBytes("01"));
    transport.sendStream(
        3, [](std::span<std::uint8_t> buffer) { std::fill(buffer.begin(), buffer.end(), 2); }, {}, {});
    EXPECT_EQ(seen, (std::vector<Bytes> { hexBytes("01"), hexBytes("02 02 02") }));
    EXPECT_EQ(transport.incomingPackets().size(), 2u);
}

// Random damage to a queue of well-formed containers must end in a packet or an MTPTransportError,
// never a crash, a hang or a read beyond what was queued.
TEST(MockMTPTransportTests, randomlyDamagedContainersNeverCrash)
{
    // A fixed seed makes every round repeatable.
    std::mt19937 random(20240131);
    const std::vector<Bytes> originals = {
        dataBytes(0x1004, 1, hexBytes("02 00 00 00 01 00 01 00 01 00 02 00")),
        responseBytes(0x2001, 1, { 0x10001, 0xFFFFFFFF, 5 }),
        dataBytes(0x1009, 2, Bytes(300, 0x5A)),
        concat(MTPPacketCodec::encodeHeader({ 0xFFFFFFFF, MTPContainerType::data, 0x1009, 3 }), Bytes(70, 1)),
        responseBytes(0x201E),
    };
    for (int round = 0; round < 3000; ++round) {
        MockMTPTransport transport;
        transport.open();
        // Chunk sizes from 1 to 64 vary where reads split the items.
        transport.setChunkSize(1 + random() % 64);
        std::size_t queuedBytes = 0;
        for (Bytes item : originals) {
            // Mutation 0 overwrites a random byte, 1 truncates the item to a random length that
            // may be zero, 2 overwrites one of the four length-field bytes, and 3 leaves the item
            // intact.
            const int mutation = int(random() % 4);
            if (mutation == 0 && !item.empty()) {
                item[random() % item.size()] = std::uint8_t(random());
            } else if (mutation == 1) {
                item.resize(random() % (item.size() + 1));
            } else if (mutation == 2) {
                const std::size_t at = random() % 4;
                item[at] = std::uint8_t(random());
            }
            queuedBytes += item.size();
            transport.enqueueIncomingRaw(item);
        }
        // Each packet counts its header plus payload. The total must not exceed what was queued,
        // so no bytes are invented or read past the queue.
        std::uint64_t delivered = 0;
        // Up to 12 reads, stopping once the queue is empty, so a read that consumes nothing cannot
        // loop forever.
        for (int packets = 0; packets < 12; ++packets) {
            try {
                const MTPPacket packet = transport.receivePacket();
                delivered += MTPContainerHeader::size + packet.payload.size();
                if (packet.header.length != MTPContainerHeader::unknownLength) {
                    // A packet with a known length must carry exactly that length minus the
                    // 12-byte header.
                    EXPECT_EQ(packet.payload.size() + 12, packet.header.length);
                }
            } catch (const MTPTransportError&) {
            }
            if (transport.incomingPackets().empty()) break;
        }
        EXPECT_LE(delivered, queuedBytes) << "round " << round;
    }
}
