#include "USBMTPTransportTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPOperationCancelled.h>
#include <stop_token>

using Bytes = std::vector<std::uint8_t>;

// The client over the USB transport over a scripted device that passes each OUT transfer to a simulated
// phone and sends the phone's answers back as IN transfers: the whole stack but the wire.
class USBMTPTransportClientTests : public USBMTPTransportTest {
protected:
    static constexpr std::uint32_t root = 0xFFFFFFFF;

    void SetUp() override
    {
        USBMTPTransportTest::SetUp();
        m_storage = m_simulated.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        m_phoneSide = m_simulated.makeTransport();
        m_phoneSide->open();
        m_usbPhone = &addPhone();
        m_usbPhone->setTransferObserver([this](std::uint8_t, const Bytes& transfer) {
            m_phoneSide->send(transfer);
            forwardAnswers();
        });
        // The class requests reach the phone's MTP service as its driver passes them on.
        m_usbPhone->setControlObserver([this](std::uint8_t request, const Bytes& data) {
            if (request == FakeUSBDevice::cancelRequest) {
                m_phoneSide->cancelTransaction(std::uint32_t(data[2]) | std::uint32_t(data[3]) << 8
                    | std::uint32_t(data[4]) << 16 | std::uint32_t(data[5]) << 24);
            } else {
                m_simulated.reset();
            }
            forwardAnswers();
        });
        m_transport = std::make_shared<USBMTPTransport>(
            vendor, product, m_bus, m_processes, [](std::chrono::milliseconds) {});
        m_client = std::make_unique<MTPClient>(m_transport);
    }

    void forwardAnswers()
    {
        while (!m_phoneSide->incomingPackets().empty())
            m_usbPhone->queueTransfer(in, m_phoneSide->receive(SIZE_MAX));
    }

    void TearDown() override
    {
        m_client.reset();
        m_transport.reset();
        EXPECT_TRUE(m_simulated.violations().empty()) << m_simulated.violations().front();
        USBMTPTransportTest::TearDown();
    }

    SimulatedMTPResponder m_simulated;
    std::uint32_t m_storage = 0;
    std::shared_ptr<MockMTPTransport> m_phoneSide;
    FakeUSBDevice* m_usbPhone = nullptr;
    std::shared_ptr<USBMTPTransport> m_transport;
    std::unique_ptr<MTPClient> m_client;
};

TEST_F(USBMTPTransportClientTests, sessionListingAndClose)
{
    const std::uint32_t music = m_simulated.addFolder(m_storage, root, "Music");
    m_simulated.addFile(m_storage, music, "song.mp3", patternBytes(3000));
    m_client->openSession(1);
    EXPECT_TRUE(m_simulated.isSessionOpen());
    EXPECT_EQ(m_client->getStorageIDs(), (std::vector<std::uint32_t> { m_storage }));
    EXPECT_EQ(m_client->getStorageInfo(m_storage).storageDescription, "Internal shared storage");
    const std::vector<std::uint32_t> top = m_client->getObjectHandles(m_storage, root);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(m_client->getObjectInfo(top[0]).filename, "Music");
    m_client->closeSession();
    EXPECT_FALSE(m_simulated.isSessionOpen());
    EXPECT_FALSE(m_transport->isOpen());
    EXPECT_TRUE(m_usbPhone->claimedInterfaces().empty()) << "closing the session gives the interface back";
    EXPECT_EQ(m_usbPhone->openHandleCount(), 0);
}

// Objects whose containers end inside a packet, on a packet boundary (a zero-length packet follows in
// both directions) and across several chunks, down and up.
TEST_F(USBMTPTransportClientTests, objectsOfEverySizeRoundTrip)
{
    m_client->openSession(1);
    for (const std::size_t size : { std::size_t(0), std::size_t(1), std::size_t(500), std::size_t(4084),
             std::size_t(4096), std::size_t(262132), std::size_t(262144), std::size_t(600000) }) {
        const Bytes content = patternBytes(size, std::uint8_t(size));
        const std::uint32_t handle
            = m_simulated.addFile(m_storage, root, "down-" + std::to_string(size), content);
        EXPECT_TRUE(m_client->getObject(handle) == content) << size;

        const std::string name = "up-" + std::to_string(size);
        const std::uint32_t sent = m_client->sendObject(content, name, root, m_storage);
        ASSERT_TRUE(m_simulated.object(sent)) << size;
        EXPECT_TRUE(m_simulated.object(sent)->content == content) << size;
        EXPECT_TRUE(m_usbPhone->unfinishedTransfer(out).empty())
            << size << ": the phone saw every transfer end";
    }
    m_client->closeSession();
}

