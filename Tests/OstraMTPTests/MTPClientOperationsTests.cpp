/*
 * Drives an MTP client against a scripted transport. Each test queues the containers the device
 * would send, calls one operation, then checks the result or error text and the bytes the client
 * wrote to m_sent. SetUp opens session 1 against a queued OK and clears m_sent, so each test's
 * first transaction has ID 2 and m_sent[0] is its command container. Containers are little-endian:
 * a 32-bit length, a 16-bit type (1 command, 2 data, 3 response), a 16-bit code, a 32-bit
 * transaction ID, then the payload.
 */
#include "MTPClientTestSupport.h"

#include <OstraMTP/MTPOperationCancelled.h>
#include <random>

using Bytes = std::vector<std::uint8_t>;
using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;

class MTPClientOperationsTests : public ScriptedMTPClientTest {
protected:
    void SetUp() override
    {
        ScriptedMTPClientTest::SetUp();
        queueOK();
        m_client->openSession(1);
        // Dropping the OpenSession command keeps m_sent indices relative to the operation under
        // test.
        m_sent.clear();
    }
};

TEST_F(MTPClientOperationsTests, getStorageIDs)
{
    // A count of 2 followed by 0x00010001 and 0x00020001, each little-endian.
    queue(dataBytes(0x1004, 2, hexBytes("02 00 00 00 01 00 01 00 01 00 02 00")));
    queueOK();
    EXPECT_EQ(m_client->getStorageIDs(), (std::vector<std::uint32_t> { 0x10001, 0x20001 }));
    // Length 12, type command, code 0x1004, transaction 2, and no parameters.
    EXPECT_EQ(m_sent[0], hexBytes("0C 00 00 00 01 00 04 10 02 00 00 00"));
}

TEST_F(MTPClientOperationsTests, getStorageIDsAnsweredByABareOKIsEmptyWithADiagnosticLine)
{
    // A successful response arrives where data should be. The client returns an empty list and
    // prints one line rather than throwing.
    queue(responseBytes(0x2001, 2));
    testing::internal::CaptureStdout();
    const auto ids = m_client->getStorageIDs();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(output,
        "Received unexpected packet instead of DATA: length=12, type=response, code=0x2001, txID=2\n");
}

