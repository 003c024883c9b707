/*
 * Tests of the USB transport's bulk writes and reads against a scripted phone on a fake bus,
 * checked through the bus's call log, where each write or read shows its size and time-out. Each
 * case gets its phone from openPhone, which empties the log after opening. Table-driven cases
 * start every row on a fresh bus and transport, so no row sees another row's device or log. The
 * writing cases check how a send is cut into chunks of at most 262144 bytes, when a zero-length
 * packet ends a container, and how progress, stopping and failures behave. The reading cases check
 * buffering of bytes beyond a request, container framing across packet boundaries, and recovery
 * from failed reads.
 */
#include "USBMTPTransportTestSupport.h"

#include <OstraMTP/MTPOperationCancelled.h>
#include <stdexcept>

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;
using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Adds a progress recorder to the shared USB fixture; every report a transfer makes lands in
// m_reports in call order.
class USBMTPTransportTransferTests : public USBMTPTransportTest {
protected:
    // A progress handler that appends each (done, total) pair. It captures this, so it must not
    // outlive the fixture, and rows that reuse it clear m_reports first.
    MTPProgressHandler recorder()
    {
        return [this](std::int64_t done, std::int64_t total) { m_reports.emplace_back(done, total); };
    }

    Reports m_reports;
};

// Writing

TEST_F(USBMTPTransportTransferTests, sendWritesChunksAndReportsEach)
{
    // 600000 bytes go as 262144 + 262144 + 75712, and each report carries the running total
    // against the full size, so the last report equals the total.
    USBMTPTransport& transport = openPhone();
    const Bytes data = patternBytes(600000);
    transport.send(data, recorder());
    EXPECT_EQ(m_bus->calls(),
        (Strings {
            "write 1.4 0x02 262144 5000ms", "write 1.4 0x02 262144 5000ms", "write 1.4 0x02 75712 5000ms" }));
    EXPECT_EQ(m_reports, (Reports { { 262144, 600000 }, { 524288, 600000 }, { 600000, 600000 } }));
    // receivedTransfers shows the three chunk writes as one transfer, so cutting the send into
    // chunks is invisible to the phone.
    EXPECT_EQ(m_phone->receivedTransfers(out), std::vector<Bytes> { data })
        << "one transfer, as the phone sees it";
}

TEST_F(USBMTPTransportTransferTests, sendWithoutHandlerAndEmptySend)
{
    USBMTPTransport& transport = openPhone();
    // A 12-byte command container with no handler is one write; the empty send that follows must
    // add nothing to the log and never call the recorder.
    transport.send(hexBytes("0C 00 00 00 01 00 02 10 01 00 00 00"));
    transport.send(Bytes {}, recorder());
    EXPECT_EQ(m_bus->calls(), (Strings { "write 1.4 0x02 12 5000ms" }));
    EXPECT_TRUE(m_reports.empty()) << "an empty buffer writes nothing and reports nothing";
}

