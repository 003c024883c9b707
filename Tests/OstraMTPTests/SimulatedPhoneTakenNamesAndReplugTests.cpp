// The simulated phone where the file service's mends depend on it behaving as an Android phone does: it
// makes no second object of a name a folder holds, and after it is plugged in again it is a new
// attachment that hands out its handles in another order.

#include "MTPClientTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPResponseCode.h>
#include <OstraMTP/MTPTransportError.h>

namespace {

constexpr std::uint32_t root = 0xFFFFFFFF;

class SimulatedPhoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_storage = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        m_dcim = m_phone.addFolder(m_storage, root, "DCIM");
        m_music = m_phone.addFolder(m_storage, root, "Music");
        m_a = m_phone.addFile(m_storage, m_dcim, "a.jpg", { 'a' });
        m_b = m_phone.addFile(m_storage, m_dcim, "b.jpg", { 'b', 'b' });
        m_client = std::make_unique<MTPClient>(m_phone.makeTransport());
        m_client->openSession(1);
    }

    void TearDown() override { EXPECT_TRUE(m_phone.violations().empty()) << m_phone.violations().front(); }

    // The phone's answer to an object it is asked to make; none when it made it.
    template <typename Make> std::optional<std::uint16_t> refusalOf(Make make)
    {
        try {
            make();
        } catch (const MTPTransportError& error) {
            return error.responseCode().value_or(0);
        }
        return std::nullopt;
    }

    SimulatedMTPResponder m_phone;
    std::unique_ptr<MTPClient> m_client;
    std::uint32_t m_storage = 0, m_dcim = 0, m_music = 0, m_a = 0, m_b = 0;
};

TEST_F(SimulatedPhoneTest, ASecondObjectOfANameTheFolderHoldsIsRefused)
{
    const std::vector<std::uint8_t> content { 'n', 'e', 'w' };
    const std::uint16_t generalError = rawValue(MTPResponseCode::generalError);
    EXPECT_EQ(refusalOf([&] { m_client->sendObject(content, "a.jpg", m_dcim, m_storage); }), generalError);
    EXPECT_EQ(refusalOf([&] { m_client->createFolder("a.jpg", m_dcim, m_storage); }), generalError);
    EXPECT_EQ(refusalOf([&] { m_client->createFolder("DCIM", root, m_storage); }), generalError);
    EXPECT_EQ(refusalOf([&] { m_client->sendObject(content, "DCIM", root, m_storage); }), generalError);
    EXPECT_EQ(m_phone.children(m_storage, m_dcim), (std::vector { m_a, m_b }));
    EXPECT_EQ(m_phone.children(m_storage, root), (std::vector { m_dcim, m_music }));

    // The same names elsewhere, and other names here, are made.
    EXPECT_EQ(refusalOf([&] { m_client->sendObject(content, "a.jpg", m_music, m_storage); }), std::nullopt);
    EXPECT_EQ(refusalOf([&] { m_client->createFolder("Camera", m_dcim, m_storage); }), std::nullopt);
    EXPECT_EQ(m_phone.children(m_storage, m_dcim).size(), 3u);
}

TEST_F(SimulatedPhoneTest, PluggedInAgainItIsANewAttachmentWithHandlesInAnotherOrder)
{
    const std::shared_ptr<MTPTransportProtocol> before = m_client->transport();
    EXPECT_EQ(before->attachment(), "1.4");
    EXPECT_EQ(m_phone.plugInAgain(), "1.5");
    EXPECT_FALSE(m_phone.isSessionOpen());
    EXPECT_THROW(m_client->getStorageIDs(), MTPTransportError) << "the earlier attachment is gone";

    // Each folder's children swap their handles end for end.
    EXPECT_EQ(m_phone.object(m_dcim)->name, "Music");
    EXPECT_EQ(m_phone.object(m_music)->name, "DCIM");
    EXPECT_EQ(m_phone.object(m_a)->name, "b.jpg");
    EXPECT_EQ(m_phone.object(m_b)->name, "a.jpg");
    EXPECT_EQ(m_phone.object(m_a)->parent, m_music) << "b.jpg is in DCIM, whose handle was Music's";

    MTPClient client(m_phone.makeTransport());
    EXPECT_EQ(client.transport()->attachment(), "1.5");
    client.openSession(1);
    EXPECT_EQ(client.getObjectInfo(m_b).filename, "a.jpg");
    EXPECT_EQ(client.getObject(m_b), (std::vector<std::uint8_t> { 'a' }));
}

} // namespace