TEST_F(MTPClientOperationsTests, getStorageIDsFailures)
{
    // A failing code in place of data is an error, unlike the bare OK above, and it still prints
    // the diagnostic line.
    queue(responseBytes(0x2002, 2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(errorText([&] { m_client->getStorageIDs(); }),
        "MTP Transport error: Expected data packet for GetStorageIDs (got type response, code 0x2002)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Received unexpected packet instead of DATA: length=12, type=response, code=0x2002, txID=2\n");

    // The failed call used transaction 2, so this one uses 3: the counter advances on every call
    // whatever the outcome.
    queue(dataBytes(0x1004, 3, hexBytes("00 00 00 00")));
    queueResponse(0x2002);
    EXPECT_EQ(
        errorText([&] { m_client->getStorageIDs(); }), "MTP Transport error: GetStorageIDs failed: 0x2002");

    queue(containerBytes(MTPContainerType::event, 0x4004, 4));
    testing::internal::CaptureStdout();
    EXPECT_EQ(errorText([&] { m_client->getStorageIDs(); }),
        "MTP Transport error: Expected data packet for GetStorageIDs (got type event, code 0x4004)");
    testing::internal::GetCapturedStdout();
}

TEST_F(MTPClientOperationsTests, getStorageInfo)
{
    // 26 fixed bytes: 16-bit 4, 2 and 0; 64-bit 0x1000 and 0x800; 32-bit 0xFFFFFFFF. Two MTP
    // strings follow.
    Bytes dataset
        = concat(hexBytes("04 00 02 00 00 00 00 10 00 00 00 00 00 00 00 08 00 00 00 00 00 00 FF FF FF FF"),
            concat(MTPPacketCodec::encodeString("SD card"), MTPPacketCodec::encodeString("")));
    queue(dataBytes(0x1005, 2, dataset));
    queueOK();
    const MTPStorageInfo info = m_client->getStorageInfo(0x20001);
    // The first field is the storage ID that was asked for, not a value read from the dataset; the
    // rest follow the bytes in order.
    EXPECT_EQ(info, (MTPStorageInfo { 0x20001, 4, 2, 0, 0x1000, 0x800, 0xFFFFFFFF, "SD card", "" }));
    EXPECT_EQ(sentParameters(0), (std::vector<std::uint32_t> { 0x20001 }));

    queue(dataBytes(0x1005, 3, dataset));
    // A readable dataset followed by a failing response still fails, with the response code in the
    // text.
    queueResponse(0x2008);
    EXPECT_EQ(errorText([&] { m_client->getStorageInfo(9); }),
        "MTP Transport error: GetStorageInfo response error: 0x2008");
}

TEST_F(MTPClientOperationsTests, unreadableStorageInfoLeavesTheResponseUnread)
{
    // 20 bytes are fewer than the 26 fixed bytes, so parsing fails before the response is read,
    // which leaves the queued OK behind.
    queue(dataBytes(0x1005, 2, Bytes(20, 0)));
    queueOK();
    EXPECT_EQ(
        errorText([&] { m_client->getStorageInfo(1); }), "MTP Transport error: Failed to parse StorageInfo");
    EXPECT_EQ(m_transport->incomingPackets().size(), 1u);

    // Reopening clears the leftover OK. A response with no data before it is then also reported as
    // unparseable, rather than by its code.
    m_transport->close();
    m_transport->open();
    queueResponse(0x2008);
    EXPECT_EQ(
        errorText([&] { m_client->getStorageInfo(1); }), "MTP Transport error: Failed to parse StorageInfo");
}

TEST_F(MTPClientOperationsTests, batteryLevel)
{
    queue(dataBytes(0x1015, 2, hexBytes("55 00")));
    queueOK();
    EXPECT_EQ(m_client->getBatteryLevel(), 85);
    // Length 16 with one parameter, the 32-bit value 0x5001.
    EXPECT_EQ(m_sent[0], hexBytes("10 00 00 00 01 00 15 10 02 00 00 00 01 50 00 00"));

    // A one-byte dataset is accepted too and gives 255.
    queue(dataBytes(0x1015, 3, hexBytes("FF")));
    queueOK();
    EXPECT_EQ(m_client->getBatteryLevel(), 255);

    // An empty data container: one more container is read and dropped.
    queue(dataBytes(0x1015, 4, {}));
    queueOK();
    EXPECT_EQ(m_client->getBatteryLevel(), std::nullopt);
    // The OK was consumed as the dropped container, so nothing is left queued.
    EXPECT_TRUE(m_transport->incomingPackets().empty());

    // A response instead of data: the extra read fails by time-out, which is ignored.
    queueResponse(0x200A);
    EXPECT_EQ(m_client->getBatteryLevel(), std::nullopt);

    // A refusal after the data.
    queue(dataBytes(0x1015, 6, hexBytes("40")));
    queueResponse(0x2002);
    // Even with a readable level, a failing response makes the result std::nullopt; no battery
    // failure in this test throws.
    EXPECT_EQ(m_client->getBatteryLevel(), std::nullopt);
}

TEST_F(MTPClientOperationsTests, getObjectHandles)
{
    // A count of 3 followed by handles 5, 3 and 9, returned in the order given.
    queue(dataBytes(0x1007, 2, hexBytes("03 00 00 00 05 00 00 00 03 00 00 00 09 00 00 00")));
    queueOK();
    EXPECT_EQ(m_client->getObjectHandles(0x10001, 0xFFFFFFFF), (std::vector<std::uint32_t> { 5, 3, 9 }));
    // Sent as the storage ID, a 0 in the middle, then the parent handle.
    EXPECT_EQ(sentParameters(0), (std::vector<std::uint32_t> { 0x10001, 0, 0xFFFFFFFF }));

    queue(dataBytes(0x1007, 3, hexBytes("00 00 00 00")));
    queueResponse(0x201A);
    // Response codes appear as lowercase hex in error texts.
    EXPECT_EQ(errorText([&] { m_client->getObjectHandles(0x10001, 77); }),
        "MTP Transport error: GetObjectHandles failed: 0x201a");
}

TEST_F(MTPClientOperationsTests, getObjectHandlesAnsweredWithoutData)
{
    // The phone's refusal is its answer; the client does not wait for a response that will not come.
    queueResponse(0x2009);
    EXPECT_EQ(errorText([&] { m_client->getObjectHandles(1, 2); }),
        "MTP Transport error: GetObjectHandles failed: 0x2009");
    // A bare OK without data is an error here, unlike in getStorageIDs, which returns an empty
    // list for it.
    queueResponse(0x2001);
    EXPECT_EQ(errorText([&] { m_client->getObjectHandles(1, 2); }),
        "MTP Transport error: Expected data packet for GetObjectHandles (got type response, code 0x2001)");
    queue(containerBytes(MTPContainerType::event, 0x4002, 4, le32(4)));
    EXPECT_EQ(errorText([&] { m_client->getObjectHandles(1, 2); }),
        "MTP Transport error: Expected data packet for GetObjectHandles (got type event, code 0x4002)");
}

TEST_F(MTPClientOperationsTests, getObjectInfo)
{
    const MTPObjectInfo record { 0, 0x10001, MTPObjectFormat::png, 0, 2048, std::nullopt, 0, 0, 0, 0, 640,
        480, 24, 0, 0, 0, 0, "x.png", std::nullopt, std::nullopt, "" };
    queue(dataBytes(0x1008, 2, MTPPacketCodec::encodeObjectInfo(record)));
    queueOK();
    // The returned id is the handle asked for; the dataset's own id field of 0 is replaced.
    MTPObjectInfo expected = record;
    expected.id = 7;
    EXPECT_EQ(m_client->getObjectInfo(7), expected);

    // The phone's refusal comes as the response alone, and its code is the answer.
    queueResponse(0x2009);
    EXPECT_EQ(
        errorText([&] { m_client->getObjectInfo(7); }), "MTP Transport error: GetObjectInfo failed: 0x2009");
    // 51 bytes fail to parse, and the error comes before any response is read, so none is queued.
    // The handle is printed as unsigned decimal.
    queue(dataBytes(0x1008, 4, Bytes(51, 0)));
    EXPECT_EQ(errorText([&] { m_client->getObjectInfo(4294967295u); }),
        "MTP Transport error: Failed to parse ObjectInfo for handle 4294967295");
    // 52 zero bytes do parse, where 51 did not, so the response is read and its failing code
    // decides the outcome.
    queue(dataBytes(0x1008, 5, Bytes(52, 0)));
    queueResponse(0x2009);
    EXPECT_EQ(
        errorText([&] { m_client->getObjectInfo(7); }), "MTP Transport error: GetObjectInfo failed: 0x2009");
}

TEST_F(MTPClientOperationsTests, getObject)
{
    queue(dataBytes(0x1009, 2, hexBytes("DE AD BE EF")));
    queueOK();
    EXPECT_EQ(m_client->getObject(11), hexBytes("DE AD BE EF"));
    // Length 16: the 12-byte header plus the handle 11 (0x0B) as the one parameter.
    EXPECT_EQ(m_sent[0], hexBytes("10 00 00 00 01 00 09 10 02 00 00 00 0B 00 00 00"));

    queue(dataBytes(0x1009, 3, hexBytes("00")));
    queueResponse(0x2007);
    EXPECT_EQ(errorText([&] { m_client->getObject(11); }), "MTP Transport error: GetObject failed: 0x2007");
    queueResponse(0x2009);
    EXPECT_EQ(errorText([&] { m_client->getObject(11); }), "MTP Transport error: GetObject failed: 0x2009");
    // A command container in place of data is rejected by its type, with the type and code in the
    // text.
    queue(containerBytes(MTPContainerType::command, 0x1009, 5));
    EXPECT_EQ(errorText([&] { m_client->getObject(11); }),
        "MTP Transport error: Expected data packet for GetObject (got type command, code 0x1009)");
}

TEST_F(MTPClientOperationsTests, aDataPhaseSplitOverTwoContainersIsNotJoined)
{
    // Both containers carry transaction 2. The second is read as the response, so its code 0x1009
    // appears as the failure code.
    queue(dataBytes(0x1009, 2, hexBytes("01")));
    queue(dataBytes(0x1009, 2, hexBytes("02")));
    queueOK();
    EXPECT_EQ(errorText([&] { m_client->getObject(1); }), "MTP Transport error: GetObject failed: 0x1009");
}

namespace {

// Reports the way a USB transport writing in two chunks would, whatever the chunk size.
class TwoReportTransport : public MockMTPTransport {
public:
    // Sends through the base class with no progress handler, then reports 5 and then the total
    // itself, so the client's handler sees exactly these two reports in that order.
    void sendStream(std::uint64_t total, const MTPChunkSource& source, const MTPProgressHandler& progress,
        std::stop_token stop) override
    {
        MockMTPTransport::sendStream(total, source, {}, stop);
        progress(5, std::int64_t(total));
        progress(std::int64_t(total), std::int64_t(total));
    }
};

} // namespace

TEST_F(MTPClientOperationsTests, sendObjectOfTenBytes)
{
    // The fixture's session was opened on the previous transport, so the new transport gets its
    // own OpenSession before m_sent is cleared again.
    attach(std::make_shared<TwoReportTransport>());
    queueOK();
    m_client->openSession(1);
    m_sent.clear();
    // The SendObjectInfo response carries the storage, the parent and the new handle 42 as
    // parameters; queueOK(3) answers SendObject in the next transaction.
    queue(responseBytes(0x2001, 2, { 0x10001, 0xFFFFFFFF, 42 }));
    queueOK(3);
    Reports reports;
    const Bytes data = hexBytes("00 01 02 03 04 05 06 07 08 09");
    const std::uint32_t handle = m_client->sendObject(data, "a.txt", 0xFFFFFFFF, 0x10001,
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    EXPECT_EQ(handle, 42u);
    // The transport reports 5 and then 10, but the caller sees 0 and 10: the partial 5 does not
    // come through.
    EXPECT_EQ(reports, (Reports { { 0, 10 }, { 10, 10 } }));

    ASSERT_EQ(m_sent.size(), 4u);
    // SendObjectInfo (0x100C), transaction 2, length 20 for the two parameters 0x00010001 and
    // 0xFFFFFFFF.
    EXPECT_EQ(m_sent[0], hexBytes("14 00 00 00 01 00 0C 10 02 00 00 00 01 00 01 00 FF FF FF FF"));
    const MTPContainerHeader infoHeader = sentHeader(1);
    EXPECT_EQ(infoHeader.type, MTPContainerType::data);
    EXPECT_EQ(infoHeader.code, 0x100C);
    EXPECT_EQ(infoHeader.transactionID, 2u);
    // The dataset follows the 12-byte header of the second container.
    const auto dataset = MTPPacketCodec::decodeObjectInfo(std::span(m_sent[1]).subspan(12), 0);
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->compressedSize, 10u);
    EXPECT_EQ(dataset->objectFormat, MTPObjectFormat::undefined);
    EXPECT_EQ(dataset->parentObject, 0xFFFFFFFFu);
    EXPECT_EQ(dataset->storageID, 0x10001u);
    EXPECT_EQ(dataset->associationType, 0);
    EXPECT_EQ(dataset->filename, "a.txt");
    // SendObject opens transaction 3 with no parameters. Its data container is 0x16 = 22 bytes:
    // the header plus the ten data bytes.
    EXPECT_EQ(m_sent[2], hexBytes("0C 00 00 00 01 00 0D 10 03 00 00 00"));
    EXPECT_EQ(m_sent[3], concat(hexBytes("16 00 00 00 02 00 0D 10 03 00 00 00"), data));
}

TEST_F(MTPClientOperationsTests, sendObjectWithoutAHandleInTheResponseReturnsZero)
{
    // OK responses without parameters carry no handle, which the client turns into 0.
    queueOK(2);
    queueOK(3);
    EXPECT_EQ(m_client->sendObject(Bytes { 1 }, "b", 0xFFFFFFFF, 1), 0u);
}

TEST_F(MTPClientOperationsTests, refusedSendObjectInfoSendsNoObject)
{
    queueResponse(0x200C);
    EXPECT_EQ(errorText([&] { m_client->sendObject(Bytes(10, 1), "a.txt", 0xFFFFFFFF, 1); }),
        "MTP Transport error: SendObjectInfo failed: 0x200c");
    // Only the SendObjectInfo command and its dataset went out; nothing was sent for SendObject.
    EXPECT_EQ(m_sent.size(), 2u);

    // The retry starts at transaction 3, so SendObjectInfo gets 3 and SendObject gets 4.
    queueOK(3);
    queueResponse(0x2007, 4);
    EXPECT_EQ(errorText([&] { m_client->sendObject(Bytes(10, 1), "a.txt", 0xFFFFFFFF, 1); }),
        "MTP Transport error: SendObject failed: 0x2007");
}

TEST_F(MTPClientOperationsTests, createFolder)
{
    // One response at transaction 2 answers both the command and the dataset; its third parameter,
    // 12, is the new handle.
    queue(responseBytes(0x2001, 2, { 1, 0xFFFFFFFF, 12 }));
    EXPECT_EQ(m_client->createFolder("Music", 0xFFFFFFFF, 0x10001), 12u);
    ASSERT_EQ(m_sent.size(), 2u);
    const auto dataset = MTPPacketCodec::decodeObjectInfo(std::span(m_sent[1]).subspan(12), 0);
    ASSERT_TRUE(dataset);
    // A folder goes out as format 0x3001 with association type 1 and size 0.
    EXPECT_EQ(rawValue(dataset->objectFormat), 0x3001);
    EXPECT_EQ(dataset->associationType, 1);
    EXPECT_EQ(dataset->compressedSize, 0u);
    EXPECT_EQ(dataset->filename, "Music");
    // The dataset container reuses the command's transaction ID, and no object is sent after it.
    EXPECT_EQ(sentHeader(1).transactionID, sentHeader(0).transactionID);

    queueResponse(0x201A);
    EXPECT_EQ(errorText([&] { m_client->createFolder("x", 5, 1); }),
        "MTP Transport error: CreateFolder failed: 0x201a");
}

TEST_F(MTPClientOperationsTests, renameObject)
{
    queueOK();
    m_client->renameObject(9, "b.txt");
    // Command 0x9804 with the handle 9 and 0xDC07 as parameters, length 20.
    EXPECT_EQ(m_sent[0], hexBytes("14 00 00 00 01 00 04 98 02 00 00 00 09 00 00 00 07 DC 00 00"));
    // 0x19 = 25 bytes: a 12-byte header plus 13 for "b.txt". That is one count byte and six
    // two-byte UTF-16 units, the sixth being the terminator.
    EXPECT_EQ(m_sent[1],
        concat(hexBytes("19 00 00 00 02 00 04 98 02 00 00 00"), MTPPacketCodec::encodeString("b.txt")));

    queueResponse(0xA803);
    EXPECT_EQ(errorText([&] { m_client->renameObject(9, ""); }),
        "MTP Transport error: RenameObject failed: 0xa803");
    // An empty name encodes as a single zero byte, giving 0x0D = 13. The index is 3 because
    // m_sent[2] is the second command.
    EXPECT_EQ(m_sent[3], hexBytes("0D 00 00 00 02 00 04 98 03 00 00 00 00"));
}

TEST_F(MTPClientOperationsTests, deleteObject)
{
    queueOK();
    m_client->deleteObject(0x1234);
    // Two parameters: the handle 0x1234 and a zero.
    EXPECT_EQ(m_sent[0], hexBytes("14 00 00 00 01 00 0B 10 02 00 00 00 34 12 00 00 00 00 00 00"));
    queueResponse(0x200D);
    EXPECT_EQ(
        errorText([&] { m_client->deleteObject(1); }), "MTP Transport error: DeleteObject failed: 0x200d");
}

TEST_F(MTPClientOperationsTests, moveObject)
{
    queueOK();
    m_client->moveObject(0x1234, 0x00010001, 7);
    // Length 24 for three parameters: the handle, the storage ID and the parent, in that order.
    EXPECT_EQ(m_sent[0], hexBytes("18 00 00 00 01 00 19 10 02 00 00 00 34 12 00 00 01 00 01 00 07 00 00 00"));
    // The top level of the storage goes out as 0.
    queueOK();
    m_client->moveObject(9, 0x00010001, 0xFFFFFFFF);
    EXPECT_EQ(m_sent[1], hexBytes("18 00 00 00 01 00 19 10 03 00 00 00 09 00 00 00 01 00 01 00 00 00 00 00"));
    queueResponse(0x201A);
    EXPECT_EQ(errorText([&] { m_client->moveObject(9, 0x00010001, 7); }),
        "MTP Transport error: MoveObject failed: 0x201a");
}

TEST_F(MTPClientOperationsTests, operationsOnAClosedClientStillSendAndFailOnTheAnswer)
{
    queueOK();
    // Closing the session leaves the transport closed, so the next operation fails at the
    // transport with a text that has no prefix.
    m_client->closeSession();
    EXPECT_EQ(errorText([&] { m_client->deleteObject(1); }), "MTP USB Transport is not connected.");
    // Reopening only the transport, without a new session, lets the command go out; the device's
    // answer then decides the error.
    m_transport->open();
    queueResponse(0x2003);
    EXPECT_EQ(
        errorText([&] { m_client->deleteObject(1); }), "MTP Transport error: DeleteObject failed: 0x2003");
}

TEST_F(MTPClientOperationsTests, malformedAnswersAreTransportErrors)
{
    struct Row {
        const char* name;
        std::vector<Bytes> answers;
        const char* text;
    };
    // The truncated-data header promises 40 bytes and holds 12 + 10 = 22; the truncated response
    // promises 0x14 = 20 bytes and holds 14.
    const Row rows[] = {
        { "short container", { hexBytes("0C 00 00") }, "Received invalid MTP container packet header." },
        { "length below a header", { hexBytes("04 00 00 00 03 00 01 20 02 00 00 00") },
            "Received invalid MTP container packet header." },
        { "truncated data",
            { concat(MTPPacketCodec::encodeHeader({ 40, MTPContainerType::data, 0x1009, 2 }), Bytes(10, 0)) },
            "MTP Transport error: MTP container ended after 22 of 40 bytes" },
        { "missing response", { dataBytes(0x1009, 2, Bytes(4, 0)) },
            "MTP USB read/write operation timed out." },
        { "truncated response",
            { dataBytes(0x1009, 2, Bytes(4, 0)), hexBytes("14 00 00 00 03 00 01 20 02 00 00 00 01 00") },
            "MTP Transport error: MTP container ended after 14 of 20 bytes" },
    };
    for (const Row& row : rows) {
        // Re-running SetUp gives each row a fresh transport and session, so every answer can use
        // transaction 2.
        SetUp();
        for (const Bytes& answer : row.answers)
            queue(answer);
        EXPECT_EQ(errorText([&] { m_client->getObject(1); }), row.text) << row.name;
    }
}

// Randomly damaged answers to the reading operations end in a result or an MTPTransportError, never in
// a crash, a hang or another kind of exception.
TEST_F(MTPClientOperationsTests, randomlyDamagedAnswersGiveTransportErrors)
{
    // A fixed seed keeps the 2000 rounds the same on every run.
    std::mt19937 random(4711);
    const MTPObjectInfo record { 0, 0x10001, MTPObjectFormat::png, 0, 2048, std::nullopt, 0, 0, 0, 0, 640,
        480, 24, 0, 0, 0, 0, "x.png", std::nullopt, std::nullopt, "" };
    // 26 bytes of 0x01 fill the fixed part, followed by the description string.
    const Bytes storageInfo = concat(Bytes(26, 1), MTPPacketCodec::encodeString("Internal"));
    const std::vector<std::pair<Bytes, std::function<void()>>> operations = {
        { dataBytes(0x1008, 2, MTPPacketCodec::encodeObjectInfo(record)),
            [&] { m_client->getObjectInfo(1); } },
        { dataBytes(0x1005, 2, storageInfo), [&] { m_client->getStorageInfo(1); } },
        { dataBytes(0x1007, 2, hexBytes("02 00 00 00 05 00 00 00 06 00 00 00")),
            [&] { m_client->getObjectHandles(1, 2); } },
        { dataBytes(0x1004, 2, hexBytes("01 00 00 00 01 00 01 00")), [&] { m_client->getStorageIDs(); } },
        { dataBytes(0x1009, 2, Bytes(100, 3)), [&] { m_client->getObject(1); } },
        { dataBytes(0x1015, 2, hexBytes("40")), [&] { m_client->getBatteryLevel(); } },
    };
    // Swallows the diagnostic lines printed for containers of the wrong type.
    testing::internal::CaptureStdout();
    for (int round = 0; round < 2000; ++round) {
        const auto& [data, action] = operations[random() % operations.size()];
        // Each round damages the data container and the OK response independently of each other.
        std::vector<Bytes> answers { data, responseBytes(0x2001, 2) };
        for (Bytes& answer : answers) {
            // Four cases: overwrite a random byte, cut to a random length down to zero, overwrite
            // a byte within the 12-byte header, or leave the answer whole.
            switch (random() % 4) {
            case 0:
                answer[random() % answer.size()] = std::uint8_t(random());
                break;
            case 1:
                answer.resize(random() % (answer.size() + 1));
                break;
            case 2:
                answer[random() % std::min<std::size_t>(answer.size(), 12)] = std::uint8_t(random());
                break;
            default:
                break;
            }
        }
        // Reopening drops answers left over from the last round, and resetting the counter makes
        // the undamaged transaction IDs match again.
        m_transport->close();
        m_transport->open();
        m_client->setTransactionIDCounter(2);
        for (const Bytes& answer : answers)
            queue(answer);
        // Only MTPTransportError is caught, so any other exception fails the test.
        try {
            action();
        } catch (const MTPTransportError&) {
        }
    }
    testing::internal::GetCapturedStdout();
}

// Malformed answers to each reading operation: containers cut short or with lengths that lie either
// way, the wrong container type, datasets cut short and bad UTF-16. Each gives an MTPTransportError with
// a text that says what went wrong, or, where the codec reads past the damage, the readable rest.
TEST_F(MTPClientOperationsTests, malformedAnswersToEachReadingOperation)
{
    const MTPObjectInfo record { 0, 0x10001, MTPObjectFormat::png, 0, 2048, std::nullopt, 0, 0, 0, 0, 640,
        480, 24, 0, 0, 0, 0, "x.png", std::nullopt, std::nullopt, "" };
    // 68 bytes here, so the length-200 row reports 12 + 68 = 80 bytes received. A length of 12 +
    // 40 cuts the dataset to 40 bytes, below the 52 shown to parse.
    const Bytes objectInfo = MTPPacketCodec::encodeObjectInfo(record);
    // 57 bytes in a container: a 12-byte header, 26 fixed bytes, and 19 for "Internal" (one count
    // byte plus nine two-byte units).
    const Bytes storageInfo = concat(Bytes(26, 1), MTPPacketCodec::encodeString("Internal"));
    // A data container whose length field says `length` while the transfer holds `payload`.
    const auto lying = [](std::uint16_t code, std::uint32_t length, const Bytes& payload) {
        return concat(MTPPacketCodec::encodeHeader({ length, MTPContainerType::data, code, 2 }), payload);
    };
    struct Row {
        const char* name;
        std::vector<Bytes> answers;
        std::function<std::string()> action;
        std::string expected;
    };
    // Each action turns its result into a string, so rows for every operation compare against one
    // expected text whether the call returns or throws.
    const auto infoName = [&] { return m_client->getObjectInfo(1).filename; };
    const auto storageName = [&] { return m_client->getStorageInfo(1).storageDescription; };
    const auto handleCount = [&] { return std::to_string(m_client->getObjectHandles(1, 2).size()); };
    const auto idCount = [&] { return std::to_string(m_client->getStorageIDs().size()); };
    // A name count of 6 with only two units gives an empty filename. A count of 3 holding "a", a
    // lone high surrogate and the terminator gives "a" plus U+FFFD. A description cut short gives
    // "Internal Storage". Counts that outrun their values fail and report the byte count.
    // ObjectInfo and StorageInfo treat a non-data container as a parse failure, whereas handles
    // and storage IDs report the wrong type.
    const Row rows[] = {
        { "ObjectInfo: 7 bytes", { hexBytes("3C 00 00 00 02 00 08") }, infoName,
            "Received invalid MTP container packet header." },
        { "ObjectInfo: length 0", { lying(0x1008, 0, objectInfo) }, infoName,
            "Received invalid MTP container packet header." },
        { "ObjectInfo: length past the bytes", { lying(0x1008, 200, objectInfo) }, infoName,
            "MTP Transport error: MTP container ended after 80 of 200 bytes" },
        { "ObjectInfo: length short of the bytes", { lying(0x1008, 12 + 40, objectInfo) }, infoName,
            "MTP Transport error: Failed to parse ObjectInfo for handle 1" },
        { "ObjectInfo: 51 bytes", { dataBytes(0x1008, 2, Bytes(51, 0)), responseBytes(0x2001, 2) }, infoName,
            "MTP Transport error: Failed to parse ObjectInfo for handle 1" },
        { "ObjectInfo: as an event", { containerBytes(MTPContainerType::event, 0x1008, 2, objectInfo) },
            infoName, "MTP Transport error: Failed to parse ObjectInfo for handle 1" },
        { "ObjectInfo: name cut short",
            { dataBytes(0x1008, 2, concat(Bytes(52, 0), hexBytes("06 61 00 2E 00"))),
                responseBytes(0x2001, 2) },
            infoName, "" },
        { "ObjectInfo: lone surrogate in the name",
            { dataBytes(0x1008, 2, concat(Bytes(52, 0), hexBytes("03 61 00 3D D8 00 00"))),
                responseBytes(0x2001, 2) },
            infoName, "a\xEF\xBF\xBD" },
        // The fixed part is read; the name's bytes left in the transfer are then taken for the response.
        { "ObjectInfo: length short, rest read as the response", { lying(0x1008, 12 + 52, objectInfo) },
            infoName, "MTP Transport error: MTP container ended after 16 of 771782662 bytes" },
        { "StorageInfo: 25 bytes", { dataBytes(0x1005, 2, Bytes(25, 0)), responseBytes(0x2001, 2) },
            storageName, "MTP Transport error: Failed to parse StorageInfo" },
        { "StorageInfo: length past the bytes", { lying(0x1005, 100, storageInfo) }, storageName,
            "MTP Transport error: MTP container ended after 57 of 100 bytes" },
        { "StorageInfo: description cut short",
            { dataBytes(0x1005, 2, concat(Bytes(26, 0), hexBytes("09 49 00"))), responseBytes(0x2001, 2) },
            storageName, "Internal Storage" },
        { "StorageInfo: as a command", { containerBytes(MTPContainerType::command, 0x1005, 2, storageInfo) },
            storageName, "MTP Transport error: Failed to parse StorageInfo" },
        { "handles: length past the bytes", { lying(0x1007, 40, hexBytes("01 00 00 00 05 00 00 00")) },
            handleCount, "MTP Transport error: MTP container ended after 20 of 40 bytes" },
        { "handles: length below a header", { lying(0x1007, 11, hexBytes("01 00 00 00 05 00 00 00")) },
            handleCount, "Received invalid MTP container packet header." },
        // A list whose count the bytes cannot back is an error, never an empty folder or part of one.
        { "handles: count past the values",
            { dataBytes(0x1007, 2, hexBytes("03 00 00 00 05 00 00 00")), responseBytes(0x2001, 2) },
            handleCount, "MTP Transport error: Truncated handle list in GetObjectHandles (8 bytes)" },
        { "handles: no count", { dataBytes(0x1007, 2, hexBytes("03 00")), responseBytes(0x2001, 2) },
            handleCount, "MTP Transport error: Truncated handle list in GetObjectHandles (2 bytes)" },
        { "handles: as a response", { responseBytes(0x2001, 2, { 1, 5 }) }, handleCount,
            "MTP Transport error: Expected data packet for GetObjectHandles (got type response, code "
            "0x2001)" },
        { "storage IDs: as an undefined container",
            { containerBytes(MTPContainerType::undefined, 0x1004, 2, hexBytes("01 00 00 00 01 00 01 00")) },
            idCount,
            "MTP Transport error: Expected data packet for GetStorageIDs (got type undefined, code 0x1004)" },
        { "storage IDs: response cut to 5 bytes",
            { dataBytes(0x1004, 2, hexBytes("01 00 00 00 01 00 01 00")), hexBytes("0C 00 00 00 03") },
            idCount, "Received invalid MTP container packet header." },
        { "storage IDs: count past the values",
            { dataBytes(0x1004, 2, hexBytes("02 00 00 00 01 00 01 00")), responseBytes(0x2001, 2) }, idCount,
            "MTP Transport error: Truncated storage list in GetStorageIDs (8 bytes)" },
    };
    // Closing and reopening clears any answers a row left unread, and the counter reset keeps each
    // row at transaction 2.
    for (const Row& row : rows) {
        m_transport->close();
        m_transport->open();
        m_client->setTransactionIDCounter(2);
        for (const Bytes& answer : row.answers)
            queue(answer);
        std::string outcome;
        // GetStorageIDs writes a diagnostic line for a container that is not data.
        testing::internal::CaptureStdout();
        try {
            outcome = row.action();
        } catch (const MTPTransportError& error) {
            outcome = error.what();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(outcome, row.expected) << row.name;
    }
}