// A container that fills its last packet is followed by a zero-length packet, without which the phone
// would wait for more of it; the packet size is the OUT endpoint's.
TEST_F(USBMTPTransportTransferTests, zeroLengthPacketEndsAContainerThatFillsItsLastPacket)
{
    struct Row {
        std::size_t size;
        std::uint16_t packetSize;
        bool zeroLengthPacket;
    };
    // Each row gives a container size, the OUT packet size and whether its last write must be
    // empty. For example, 512 of 512 fills a packet, 524300 leaves 12 bytes over 1024 whole
    // packets of 512, and 4100 of 1024 leaves 4.
    const Row rows[] = {
        { 12, 512, false },
        { 511, 512, false },
        { 512, 512, true },
        { 513, 512, false },
        { 1024, 512, true },
        { 262144, 512, true },
        { 524288, 512, true },
        { 524300, 512, false },
        { 64, 64, true },
        { 4096, 1024, true },
        { 4100, 1024, false },
    };
    for (const Row& row : rows) {
        // The same rule must hold for the buffered send and for the pulled stream, which fills
        // chunks the transport hands out.
        for (const bool streamed : { false, true }) {
            // A fresh bus for each case keeps earlier writes out of writes(out) and
            // receivedTransfers.
            m_bus = std::make_shared<FakeUSBBackend>();
            m_transports.clear();
            USBMTPTransport& transport = openPhone(row.packetSize);
            const Bytes data = patternBytes(row.size);
            if (streamed) {
                std::size_t offset = 0;
                transport.sendStream(data.size(),
                    [&](std::span<std::uint8_t> chunk) {
                        // The source copies exactly the span it is given, so offset tracks how
                        // much of data has been handed over.
                        std::copy_n(data.begin() + std::ptrdiff_t(offset), chunk.size(), chunk.begin());
                        offset += chunk.size();
                    },
                    {}, {});
            } else {
                transport.send(data);
            }
            const std::vector<Bytes> writes = m_phone->writes(out);
            ASSERT_FALSE(writes.empty());
            // writes(out) lists each write on its own, so an empty last entry is the zero-length
            // packet.
            EXPECT_EQ(writes.back().empty(), row.zeroLengthPacket) << row.size << "/" << row.packetSize;
            EXPECT_EQ(m_phone->receivedTransfers(out), std::vector<Bytes> { data })
                << row.size << "/" << row.packetSize << (streamed ? " streamed" : "");
            // An empty unfinished transfer means the phone took the container as ended, which is
            // what the zero-length packet is there for.
            EXPECT_TRUE(m_phone->unfinishedTransfer(out).empty());
        }
    }
}

