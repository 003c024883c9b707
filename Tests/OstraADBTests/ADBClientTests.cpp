#include "ADBKeyTestSupport.h"
#include "ADBTestSupport.h"
#include "OstraADB/ADBClient.h"
#include "OstraADB/ADBConstants.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/ADBSyncCodec.h"
#include "OstraADB/MockADBTransport.h"

#include <Fixtures/SimulatedADBDaemon.h>

#include <gtest/gtest.h>

using namespace ADBTestSupport;
using namespace ADBKeyTestSupport;

namespace {

const std::string banner = "device::ro.product.name=x;features=shell_v2,cmd";
const std::vector<uint8_t> token = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
constexpr uint32_t remoteID = 0x77;

ADBMessage connected(const std::string& text = banner)
{
    return deviceMessage(ADBCommand::cnxn, ADBConstants::versionV2, ADBConstants::maxPayloadV2, bytes(text));
}

ADBMessage authToken(std::vector<uint8_t> payload = token)
{
    return deviceMessage(ADBCommand::auth, ADBConstants::authTypeToken, 0, std::move(payload));
}

ADBMessage wrte(std::vector<uint8_t> payload)
{
    return deviceMessage(ADBCommand::wrte, remoteID, 1, std::move(payload));
}

// A client over an in-memory transport with the fixed test key.
struct ClientFixture {
    std::shared_ptr<MockADBTransport> transport = std::make_shared<MockADBTransport>();
    std::shared_ptr<ADBAuthManager> authManager = managerWithTestKey();
    ADBClient client { transport, authManager };

    std::vector<ADBMessage> sent()
    {
        std::vector<ADBMessage> messages;
        while (std::optional<ADBMessage> message = transport->popOutgoing())
            messages.push_back(std::move(*message));
        return messages;
    }

    void connect()
    {
        transport->enqueueIncoming(connected());
        client.connect();
        sent();
    }
};

std::vector<uint32_t> commandsOf(const std::vector<ADBMessage>& messages)
{
    std::vector<uint32_t> commands;
    for (const ADBMessage& message : messages)
        commands.push_back(message.command);
    return commands;
}

std::vector<uint32_t> commands(std::initializer_list<ADBCommand> list)
{
    std::vector<uint32_t> out;
    for (ADBCommand command : list)
        out.push_back(rawValue(command));
    return out;
}

// A message as the client builds it: with the payload's checksum.
ADBMessage hostMessage(ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload = {})
{
    return ADBMessage(command, arg0, arg1, std::move(payload), false);
}

void expectBuiltWithChecksum(const std::vector<ADBMessage>& messages)
{
    for (const ADBMessage& message : messages) {
        EXPECT_EQ(message.dataCheck, ADBMessage::checksum(message.payload));
        EXPECT_TRUE(message.isValidMagic());
        EXPECT_EQ(message.dataLength, message.payload.size());
    }
}

ADBError::Kind failureOf(const std::function<void()>& operation, std::string* description = nullptr)
{
    try {
        operation();
    } catch (const ADBError& error) {
        if (description)
            *description = error.description();
        return error.kind();
    }
    ADD_FAILURE() << "the operation did not fail";
    return ADBError::Kind::channelClosed;
}

} // namespace

TEST(ADBClientConnectTest, PlainCNXNAnswerConnectsAndTakesTheFeatures)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(connected());
    fixture.client.connect();

    const std::vector<ADBMessage> sent = fixture.sent();
    ASSERT_EQ(sent.size(), 1u);
    const ADBMessage expected(rawValue(ADBCommand::cnxn), 0x01000001, 0x100000, 105,
        ADBMessage::checksum(bytes(ADBConstants::defaultHostFeatures)), 0xB1A7B1BC,
        bytes(ADBConstants::defaultHostFeatures));
    EXPECT_EQ(sent[0], expected);
    EXPECT_NE(sent[0].dataCheck, 0u);
    EXPECT_TRUE(fixture.client.isConnected());
    EXPECT_EQ(fixture.client.deviceFeatures(), (std::vector<std::string> { "shell_v2", "cmd" }));
}

