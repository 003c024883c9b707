#include "USBMTPTransportTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPClient.h>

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
            while (!m_phoneSide->incomingPackets().empty())
                m_usbPhone->queueTransfer(in, m_phoneSide->receive(SIZE_MAX));
        });
        m_transport = std::make_shared<USBMTPTransport>(
            vendor, product, m_bus, m_processes, [](std::chrono::milliseconds) {});
        m_client = std::make_unique<MTPClient>(m_transport);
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