TEST_F(USBMTPTransportTransferTests, sendStreamPullsChunksAndReportsEach)
{
    USBMTPTransport& transport = openPhone();
    const Bytes data = patternBytes(600000, 9);
    // asked records each span the transport requests, which shows the chunk sizes it picks.
    std::vector<std::size_t> asked;
    std::size_t offset = 0;
    transport.sendStream(data.size(),
        [&](std::span<std::uint8_t> chunk) {
            asked.push_back(chunk.size());
            std::copy_n(data.begin() + std::ptrdiff_t(offset), chunk.size(), chunk.begin());
            offset += chunk.size();
        },
        recorder(), {});
    // This is the same split as the buffered send: each pull is as large as the chunk the
    // following write carries.
    EXPECT_EQ(asked, (std::vector<std::size_t> { 262144, 262144, 75712 }));
    EXPECT_EQ(m_reports, (Reports { { 262144, 600000 }, { 524288, 600000 }, { 600000, 600000 } }));
    EXPECT_EQ(m_phone->receivedTransfers(out), std::vector<Bytes> { data });

    // Nothing to send: no write, no report.
    m_bus->clearCalls();
    m_reports.clear();
    // With a size of 0 the source must never be called, and the lambda fails the test if it is.
    transport.sendStream(0, [](std::span<std::uint8_t>) { ADD_FAILURE() << "pulled"; }, recorder(), {});
    EXPECT_TRUE(m_bus->calls().empty());
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(USBMTPTransportTransferTests, sendStreamStopsBetweenChunks)
{
    USBMTPTransport& transport = openPhone();
    std::stop_source stop;
    int pulled = 0;
    // The source asks to stop during its second pull. The token is checked between chunks, so that
    // chunk is still written.
    const auto source = [&](std::span<std::uint8_t> chunk) {
        std::fill(chunk.begin(), chunk.end(), 7);
        if (++pulled == 2)
            stop.request_stop();
    };
    // 600000 bytes would need three chunks; stopping after two gives MTPOperationCancelled with
    // two writes on the log.
    EXPECT_THROW(transport.sendStream(600000, source, {}, stop.get_token()), MTPOperationCancelled);
    EXPECT_EQ(pulled, 2);
    EXPECT_EQ(m_bus->calls("write ").size(), 2u) << "the chunk in hand goes out, the next is not started";

    std::stop_source stopped;
    // A token stopped before the call must end the send before any pull or write.
    stopped.request_stop();
    m_bus->clearCalls();
    EXPECT_THROW(transport.sendStream(10, source, {}, stopped.get_token()), MTPOperationCancelled);
    EXPECT_TRUE(m_bus->calls().empty());
}

TEST_F(USBMTPTransportTransferTests, sendStreamSourceFailureEndsTheSend)
{
    USBMTPTransport& transport = openPhone();
    int pulled = 0;
    // This source throws on its second pull, after the first chunk is already written.
    const auto source = [&](std::span<std::uint8_t>) {
        if (++pulled == 2)
            throw std::runtime_error("disk gone");
    };
    // The source's own exception type comes through unchanged, not as an MTPTransportError.
    EXPECT_THROW(transport.sendStream(600000, source, {}, {}), std::runtime_error);
    EXPECT_EQ(m_bus->calls("write ").size(), 1u);
}

// A failed write clears the OUT pipe's halt and fails with libusb's text; chunks already written stay
// written and reported.
TEST_F(USBMTPTransportTransferTests, writeFailures)
{
    struct Row {
        int status;
        std::size_t transferred;
        const char* text;
    };
    // Each row pairs a libusb status and the byte count the failing write claims to have moved
    // with the error text expected.
    const Row rows[] = {
        { LIBUSB_ERROR_TIMEOUT, 0,
            "MTP Transport error: USB Write failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)" },
        { LIBUSB_ERROR_TIMEOUT, 4096,
            "MTP Transport error: USB Write failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)" },
        { LIBUSB_ERROR_PIPE, 0, "MTP Transport error: USB Write failed: Pipe error (LIBUSB_ERROR_PIPE)" },
        { LIBUSB_ERROR_NO_DEVICE, 0,
            "MTP Transport error: USB Write failed: No such device (it may have been disconnected) "
            "(LIBUSB_ERROR_NO_DEVICE)" },
        { LIBUSB_ERROR_IO, 0, "MTP Transport error: USB Write failed: Input/Output Error (LIBUSB_ERROR_IO)" },
        // A write that claims success but moved less is a broken transfer too.
        { LIBUSB_SUCCESS, 100,
            "MTP Transport error: USB Write failed: Input/Output Error (LIBUSB_ERROR_IO)" },
    };
    for (const Row& row : rows) {
        m_bus = std::make_shared<FakeUSBBackend>();
        m_transports.clear();
        m_reports.clear();
        USBMTPTransport& transport = openPhone();
        transport.send(patternBytes(100));
        m_bus->clearCalls();
        // The first chunk goes out, the second fails.
        m_phone->queueWriteFailure(out, LIBUSB_SUCCESS, 262144);
        m_phone->queueWriteFailure(out, row.status, row.transferred);
        EXPECT_EQ(usbErrorText([&] { transport.send(patternBytes(600000), recorder()); }), row.text)
            << row.status;
        // Only the first chunk is reported, and the OUT halt is cleared right after the failed
        // write, as the last entry on the log.
        EXPECT_EQ(m_bus->calls(),
            (Strings {
                "write 1.4 0x02 262144 5000ms", "write 1.4 0x02 262144 5000ms", "clearHalt 1.4 0x02" }))
            << row.status;
        EXPECT_EQ(m_reports, (Reports { { 262144, 600000 } })) << row.status;
        EXPECT_FALSE(m_phone->isHalted(out));
        EXPECT_TRUE(transport.isOpen()) << "a failed transfer leaves closing to the owner";
    }
}

TEST_F(USBMTPTransportTransferTests, stalledOutPipeIsClearedForTheNextSend)
{
    USBMTPTransport& transport = openPhone();
    // A halted OUT pipe fails the next send with a pipe error. The transport clears the halt, so
    // the following send goes through and is the only transfer the phone received.
    m_phone->halt(out);
    EXPECT_EQ(usbErrorText([&] { transport.send(hexBytes("01 02 03")); }),
        "MTP Transport error: USB Write failed: Pipe error (LIBUSB_ERROR_PIPE)");
    transport.send(hexBytes("04 05 06"));
    EXPECT_EQ(m_phone->receivedTransfers(out), (std::vector<Bytes> { hexBytes("04 05 06") }));
}

TEST_F(USBMTPTransportTransferTests, failedZeroLengthPacketFailsTheSend)
{
    USBMTPTransport& transport = openPhone();
    // 512 bytes fill one packet at the default size, so a zero-length write follows. The data
    // write succeeds and the zero-length one times out.
    m_phone->queueWriteFailure(out, LIBUSB_SUCCESS, 512);
    m_phone->queueWriteFailure(out, LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(usbErrorText([&] { transport.send(patternBytes(512), recorder()); }),
        "MTP Transport error: USB Write failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)");
    // The data chunk was reported before the zero-length packet failed, so a failed send can still
    // have reported its full size.
    EXPECT_EQ(m_reports, (Reports { { 512, 512 } }));
    EXPECT_EQ(m_bus->calls().back(), "clearHalt 1.4 0x02");
}

// Reading

TEST_F(USBMTPTransportTransferTests, bytesBeyondWhatWasAskedStayBuffered)
{
    USBMTPTransport& transport = openPhone();
    // A 512-byte container: 12 header bytes and 500 of payload.
    const Bytes container = dataBytes(0x1001, 1, patternBytes(500));
    m_phone->queueTransfer(in, container);
    // receive(12) makes one read of 4096 bytes, takes the first 12 and keeps the other 500 in the
    // transport's buffer.
    EXPECT_EQ(transport.receive(12), Bytes(container.begin(), container.begin() + 12));
    EXPECT_EQ(transport.bufferedByteCount(), 500u);
    EXPECT_EQ(m_bus->calls(), (Strings { "read 1.4 0x81 4096 5000ms" }));
    EXPECT_EQ(transport.receive(500), Bytes(container.begin() + 12, container.end()));
    EXPECT_EQ(m_bus->calls().size(), 1u) << "served from memory";
    EXPECT_EQ(transport.receive(0), Bytes {});
    EXPECT_EQ(m_bus->calls().size(), 1u) << "nothing asked, nothing read";
}

TEST_F(USBMTPTransportTransferTests, receiveReadsOnceAndMayReturnLess)
{
    USBMTPTransport& transport = openPhone();
    // These are two separate transfers. receive returns whatever one read brings, here 10 bytes
    // though 100 were asked, and never waits to join transfers.
    m_phone->queueTransfer(in, patternBytes(10));
    m_phone->queueTransfer(in, patternBytes(20, 3));
    EXPECT_EQ(transport.receive(100), patternBytes(10));
    EXPECT_EQ(transport.receive(100), patternBytes(20, 3));
    EXPECT_EQ(m_bus->calls("read ").size(), 2u);

    // Some held, more asked: one read tops up, and what is held comes first.
    const Bytes thirty = patternBytes(30, 5);
    m_phone->queueTransfer(in, thirty);
    // 30 bytes arrive, 10 are returned and 20 stay. The next receive(100) returns those 20 first
    // and then the 5 from one new read, 25 in all.
    EXPECT_EQ(transport.receive(10), Bytes(thirty.begin(), thirty.begin() + 10));
    m_phone->queueTransfer(in, patternBytes(5, 8));
    EXPECT_EQ(transport.receive(100), concat(Bytes(thirty.begin() + 10, thirty.end()), patternBytes(5, 8)));
    EXPECT_EQ(transport.bufferedByteCount(), 0u);
}

TEST_F(USBMTPTransportTransferTests, containerOfTwelveBytesTakesExactlyItsHeader)
{
    USBMTPTransport& transport = openPhone();
    // A header-only response container of length 12, followed by 3 stray bytes in the same
    // transfer.
    m_phone->queueTransfer(in, concat(responseBytes(0x2001, 4), hexBytes("AA BB CC")));
    const MTPPacket packet = transport.receivePacket();
    EXPECT_EQ(packet.header, (MTPContainerHeader { 12, MTPContainerType::response, 0x2001, 4 }));
    EXPECT_TRUE(packet.payload.empty());
    // receivePacket takes exactly the 12 bytes the header's length announces; the 3 extra bytes
    // stay buffered for receive.
    EXPECT_EQ(transport.bufferedByteCount(), 3u);
    EXPECT_EQ(transport.receive(3), hexBytes("AA BB CC"));
}

TEST_F(USBMTPTransportTransferTests, twoContainersInOneTransfer)
{
    USBMTPTransport& transport = openPhone();
    // A 52-byte data container and a 12-byte response fit in one 4096-byte read, so the second
    // receivePacket is served from the buffer.
    const Bytes data = dataBytes(0x1004, 2, patternBytes(40));
    m_phone->queueTransfer(in, concat(data, responseBytes(0x2001, 2)));
    const MTPPacket first = transport.receivePacket();
    EXPECT_EQ(first.payload, patternBytes(40));
    EXPECT_EQ(transport.receivePacket().header.code, 0x2001);
    EXPECT_EQ(m_bus->calls("read ").size(), 1u);
}

// Large containers are read in whole-packet reads straight into the caller's chunks; a container whose
// transfer ends on a packet boundary is followed by a zero-length packet, which the next container's
// read skips instead of taking it for silence.
TEST_F(USBMTPTransportTransferTests, containersOfEverySizeAroundPacketBoundaries)
{
    struct Row {
        std::size_t payload;
        std::uint16_t packetSize;
    };
    // The payloads put header plus payload just on or past a boundary. 4084 + 12 = 4096 fills the
    // first read and 4085 spills one byte over it. 262132 + 12 = 262144 fills one chunk, 1048564 +
    // 12 = 1048576 fills four, and 52 + 12 = 64 fills one 64-byte packet.
    const Row rows[] = {
        { 0, 512 },
        { 1, 512 },
        { 500, 512 },
        { 4084, 512 },
        { 4085, 512 },
        { 8180, 512 },
        { 262132, 512 },
        { 262144, 512 },
        { 600000, 512 },
        { 1048564, 512 },
        { 52, 64 },
        { 4084, 64 },
        { 4084, 1024 },
        { 3060, 1024 },
        { 1000000, 1024 },
    };
    for (const Row& row : rows) {
        m_bus = std::make_shared<FakeUSBBackend>();
        m_transports.clear();
        USBMTPTransport& transport = openPhone(row.packetSize);
        const Bytes payload = patternBytes(row.payload, 3);
        m_phone->queueTransfer(in, dataBytes(0x1009, 5, payload));
        // A response is queued after the data. Reading it shows that the data's trailing
        // zero-length packet, where there is one, was skipped rather than returned.
        m_phone->queueTransfer(in, responseBytes(0x2001, 5));
        const MTPPacket data = transport.receivePacket();
        EXPECT_EQ(data.header.length, 12 + row.payload) << row.payload << "/" << row.packetSize;
        EXPECT_TRUE(data.payload == payload) << row.payload << "/" << row.packetSize;
        const MTPPacket response = transport.receivePacket();
        EXPECT_EQ(response.header.code, 0x2001) << row.payload << "/" << row.packetSize;
        // Both transfers are used up and nothing is left in the buffer, so the data read took no
        // bytes of the response.
        EXPECT_EQ(m_phone->queuedTransferCount(in), 0u) << row.payload << "/" << row.packetSize;
        EXPECT_EQ(transport.bufferedByteCount(), 0u) << row.payload << "/" << row.packetSize;
        // Each read's size is parsed from the log after the fixed prefix. Every read must be at
        // least 4096 bytes and at most one 262144-byte chunk.
        for (const std::string& read : m_bus->calls("read ")) {
            const std::size_t size = std::stoul(read.substr(std::string("read 1.4 0x81 ").size()));
            EXPECT_GE(size, 4096u) << read;
            EXPECT_LE(size, 262144u) << read;
        }
        // violations would list any misuse of the device that these reads made.
        EXPECT_TRUE(m_bus->violations().empty()) << row.payload << "/" << row.packetSize;
    }
}

TEST_F(USBMTPTransportTransferTests, largeReadsGoStraightIntoTheCallersChunks)
{
    USBMTPTransport& transport = openPhone();
    const Bytes payload = patternBytes(600000);
    // A 600012-byte container in a single transfer.
    m_phone->queueTransfer(in, dataBytes(0x1009, 5, payload));
    Bytes received;
    const auto [header, count] = transport.receiveContainer({},
        [&](std::span<const std::uint8_t> bytes) {
            received.insert(received.end(), bytes.begin(), bytes.end());
        },
        {});
    // The 4096-byte header read carries 4084 payload bytes, leaving 595916. Two 262144-byte reads
    // leave 71628, which is 139 whole packets (71168) plus 460, and those 460 come through a final
    // 4096-byte read.
    EXPECT_EQ(count, payload.size());
    EXPECT_TRUE(received == payload);
    // The header's read takes 4096 bytes; the rest of the container moves in chunk-sized reads, the last
    // whole packets straight into the chunk and the final part packet through a buffer of our own.
    EXPECT_EQ(m_bus->calls("read "),
        (Strings { "read 1.4 0x81 4096 5000ms", "read 1.4 0x81 262144 5000ms", "read 1.4 0x81 262144 5000ms",
            "read 1.4 0x81 71168 5000ms", "read 1.4 0x81 4096 5000ms" }));
}

// Where a container should start, a zero-length packet that ends nothing is skipped, however it got there.
TEST_F(USBMTPTransportTransferTests, zeroLengthPacketsBetweenContainersAreSkipped)
{
    USBMTPTransport& transport = openPhone();
    // Two zero-length packets come before a response, and receivePacket must pass over both rather
    // than take them as a container's end.
    m_phone->queueZeroLengthPacket(in);
    m_phone->queueZeroLengthPacket(in);
    m_phone->queueTransfer(in, responseBytes(0x2001, 9));
    EXPECT_EQ(transport.receivePacket().header.transactionID, 9u);

    // The same through receive(): an empty packet between transfers is no answer.
    m_phone->queueZeroLengthPacket(in);
    // receive also skips a leading zero-length packet and returns the next transfer's two bytes.
    m_phone->queueTransfer(in, hexBytes("01 02"));
    EXPECT_EQ(transport.receive(100), hexBytes("01 02"));
}

// A data container of unknown length (0xFFFFFFFF) is read to the end of its transfer; when that ends on
// a packet boundary, the zero-length packet is what ends it.
TEST_F(USBMTPTransportTransferTests, unknownLengthContainerEndsWithItsTransfer)
{
    // 100 + 12 ends inside a packet. 500 + 12 = 512 and 4084 + 12 = 4096 end on a boundary, so a
    // zero-length packet ends them. 300000 bytes in total leave 480 in the last packet.
    for (const std::size_t payloadSize :
        { std::size_t(100), std::size_t(500), std::size_t(4084), std::size_t(300000 - 12) }) {
        m_bus = std::make_shared<FakeUSBBackend>();
        m_transports.clear();
        USBMTPTransport& transport = openPhone();
        const Bytes payload = patternBytes(payloadSize, 2);
        // The header length is 0xFFFFFFFF, so only the end of the transfer marks where the payload
        // stops.
        m_phone->queueTransfer(in,
            concat(MTPPacketCodec::encodeHeader({ 0xFFFFFFFF, MTPContainerType::data, 0x1009, 3 }), payload));
        m_phone->queueTransfer(in, responseBytes(0x2001, 3));
        const MTPPacket data = transport.receivePacket();
        EXPECT_TRUE(data.payload == payload) << payloadSize;
        // The response after it must read cleanly, which shows the unknown-length read stopped at
        // its transfer's end and took nothing of the next one.
        EXPECT_EQ(transport.receivePacket().header.code, 0x2001) << payloadSize;
    }
}

TEST_F(USBMTPTransportTransferTests, containerCutShortByItsTransfer)
{
    USBMTPTransport& transport = openPhone();
    const Bytes whole = dataBytes(0x1009, 5, patternBytes(5000));
    // The transfer stops after 4096 bytes, on a packet boundary, with a zero-length packet.
    m_phone->queueTransfer(in, Bytes(whole.begin(), whole.begin() + 4096));
    // The header promises 5012 bytes but the transfer ends at 4096. The read fails, naming both
    // counts, rather than waiting or returning a short payload.
    EXPECT_EQ(usbErrorText([&] { transport.receivePacket(); }),
        "MTP Transport error: MTP container ended after 4096 of 5012 bytes");
}

TEST_F(USBMTPTransportTransferTests, nothingButEmptyPacketsIsATimeout)
{
    USBMTPTransport& transport = openPhone();
    // Twenty empty packets, more than the transport will read.
    for (int i = 0; i < 20; ++i)
        m_phone->queueZeroLengthPacket(in);
    EXPECT_EQ(usbErrorText([&] { transport.receivePacket(); }), "MTP USB read/write operation timed out.");
    // The transport gives up after 16 reads that bring only zero-length packets. It fails with its
    // own time-out text, not libusb's.
    EXPECT_EQ(m_bus->calls("read ").size(), 16u);
}

// A read that fails clears the IN pipe's halt and fails with libusb's text; packets that arrived before
// the failure are kept for the next call.
TEST_F(USBMTPTransportTransferTests, readFailures)
{
    struct Row {
        const char* name;
        // script sets up the phone's failure before the read; kept is how many bytes must still be
        // buffered afterwards.
        std::function<void(FakeUSBDevice&)> script;
        const char* text;
        std::size_t kept;
    };
    const Row rows[] = {
        { "nothing arrives", [](FakeUSBDevice&) {},
            "MTP Transport error: USB Read failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)", 0 },
        { "stalled pipe", [](FakeUSBDevice& phone) { phone.halt(in); },
            "MTP Transport error: USB Read failed: Pipe error (LIBUSB_ERROR_PIPE)", 0 },
        { "stall during the read",
            [](FakeUSBDevice& phone) { phone.queueReadFailure(in, LIBUSB_ERROR_PIPE); },
            "MTP Transport error: USB Read failed: Pipe error (LIBUSB_ERROR_PIPE)", 0 },
        { "phone unplugged", [](FakeUSBDevice& phone) { phone.queueReadFailure(in, LIBUSB_ERROR_NO_DEVICE); },
            "MTP Transport error: USB Read failed: No such device (it may have been disconnected) "
            "(LIBUSB_ERROR_NO_DEVICE)",
            0 },
        { "overflow", [](FakeUSBDevice& phone) { phone.queueReadFailure(in, LIBUSB_ERROR_OVERFLOW); },
            "MTP Transport error: USB Read failed: Overflow (LIBUSB_ERROR_OVERFLOW)", 0 },
        { "time-out after some packets",
            [](FakeUSBDevice& phone) {
                // 1024 bytes arrive before the time-out, and the transport keeps them.
                phone.queueReadFailure(in, LIBUSB_ERROR_TIMEOUT, patternBytes(1024));
            },
            "MTP Transport error: USB Read failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)", 1024 },
        { "a transfer that fills its last packet without a zero-length packet",
            [](FakeUSBDevice& phone) { phone.queueTransfer(in, patternBytes(1024), false); },
            "MTP Transport error: USB Read failed: Operation timed out (LIBUSB_ERROR_TIMEOUT)", 1024 },
    };
    for (const Row& row : rows) {
        m_bus = std::make_shared<FakeUSBBackend>();
        m_transports.clear();
        USBMTPTransport& transport = openPhone();
        row.script(*m_phone);
        // Whatever the failure, receive(12) makes exactly one 4096-byte read and then the IN halt
        // is cleared.
        EXPECT_EQ(usbErrorText([&] { transport.receive(12); }), row.text) << row.name;
        EXPECT_EQ(m_bus->calls(), (Strings { "read 1.4 0x81 4096 5000ms", "clearHalt 1.4 0x81" }))
            << row.name;
        EXPECT_FALSE(m_phone->isHalted(in)) << row.name;
        EXPECT_EQ(transport.bufferedByteCount(), row.kept) << row.name;
        EXPECT_TRUE(transport.isOpen()) << row.name;
        if (row.kept > 0) {
            // Bytes held from before the failure are returned before anything new is read.
            EXPECT_EQ(transport.receive(row.kept), patternBytes(row.kept)) << row.name;
        }
        // The pipe works again after the failure.
        m_phone->queueTransfer(in, responseBytes(0x2001, 1));
        // A response read after the failure shows that the cleared pipe works again.
        EXPECT_EQ(transport.receivePacket().header.code, 0x2001) << row.name;
    }
}

TEST_F(USBMTPTransportTransferTests, failureInTheMiddleOfAContainerEndsIt)
{
    USBMTPTransport& transport = openPhone();
    const Bytes whole = dataBytes(0x1009, 5, patternBytes(10000));
    // The first 4096 bytes of a 10012-byte container, with no zero-length packet, so the container
    // goes on into the next read.
    m_phone->queueTransfer(in, Bytes(whole.begin(), whole.begin() + 4096), false);
    m_phone->queueReadFailure(in, LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(usbErrorText([&] { transport.receivePacket(); }),
        "MTP Transport error: USB Read failed: No such device (it may have been disconnected) "
        "(LIBUSB_ERROR_NO_DEVICE)");
    // After the 4096-byte header read, 5916 bytes remain. Their whole-packet part, 11 × 512 =
    // 5632, is read next and fails, and then the IN halt is cleared.
    EXPECT_EQ(m_bus->calls(),
        (Strings { "read 1.4 0x81 4096 5000ms", "read 1.4 0x81 5632 5000ms", "clearHalt 1.4 0x81" }));
    EXPECT_TRUE(transport.isOpen());
}

TEST_F(USBMTPTransportTransferTests, statusTexts)
{
    struct Row {
        int status;
        const char* text;
    };
    // Known statuses get libusb's text with the constant's name in parentheses. Any other value,
    // negative or positive, gets the Unknown text with its number.
    const Row rows[] = {
        { LIBUSB_ERROR_IO, "Input/Output Error (LIBUSB_ERROR_IO)" },
        { LIBUSB_ERROR_ACCESS, "Access denied (insufficient permissions) (LIBUSB_ERROR_ACCESS)" },
        { LIBUSB_ERROR_BUSY, "Resource busy (LIBUSB_ERROR_BUSY)" },
        { LIBUSB_ERROR_TIMEOUT, "Operation timed out (LIBUSB_ERROR_TIMEOUT)" },
        { LIBUSB_ERROR_PIPE, "Pipe error (LIBUSB_ERROR_PIPE)" },
        { LIBUSB_ERROR_OTHER, "Other error (LIBUSB_ERROR_OTHER)" },
        { -50, "Unknown libusb error -50" },
        { 3, "Unknown libusb error 3" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(USBBackend::describeStatus(row.status), row.text) << row.status;
}