TEST(ADBClientConnectTest, AcceptedSignatureConnects)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(authToken());
    fixture.transport->enqueueIncoming(connected());
    fixture.client.connect();

    const std::vector<ADBMessage> sent = fixture.sent();
    EXPECT_EQ(commandsOf(sent), commands({ ADBCommand::cnxn, ADBCommand::auth }));
    expectBuiltWithChecksum(sent);
    EXPECT_EQ(sent[1].arg0, ADBConstants::authTypeSignature);
    EXPECT_EQ(sent[1].arg1, 0u);
    ASSERT_EQ(sent[1].payload.size(), 256u);
    EXPECT_TRUE(verifiesAsSHA1Digest(testKey().get(), token, sent[1].payload));
    EXPECT_TRUE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, RejectedSignatureFallsBackToThePublicKey)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(authToken());
    fixture.transport->enqueueIncoming(authToken());
    fixture.transport->enqueueIncoming(connected());
    fixture.client.connect();

    const std::vector<ADBMessage> sent = fixture.sent();
    EXPECT_EQ(commandsOf(sent), commands({ ADBCommand::cnxn, ADBCommand::auth, ADBCommand::auth }));
    expectBuiltWithChecksum(sent);
    EXPECT_EQ(sent[1].arg0, ADBConstants::authTypeSignature);
    EXPECT_EQ(sent[2].arg0, ADBConstants::authTypeRSAPublicKey);
    EXPECT_EQ(sent[2].payload, fixture.authManager->getPublicKeyPayload());
    EXPECT_EQ(sent[2].payload.back(), 0);
    EXPECT_TRUE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, TokenThatCannotBeSignedGoesStraightToThePublicKey)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(authToken(bytes("short")));
    fixture.transport->enqueueIncoming(connected());
    fixture.client.connect();

    const std::vector<ADBMessage> sent = fixture.sent();
    ASSERT_EQ(commandsOf(sent), commands({ ADBCommand::cnxn, ADBCommand::auth }));
    EXPECT_EQ(sent[1].arg0, ADBConstants::authTypeRSAPublicKey);
    EXPECT_TRUE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, SignatureExchangeThatBreaksOffFallsBackToThePublicKey)
{
    // After the signature nothing is queued: the receive times out, and that failure is dropped. The
    // public-key step's own receive then fails as well, and that failure ends the call.
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(authToken());
    EXPECT_EQ(failureOf([&] { fixture.client.connect(); }), ADBError::Kind::timeout);
    EXPECT_EQ(commandsOf(fixture.sent()), commands({ ADBCommand::cnxn, ADBCommand::auth, ADBCommand::auth }));
    EXPECT_FALSE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, RefusedPublicKeyFailsAuthentication)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(authToken());
    fixture.transport->enqueueIncoming(authToken());
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, 0, 0));
    std::string description;
    EXPECT_EQ(failureOf([&] { fixture.client.connect(); }, &description), ADBError::Kind::authFailed);
    EXPECT_EQ(
        description, "ADB Authentication failed: Device rejected connection or authorization timed out.");
    EXPECT_FALSE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, OtherFirstAnswersEndWithoutConnecting)
{
    const struct {
        const char* what;
        ADBMessage answer;
    } rows[] = {
        { "OKAY", deviceMessage(ADBCommand::okay, 0, 0) },
        { "AUTH of another type",
            deviceMessage(ADBCommand::auth, ADBConstants::authTypeSignature, 0, token) },
        { "STLS", deviceMessage(ADBCommand::stls, 1, 0) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClientFixture fixture;
        fixture.transport->enqueueIncoming(row.answer);
        EXPECT_NO_THROW(fixture.client.connect());
        EXPECT_FALSE(fixture.client.isConnected());
        EXPECT_EQ(fixture.sent().size(), 1u);
        EXPECT_EQ(failureOf([&] { fixture.client.listDirectory("/sdcard"); }), ADBError::Kind::notConnected);
    }
}

TEST(ADBClientConnectTest, TransportFailuresPassThrough)
{
    ClientFixture fixture;
    EXPECT_EQ(failureOf([&] { fixture.client.connect(); }), ADBError::Kind::timeout);
    EXPECT_FALSE(fixture.client.isConnected());
}

TEST(ADBClientConnectTest, FeaturesAreTakenFromTheBannerWhenItHasThem)
{
    const std::vector<std::string> before = { "kept" };
    const struct {
        const char* what;
        std::vector<uint8_t> banner;
        std::vector<std::string> features;
    } rows[] = {
        { "no features= part", bytes("device::ro.product.name=x;ro.product.model=y"), before },
        { "no :: at all", bytes("device:features=a"), before },
        { "not UTF-8", concat({ bytes("device::features=a,"), { 0xFF } }), before },
        { "features in the third part only", bytes("device::name=x::features=a"), before },
        { "empty list", bytes("device::features="), { "" } },
        { "empty items stay", bytes("device::features=a,,b,"), { "a", "", "b", "" } },
        { "case matters", bytes("device::FEATURES=a;features=b"), { "b" } },
        { "text after features in the part", bytes("device::x=1;features=a,b;y=2::more"), { "a", "b;y=2" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClientFixture fixture;
        fixture.transport->enqueueIncoming(connected("device::features=kept"));
        fixture.client.connect();
        fixture.transport->enqueueIncoming(
            deviceMessage(ADBCommand::cnxn, ADBConstants::versionV2, ADBConstants::maxPayloadV2, row.banner));
        fixture.client.connect(); // a second connect repeats the handshake on the reopened transport
        EXPECT_TRUE(fixture.client.isConnected());
        EXPECT_EQ(fixture.client.deviceFeatures(), row.features);
    }
}

TEST(ADBClientConnectTest, NewClientWithoutFeaturesInTheBannerHasNone)
{
    ClientFixture fixture;
    fixture.transport->enqueueIncoming(connected("device::ro.product.name=x"));
    fixture.client.connect();
    EXPECT_TRUE(fixture.client.isConnected());
    EXPECT_TRUE(fixture.client.deviceFeatures().empty());
}

TEST(ADBClientConnectTest, DisconnectClosesTheTransportAndKeepsTheFeatures)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.client.disconnect();
    EXPECT_FALSE(fixture.transport->isOpen());
    EXPECT_FALSE(fixture.client.isConnected());
    EXPECT_EQ(fixture.client.deviceFeatures().size(), 2u);
    EXPECT_EQ(failureOf([&] { fixture.client.listDirectory("/"); }), ADBError::Kind::notConnected);
}

TEST(ADBClientListTest, ListsAFolderAndEndsTheStream)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte(concat({ dent(0x41ED, 4096, 10, "."),
        dent(0x41ED, 4096, 11, ".."), dent(0x81A4, 1234, 1700000000, "photo.jpg"), listingDone() })));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));

    const std::vector<ADBDentEntry> entries = fixture.client.listDirectory("/sdcard/DCIM");
    EXPECT_EQ(entries, (std::vector<ADBDentEntry> { { 0x81A4, 1234, 1700000000, "photo.jpg" } }));

    const std::vector<ADBMessage> sent = fixture.sent();
    std::vector<uint8_t> service = bytes("sync:");
    service.push_back(0);
    const std::vector<ADBMessage> expected = {
        hostMessage(ADBCommand::open, 1, 0, service),
        hostMessage(
            ADBCommand::wrte, 1, remoteID, concat({ bytes("LIST"), le32(12), bytes("/sdcard/DCIM") })),
        hostMessage(ADBCommand::okay, 1, remoteID),
        hostMessage(ADBCommand::wrte, 1, remoteID, concat({ bytes("QUIT"), le32(0) })),
        hostMessage(ADBCommand::clse, 1, remoteID),
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent[1].dataLength, 20u);
    EXPECT_EQ(sent[1].magic, 0xBAABADA8u);
}