TEST_F(USBMTPTransportClientTests, objectOfUnknownLengthEndingOnAPacketBoundary)
{
    m_simulated.setUnknownObjectDataLength(true);
    const Bytes content = patternBytes(8192 - 12);
    const std::uint32_t handle = m_simulated.addFile(m_storage, root, "big.iso", content);
    m_client->openSession(1);
    Bytes received;
    const std::uint64_t count = m_client->getObject(handle, [&](std::span<const std::uint8_t> bytes) {
        received.insert(received.end(), bytes.begin(), bytes.end());
    });
    EXPECT_EQ(count, content.size());
    EXPECT_TRUE(received == content);
    EXPECT_EQ(m_client->getStorageIDs().size(), 1u) << "the session goes on after it";
    m_client->closeSession();
}

TEST_F(USBMTPTransportClientTests, busyPhoneIsTakenFromTheDaemon)
{
    m_usbPhone->failClaims(0, LIBUSB_ERROR_BUSY);
    m_client->openSession(1);
    EXPECT_EQ(m_processes->runs().size(), 2u);
    EXPECT_TRUE(m_client->isOpen());
    m_client->closeSession();
}

TEST_F(USBMTPTransportClientTests, failedOperationLeavesNothingClaimedOnceTheClientGoes)
{
    m_client->openSession(1);
    m_usbPhone->halt(in);
    EXPECT_NE(usbErrorText([&] { m_client->getStorageIDs(); }), "");
    EXPECT_EQ(m_usbPhone->claimedInterfaces(), (std::set<std::uint8_t> { 0 }));
    m_client.reset();
    m_transport.reset();
    EXPECT_TRUE(m_usbPhone->claimedInterfaces().empty());
    EXPECT_EQ(m_usbPhone->openHandleCount(), 0);
}

// A download stopped half way is cancelled on the phone (Cancel Request, then Get Device Status until the
// phone is ready), and the session goes on without re-plugging.
TEST_F(USBMTPTransportClientTests, downloadStoppedHalfWayLeavesTheSessionUsable)
{
    const std::uint32_t movie = m_simulated.addFile(m_storage, root, "movie.mp4", patternBytes(2'000'000));
    m_simulated.addFile(m_storage, root, "notes.txt", patternBytes(10));
    m_client->openSession(1);
    m_bus->clearCalls();
    std::stop_source stop;
    std::uint64_t received = 0;
    EXPECT_THROW(m_client->getObject(
                     movie, [&](std::span<const std::uint8_t> bytes) { received += bytes.size(); },
                     [&](std::int64_t done, std::int64_t) {
                         if (done >= 500'000)
                             stop.request_stop();
                     },
                     stop.get_token()),
        MTPOperationCancelled);
    EXPECT_LT(received, 2'000'000u);

    const std::vector<std::string> requests = m_bus->calls("control ");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "control 1.4 0x21 0x64 #0 6");
    EXPECT_EQ(requests[1], "control 1.4 0xa1 0x67 #0 20") << "the phone is busy at first";
    EXPECT_EQ(requests[2], "control 1.4 0xa1 0x67 #0 20");
    EXPECT_EQ(m_simulated.cancelledTransactions(), (std::vector<std::uint32_t> { 2 }));

    EXPECT_EQ(m_client->getObjectHandles(m_storage, root).size(), 2u);
    EXPECT_EQ(m_client->getObject(movie).size(), 2'000'000u);
    m_client->closeSession();
}

