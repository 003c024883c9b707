// The simulated phone's storage ignores letter case and keeps it, as a phone's shared storage does,
// while its object table compares names exactly, as a phone's does: the file service's decisions about
// free names are tested against what a real phone does with a name held in another case.

#include "MTPClientTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPResponseCode.h>
#include <OstraMTP/MTPTransportError.h>

namespace {

constexpr std::uint32_t root = 0xFFFFFFFF;

class SimulatedPhoneLetterCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_storage = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        m_dcim = m_phone.addFolder(m_storage, root, "DCIM");
        m_photo = m_phone.addFile(m_storage, m_dcim, "img_1.jpg", { 'o', 'l', 'd' });
        m_client = std::make_unique<MTPClient>(m_phone.makeTransport());
        m_client->openSession(1);
    }

    void TearDown() override { EXPECT_TRUE(m_phone.violations().empty()) << m_phone.violations().front(); }

    template <typename Make> std::optional<std::uint16_t> refusalOf(Make make)
    {
        try {
            make();
        } catch (const MTPTransportError& error) {
            return error.responseCode().value_or(0);
        }
        return std::nullopt;
    }

    std::vector<std::string> namesInDCIM() const
    {
        std::vector<std::string> names;
        for (const std::uint32_t child : m_phone.children(m_storage, m_dcim))
            names.push_back(m_phone.object(child)->name);
        return names;
    }

    SimulatedMTPResponder m_phone;
    std::unique_ptr<MTPClient> m_client;
    std::uint32_t m_storage = 0, m_dcim = 0, m_photo = 0;
    const std::uint16_t generalError = rawValue(MTPResponseCode::generalError);
};

TEST_F(SimulatedPhoneLetterCaseTest, AFileOfANameHeldInAnotherCaseIsMadeInTheTableAndWrittenIntoTheHeldFile)
{
    const std::vector<std::uint8_t> content { 'n', 'e', 'w', '!' };
    std::uint32_t sent = 0;
    EXPECT_EQ(refusalOf([&] { sent = m_client->sendObject(content, "IMG_1.JPG", m_dcim, m_storage); }),
        std::nullopt);
    EXPECT_EQ(namesInDCIM(), (std::vector<std::string> { "img_1.jpg", "IMG_1.JPG" }));
    EXPECT_EQ(m_phone.object(m_photo)->content, content) << "the phone's open of the name opened this file";

    // Both objects stand for the one file: deleting the one made removes it.
    m_client->deleteObject(sent);
    EXPECT_EQ(namesInDCIM(), std::vector<std::string>());
}

TEST_F(SimulatedPhoneLetterCaseTest, FoldersRenamesAndMovesMeetTheNameInAnyCase)
{
    EXPECT_EQ(refusalOf([&] { m_client->createFolder("dcim", root, m_storage); }), generalError);
    EXPECT_EQ(
        refusalOf([&] { m_client->sendObject(std::vector<std::uint8_t> { 'x' }, "Dcim", root, m_storage); }),
        generalError);
    const std::uint32_t music = m_phone.addFolder(m_storage, root, "Music");
    const std::uint32_t song = m_phone.addFile(m_storage, music, "IMG_1.jpg", { 's' });
    EXPECT_NE(refusalOf([&] { m_client->moveObject(song, m_storage, m_dcim); }), std::nullopt);
    EXPECT_NE(refusalOf([&] { m_client->renameObject(music, "dcim"); }), std::nullopt);

    // A change of case alone renames the item; a rename onto another file's name replaces that file.
    EXPECT_EQ(refusalOf([&] { m_client->renameObject(m_photo, "IMG_1.jpg"); }), std::nullopt);
    EXPECT_EQ(namesInDCIM(), std::vector<std::string> { "IMG_1.jpg" });
    const std::uint32_t other = m_phone.addFile(m_storage, m_dcim, "b.jpg", { 'b' });
    EXPECT_EQ(refusalOf([&] { m_client->renameObject(other, "img_1.JPG"); }), std::nullopt);
    EXPECT_EQ(namesInDCIM(), std::vector<std::string> { "img_1.JPG" });
    EXPECT_EQ(m_phone.object(other)->content, std::vector<std::uint8_t> { 'b' });
}

TEST_F(SimulatedPhoneLetterCaseTest, AStorageThatTellsCaseApartMakesASecondFile)
{
    m_phone.setIgnoresCase(false);
    EXPECT_EQ(refusalOf([&] {
        m_client->sendObject(std::vector<std::uint8_t> { 'n' }, "IMG_1.JPG", m_dcim, m_storage);
    }),
        std::nullopt);
    EXPECT_EQ(refusalOf([&] { m_client->createFolder("dcim", root, m_storage); }), std::nullopt);
    EXPECT_EQ(m_phone.object(m_photo)->content, (std::vector<std::uint8_t> { 'o', 'l', 'd' }));
    EXPECT_EQ(namesInDCIM(), (std::vector<std::string> { "img_1.jpg", "IMG_1.JPG" }));
}

// An older storage folds ASCII letters only; a newer one folds case as Unicode does (and a composed
// letter is its decomposed form there); neither folds a dotless ı into i.
TEST_F(SimulatedPhoneLetterCaseTest, EachStorageFoldsWhatItsKindFolds)
{
    const struct {
        const char* held;
        const char* made;
        bool asciiLetters;
        bool unicode;
    } cases[] = {
        { "IMG_2.JPG", "img_2.jpg", true, true },
        { "Stra\u00DFe.pdf", "STRASSE.PDF", false, true },
        { "\u00C9t\u00E9", "e\u0301te\u0301", false, true },
        { "k\u0131sa.txt", "kisa.txt", false, false },
    };
    for (const NameFolding folding : { NameFolding::asciiLetters, NameFolding::unicode }) {
        m_phone.setNameFolding(folding);
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(row.held) + (folding == NameFolding::unicode ? ", Unicode" : ", ASCII"));
            const std::uint32_t held = m_phone.addFile(m_storage, m_dcim, row.held, { 'o' });
            EXPECT_EQ(refusalOf([&] {
                m_client->sendObject(std::vector<std::uint8_t> { 'n' }, row.made, m_dcim, m_storage);
            }),
                std::nullopt);
            const bool folded = folding == NameFolding::unicode ? row.unicode : row.asciiLetters;
            EXPECT_EQ(m_phone.object(held)->content, std::vector<std::uint8_t> { folded ? 'n' : 'o' });
            for (const std::uint32_t child : m_phone.children(m_storage, m_dcim)) {
                if (child != m_photo)
                    m_phone.removeObject(child);
            }
        }
    }
}

} // namespace