TEST(ADBClientListTest, ListingSplitOverSeveralPacketsIsReassembled)
{
    std::vector<uint8_t> stream;
    std::vector<ADBDentEntry> expected;
    for (uint32_t i = 0; i < 40; ++i) {
        const std::string name
            = "file-" + std::to_string(i) + (i % 3 == 0 ? ".txt" : "-with-a-longer-name.bin");
        const uint32_t mode = i % 5 == 0 ? 0x41F9 : 0x81B0;
        expected.push_back({ mode, i * 1000, 1600000000 + i, name });
        const std::vector<uint8_t> record = dent(mode, i * 1000, 1600000000 + i, name);
        stream.insert(stream.end(), record.begin(), record.end());
    }
    const std::vector<uint8_t> done = listingDone();
    stream.insert(stream.end(), done.begin(), done.end());

    for (std::size_t chunk : { std::size_t(1), std::size_t(7), std::size_t(19), std::size_t(20),
             std::size_t(64), std::size_t(333) }) {
        SCOPED_TRACE(chunk);
        ClientFixture fixture;
        fixture.connect();
        fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
        std::size_t packets = 0;
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk, ++packets) {
            const std::size_t end = std::min(stream.size(), offset + chunk);
            fixture.transport->enqueueIncoming(wrte({ stream.begin() + offset, stream.begin() + end }));
        }
        fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));

        EXPECT_EQ(fixture.client.listDirectory("/sdcard"), expected);
        // One OKAY for every WRTE received.
        const std::vector<ADBMessage> sent = fixture.sent();
        EXPECT_EQ(
            std::count_if(sent.begin(), sent.end(),
                [](const ADBMessage& message) { return message.command == rawValue(ADBCommand::okay); }),
            static_cast<std::ptrdiff_t>(packets));
    }
}