// An upload stopped half way is cancelled, and the object its SendObjectInfo made, which the phone keeps
// cut off under the file's name, is deleted; the next operation is not taken for the object's data.
TEST_F(USBMTPTransportClientTests, uploadStoppedHalfWayLeavesNoObjectAndTheSessionUsable)
{
    m_simulated.addFile(m_storage, root, "notes.txt", patternBytes(10));
    m_client->openSession(1);
    const Bytes content = patternBytes(1'500'000);
    std::stop_source stop;
    EXPECT_THROW(m_client->sendObject(
                     [&, offset = std::size_t(0)](std::span<std::uint8_t> buffer) mutable {
                         const std::size_t count = std::min(buffer.size(), content.size() - offset);
                         std::copy_n(content.begin() + std::ptrdiff_t(offset), count, buffer.begin());
                         offset += count;
                         if (offset > 600'000)
                             stop.request_stop();
                         return count;
                     },
                     content.size(), "video.mp4", root, m_storage, {}, stop.get_token()),
        MTPOperationCancelled);
    EXPECT_EQ(m_simulated.cancelledTransactions(), (std::vector<std::uint32_t> { 3 }));
    EXPECT_FALSE(m_simulated.find(m_storage, "video.mp4")) << "the cut-off object is deleted";

    const std::vector<std::uint32_t> top = m_client->getObjectHandles(m_storage, root);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(m_client->getObjectInfo(top[0]).filename, "notes.txt");
    const std::uint32_t sent = m_client->sendObject(content, "video.mp4", root, m_storage);
    EXPECT_TRUE(m_simulated.object(sent)->content == content);
    m_client->closeSession();
}

// A phone that stays busy after the cancel is reset, which ends its session; the client opens it anew.
TEST_F(USBMTPTransportClientTests, phoneThatStaysBusyIsResetAndTheSessionOpenedAgain)
{
    const std::uint32_t movie = m_simulated.addFile(m_storage, root, "movie.mp4", patternBytes(1'000'000));
    m_usbPhone->setBusyStatusAfterCancel(-1);
    m_client->openSession(1);
    m_bus->clearCalls();
    std::stop_source stop;
    EXPECT_THROW(
        m_client->getObject(
            movie, [&](std::span<const std::uint8_t>) { stop.request_stop(); }, {}, stop.get_token()),
        MTPOperationCancelled);
    const std::vector<std::string> requests = m_bus->calls("control ");
    ASSERT_EQ(requests.size(), 2u + USBMTPTransport::cancelStatusPolls);
    EXPECT_EQ(requests.back(), "control 1.4 0x21 0x66 #0 0");
    EXPECT_TRUE(m_simulated.isSessionOpen()) << "opened again after the reset";
    EXPECT_EQ(m_client->getObjectHandles(m_storage, root).size(), 1u);
    m_client->closeSession();
}

// An object of 4 GiB or more goes with ObjectCompressedSize 0xFFFFFFFF and a data container of length
// 0xFFFFFFFF, ended by a short packet, or by a zero-length packet when its last packet is full. The test
// lowers the threshold so that small objects take that form.
TEST_F(USBMTPTransportClientTests, largeObjectsGoWithoutASize)
{
    m_client->setLargeObjectThreshold(1000);
    m_client->openSession(1);
    for (const std::size_t size :
        { std::size_t(1000), std::size_t(5000), std::size_t(4096 - 12), std::size_t(600000 - 12) }) {
        const Bytes content = patternBytes(size, std::uint8_t(size));
        const std::size_t writesBefore = m_usbPhone->writes(out).size();
        const std::uint32_t sent
            = m_client->sendObject(content, "big-" + std::to_string(size), root, m_storage);
        ASSERT_TRUE(m_simulated.object(sent)) << size;
        EXPECT_TRUE(m_simulated.object(sent)->content == content) << size;
        const std::vector<Bytes> writes = m_usbPhone->writes(out);
        // SendObjectInfo's command and dataset, SendObject's command, then the object's container.
        const Bytes& info = writes.at(writesBefore + 1);
        const auto dataset = MTPPacketCodec::decodeObjectInfo(std::span(info).subspan(12), 0);
        ASSERT_TRUE(dataset) << size;
        EXPECT_EQ(dataset->compressedSize, 0xFFFFFFFFu) << size;
        const Bytes& data = writes.at(writesBefore + 3);
        EXPECT_EQ(MTPPacketCodec::decodeHeader(data)->length, 0xFFFFFFFFu) << size;
        const bool fillsLastPacket = (size + 12) % 512 == 0;
        EXPECT_EQ(writes.back().empty(), fillsLastPacket) << size << ": a zero-length packet ends a full one";
    }
    // Below the threshold the sizes are exact.
    const std::uint32_t small = m_client->sendObject(patternBytes(999), "small", root, m_storage);
    EXPECT_EQ(MTPPacketCodec::decodeHeader(m_usbPhone->writes(out).back())->length, 999u + 12);
    EXPECT_EQ(m_simulated.object(small)->content.size(), 999u);
    m_client->closeSession();
}