TEST(ADBClientListTest, DentSplitOverTwoMessagesIsReturnedOnceWhole)
{
    ClientFixture fixture;
    fixture.connect();
    const std::vector<uint8_t> record = dent(0x81A4, 99, 5, "split-name.txt");
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte({ record.begin(), record.begin() + 22 }));
    fixture.transport->enqueueIncoming(
        wrte(concat({ { record.begin() + 22, record.end() }, listingDone() })));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    EXPECT_EQ(fixture.client.listDirectory("/"),
        (std::vector<ADBDentEntry> { { 0x81A4, 99, 5, "split-name.txt" } }));
}

TEST(ADBClientListTest, OtherMessagesDuringAListingAreIgnored)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte(concat({ dent(0x81A4, 1, 2, "a"), listingDone() })));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::open, 5, 0, bytes("x")));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    EXPECT_EQ(fixture.client.listDirectory("/").size(), 1u);
}

TEST(ADBClientListTest, EveryListingTakesANewStreamID)
{
    ClientFixture fixture;
    fixture.connect();
    for (uint32_t expectedID : { 1u, 2u, 3u }) {
        fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, expectedID));
        fixture.transport->enqueueIncoming(
            deviceMessage(ADBCommand::wrte, remoteID, expectedID, listingDone()));
        fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, expectedID));
        EXPECT_TRUE(fixture.client.listDirectory("/").empty());
        for (const ADBMessage& message : fixture.sent())
            EXPECT_EQ(message.arg0, expectedID);
    }
}

TEST(ADBClientListTest, OpenNotAnsweredWithOkayIsAProtocolViolation)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, 0, 1));
    std::string description;
    EXPECT_EQ(failureOf([&] { fixture.client.listDirectory("/"); }, &description),
        ADBError::Kind::protocolViolation);
    EXPECT_EQ(description, "ADB protocol violation: Expected OKAY after OPEN sync:");
    EXPECT_EQ(commandsOf(fixture.sent()), commands({ ADBCommand::open }));
}

TEST(ADBClientListTest, ListingEndsAtDoneWhenTheDeviceNeverClosesTheStream)
{
    // Nothing is queued after the DONE: the wait for the device's CLSE ends at the transport's time-out,
    // and the listing is complete all the same.
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte(concat({ dent(0x81A4, 1, 2, "a"), listingDone() })));
    EXPECT_EQ(fixture.client.listDirectory("/"), (std::vector<ADBDentEntry> { { 0x81A4, 1, 2, "a" } }));
    EXPECT_EQ(commandsOf(fixture.sent()),
        commands(
            { ADBCommand::open, ADBCommand::wrte, ADBCommand::okay, ADBCommand::wrte, ADBCommand::clse }));
}

TEST(ADBClientListTest, CloseBeforeDoneIsACutListing)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte(dent(0x81A4, 1, 2, "a")));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    std::string description;
    EXPECT_EQ(failureOf([&] { fixture.client.listDirectory("/"); }, &description),
        ADBError::Kind::protocolViolation);
    EXPECT_EQ(description, "ADB protocol violation: Sync listing ended without its DONE record");
}

TEST(ADBClientListTest, LateMessagesOfAnEndedStreamAreNoAnswerToTheNextOpen)
{
    ClientFixture fixture;
    fixture.connect();
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(wrte(concat({ dent(0x81A4, 1, 2, "first"), listingDone() })));
    EXPECT_EQ(fixture.client.listDirectory("/a").size(), 1u);

    // The device's answers to the first stream's QUIT and CLSE arrive only now, before the OKAY of the
    // second stream; a WRTE for a stream nobody knows comes along too.
    constexpr uint32_t secondRemoteID = 0x78;
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, remoteID, 1));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::okay, secondRemoteID, 2));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::wrte, 0x99, 7, listingDone()));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, remoteID, 1));
    fixture.transport->enqueueIncoming(deviceMessage(
        ADBCommand::wrte, secondRemoteID, 2, concat({ dent(0x81A4, 3, 4, "second"), listingDone() })));
    fixture.transport->enqueueIncoming(deviceMessage(ADBCommand::clse, secondRemoteID, 2));
    fixture.sent();

    EXPECT_EQ(fixture.client.listDirectory("/b"), (std::vector<ADBDentEntry> { { 0x81A4, 3, 4, "second" } }));
    for (const ADBMessage& message : fixture.sent()) {
        EXPECT_EQ(message.arg0, 2u);
        if (message.command != rawValue(ADBCommand::open)) {
            EXPECT_EQ(message.arg1, secondRemoteID);
        }
    }
    EXPECT_TRUE(fixture.transport->incomingMessages().empty());
}

// The client against a simulated adbd that behaves as a real one: the listing stream stays open after
// DONE until the client's QUIT, WRTEs come one at a time as the client acknowledges them, and a peer of
// protocol version 1 checks every checksum.
class ADBClientDaemonTest : public ::testing::TestWithParam<std::pair<uint32_t, uint32_t>> {
protected:
    std::shared_ptr<SimulatedADBDaemon> daemon
        = std::make_shared<SimulatedADBDaemon>(GetParam().first, GetParam().second);
    ADBClient client { daemon, managerWithTestKey() };

    void TearDown() override
    {
        EXPECT_TRUE(daemon->violations().empty()) << daemon->violations().front();
        EXPECT_EQ(daemon->droppedForChecksum(), 0);
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, ADBClientDaemonTest,
    ::testing::Values(std::make_pair(ADBConstants::versionV1, ADBConstants::maxPayloadV1),
        std::make_pair(ADBConstants::versionV2, ADBConstants::maxPayloadV2)));

TEST_P(ADBClientDaemonTest, TwoListingsInARowOnOneConnection)
{
    std::vector<ADBDentEntry> camera;
    for (uint32_t i = 0; i < 300; ++i)
        camera.push_back({ 0x81A4, i, 1700000000 + i, "IMG_" + std::to_string(1000 + i) + ".jpg" });
    const std::vector<ADBDentEntry> music = { { 0x41ED, 4096, 5, "Albums" }, { 0x81A4, 9, 6, "song.mp3" } };
    daemon->setFolder("/sdcard/DCIM/Camera", camera);
    daemon->setFolder("/sdcard/Music", music);

    client.connect();
    ASSERT_TRUE(client.isConnected());
    EXPECT_EQ(client.peerVersion(), GetParam().first);
    EXPECT_EQ(client.peerMaxPayload(), GetParam().second);

    EXPECT_EQ(client.listDirectory("/sdcard/DCIM/Camera"), camera);
    EXPECT_EQ(daemon->openStreamCount(), 0) << "the stream ends with QUIT";
    EXPECT_EQ(client.listDirectory("/sdcard/Music"), music);
    EXPECT_EQ(client.listDirectory("/sdcard/Missing"), std::vector<ADBDentEntry> {});
    EXPECT_EQ(daemon->openStreamCount(), 0);
}

TEST_P(ADBClientDaemonTest, RequestsLargerThanThePeersMaximumGoInPieces)
{
    const std::string path = "/sdcard/" + std::string(5000, 'x');
    daemon->setFolder(path, { { 0x81A4, 1, 2, "deep.txt" } });
    client.connect();
    EXPECT_EQ(client.listDirectory(path), (std::vector<ADBDentEntry> { { 0x81A4, 1, 2, "deep.txt" } }));
    for (const ADBMessage& message : daemon->received())
        EXPECT_LE(message.payload.size(), GetParam().second);
}

TEST(ADBClientDaemonChecksumTest, VersionOnePeerDropsAConnectWithoutChecksum)
{
    // What a client that left the checksum at 0 met on Android 8 and older: no answer at all.
    SimulatedADBDaemon daemon(ADBConstants::versionV1, ADBConstants::maxPayloadV1);
    daemon.open();
    daemon.sendMessage(ADBMessage(ADBCommand::cnxn, ADBConstants::versionV2, ADBConstants::maxPayloadV2,
        bytes(ADBConstants::defaultHostFeatures), true));
    EXPECT_EQ(daemon.droppedForChecksum(), 1);
    EXPECT_THROW(daemon.receiveMessage(), ADBError);
}
