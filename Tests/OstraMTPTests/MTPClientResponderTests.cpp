/*
 * Runs MTPClient against a SimulatedMTPResponder that plays a phone, checking what the client
 * sends, what the phone ends up holding and which error text each failure gives. The fixture fills
 * the phone with two storages, a small folder tree, two files and a battery level. It then makes
 * the transport from the phone and builds the client on it, so every test starts from the same
 * handles. Tests read the phone's side through its recorded and refused commands, objects and
 * storages, and steer it with injected faults, session flags and raw queued bytes. TearDown fails
 * any test after which the phone has logged a violation.
 */
#include "MTPClientTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPOperationCode.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using Bytes = std::vector<std::uint8_t>;
using Fault = SimulatedMTPResponder::Fault;
using Command = SimulatedMTPResponder::Command;

namespace {

// Parent handle the tests use for objects at the top of a storage: folders added under it are what
// childNames(root) lists, and a move to it brings an object to the top.
constexpr std::uint32_t root = 0xFFFFFFFF;

// Builds fixed content whose neighbouring bytes differ: byte i is (i * 31 + seed) cut to its low 8
// bits. With seed 1 the bytes run 1, 32, 63, 94, and byte 9 is 280 mod 256 = 24. Another seed
// gives different content of the same size.
Bytes pattern(std::size_t size, std::uint8_t seed = 1)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 31 + seed);
    return bytes;
}

} // namespace

// The client against a simulated phone: two storages, a few folders and files, a battery.
class MTPClientResponderTests : public ::testing::Test {
protected:
    // Objects are added before the transport is made, so the phone already holds them when the
    // client first connects. The Internal storage has 32'000'000'000 of 64'000'000'000 bytes free.
    // The readme gets no date, which listsFoldersAndReadsObjectInfo reads back as no modification
    // date.
    void SetUp() override
    {
        m_internal = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        // The card's extra arguments come back through the client as a removable storage with
        // volume identifier 3061-6232.
        m_card = m_phone.addStorage("SD card", 16'000'000'000, 1'000'000'000, 4, "3061-6232");
        m_dcim = m_phone.addFolder(m_internal, root, "DCIM");
        m_camera = m_phone.addFolder(m_internal, m_dcim, "Camera");
        m_photo = m_phone.addFile(m_internal, m_camera, "IMG_0001.jpg", pattern(5000), m_photoDate);
        m_download = m_phone.addFolder(m_internal, root, "Download");
        m_readme = m_phone.addFile(m_internal, m_download, "readme.txt", Bytes { 'h', 'i' });
        m_music = m_phone.addFolder(m_internal, root, "Music");
        m_phone.setBatteryLevel(77);
        m_transport = m_phone.makeTransport();
        m_client = std::make_unique<MTPClient>(m_transport);
    }

    // The message is streamed only when the expectation fails, so front() is read only when the
    // violations list is non-empty.
    void TearDown() override { EXPECT_TRUE(m_phone.violations().empty()) << m_phone.violations().front(); }

    // Lists names on the Internal storage only, with one getObjectInfo per handle, in the order
    // the phone returns the handles. Each call spends transaction ids of the fixture's client, so
    // it needs an open session.
    std::vector<std::string> childNames(std::uint32_t parent)
    {
        std::vector<std::string> names;
        for (std::uint32_t handle : m_client->getObjectHandles(m_internal, parent))
            names.push_back(m_client->getObjectInfo(handle).filename);
        return names;
    }

    // Floored to whole seconds so that a date carried at second precision can compare equal when
    // it is read back through the client.
    const std::chrono::system_clock::time_point m_photoDate
        = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - std::chrono::hours(30);
    SimulatedMTPResponder m_phone;
    std::uint32_t m_internal = 0, m_card = 0, m_dcim = 0, m_camera = 0, m_photo = 0, m_download = 0,
                  m_readme = 0, m_music = 0;
    std::shared_ptr<MockMTPTransport> m_transport;
    std::unique_ptr<MTPClient> m_client;
};

TEST_F(MTPClientResponderTests, sessionOpensAndCloses)
{
    m_client->openSession(1);
    EXPECT_TRUE(m_phone.isSessionOpen());
    m_client->closeSession();
    EXPECT_FALSE(m_phone.isSessionOpen());
    EXPECT_FALSE(m_transport->isOpen());
    // Open is transaction 1, with session id 1 as its only parameter, and close is transaction 2,
    // with none; closing the session also closes the transport.
    EXPECT_EQ(m_phone.commands(), (std::vector<Command> { { 0x1002, 1, { 1 } }, { 0x1003, 2, {} } }));
}

TEST_F(MTPClientResponderTests, sessionLeftOpenIsRetried)
{
    m_phone.setSessionAlreadyOpen(true);
    m_client->openSession(1);
    EXPECT_TRUE(m_client->isOpen());
    // A phone that reports its session as already open makes the client close and open again,
    // giving three commands on transactions 1 to 3, after which the session serves requests.
    EXPECT_EQ(m_phone.commands(),
        (std::vector<Command> { { 0x1002, 1, { 1 } }, { 0x1003, 2, {} }, { 0x1002, 3, { 1 } } }));
    EXPECT_EQ(m_client->getStorageIDs().size(), 2u);
}

TEST_F(MTPClientResponderTests, aSessionOfAnAbandonedClientIsTakenOverByTheNext)
{
    m_client->openSession(1);
    // Its transport goes with it, which lets go of the phone's interface without closing the session.
    m_client.reset();
    m_transport.reset();
    auto transport = m_phone.makeTransport();
    MTPClient next(transport);
    // The new client opens session 1 on a fresh transport while the phone still holds the old
    // session, and it gets a working one.
    next.openSession(1);
    EXPECT_EQ(next.getStorageIDs(), (std::vector<std::uint32_t> { m_internal, m_card }));
    next.closeSession();
    EXPECT_FALSE(m_phone.isSessionOpen());
}

// The phone serves one session: a second client, on a transport of its own, is refused in every command
// while the first client's session is open and its transport is there, and reaches nothing.
TEST_F(MTPClientResponderTests, aSecondSessionIsRefusedWhileTheFirstHoldsThePhone)
{
    m_client->openSession(1);
    // The phone keeps refused commands apart from accepted ones, so the accepted count must stay
    // at what the first client used.
    const std::size_t received = m_phone.commands().size();
    MTPClient second(m_phone.makeTransport());
    EXPECT_EQ(errorText([&] { second.openSession(1); }),
        "MTP Transport error: OpenSession failed with code 0x2019");
    EXPECT_EQ(
        errorText([&] { second.deleteObject(m_photo); }), "MTP Transport error: DeleteObject failed: 0x2019");
    EXPECT_EQ(m_phone.commands().size(), received);
    ASSERT_EQ(m_phone.refusedCommands().size(), 2u);
    // The refused DeleteObject still carried the photo's handle as its first parameter, yet the
    // photo stays.
    EXPECT_EQ(m_phone.refusedCommands()[1].parameters[0], m_photo);
    EXPECT_TRUE(m_phone.object(m_photo).has_value());

    // The first client still works while the second is shut out; once the first closes, the second
    // can open.
    EXPECT_EQ(childNames(m_camera), (std::vector<std::string> { "IMG_0001.jpg" }));
    m_client->closeSession();
    second.openSession(1);
    EXPECT_EQ(second.getStorageIDs(), (std::vector<std::uint32_t> { m_internal, m_card }));
    second.closeSession();
}

TEST_F(MTPClientResponderTests, retryThatIsRefusedAgainFails)
{
    m_phone.setSessionAlreadyOpen(true);
    m_phone.injectFault(MTPOperationCode::closeSession, Fault::errorResponse, 0x2019);
    // The phone keeps its old session, so the second OpenSession is answered 0x201E too, which opens.
    m_client->openSession(1);
    EXPECT_TRUE(m_client->isOpen());

    // The client goes without closing its session; the next one finds it open.
    m_client.reset();
    m_transport.reset();
    MTPClient other(m_phone.makeTransport());
    // The two openSession faults are used in order. The first answer sends the client into its
    // close-and-reopen retry, the retried open gets the second, and that refusal comes out as the
    // error instead of another retry.
    m_phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse, 0x201E);
    m_phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse, 0x2019);
    EXPECT_EQ(
        errorText([&] { other.openSession(1); }), "MTP Transport error: OpenSession failed with code 0x2019");
}

TEST_F(MTPClientResponderTests, listsStoragesAndBattery)
{
    m_client->openSession(1);
    // The phone numbers the two storages 0x10001 and 0x20001, the same values as m_internal and
    // m_card.
    EXPECT_EQ(m_client->getStorageIDs(), (std::vector<std::uint32_t> { 0x10001, 0x20001 }));
    const MTPStorageInfo internal = m_client->getStorageInfo(m_internal);
    EXPECT_EQ(internal,
        (MTPStorageInfo { m_internal, 3, 2, 0, 64'000'000'000, 32'000'000'000, 0xFFFFFFFF,
            "Internal shared storage", "" }));
    EXPECT_FALSE(internal.isRemovable());
    // Half of the capacity is free, so usage comes to 0.5.
    EXPECT_DOUBLE_EQ(internal.usagePercentage(), 0.5);
    const MTPStorageInfo card = m_client->getStorageInfo(m_card);
    EXPECT_TRUE(card.isRemovable());
    EXPECT_EQ(card.storageDescription, "SD card");
    EXPECT_EQ(card.volumeIdentifier, "3061-6232");
    EXPECT_EQ(m_client->getBatteryLevel(), 77);

    // With no battery level set, getBatteryLevel yields nullopt instead of throwing.
    m_phone.setBatteryLevel(std::nullopt);
    EXPECT_EQ(m_client->getBatteryLevel(), std::nullopt);
    // The client still works after the battery question went unanswered.
    EXPECT_EQ(m_client->getStorageIDs().size(), 2u);
}

TEST_F(MTPClientResponderTests, listsFoldersAndReadsObjectInfo)
{
    m_client->openSession(1);
    // Names come in the order the folders were added; the empty Music folder and the card's top
    // level give empty lists, not errors.
    EXPECT_EQ(childNames(root), (std::vector<std::string> { "DCIM", "Download", "Music" }));
    EXPECT_EQ(childNames(m_dcim), (std::vector<std::string> { "Camera" }));
    EXPECT_TRUE(childNames(m_music).empty());
    EXPECT_TRUE(m_client->getObjectHandles(m_card, root).empty());

    const MTPObjectInfo folder = m_client->getObjectInfo(m_camera);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.parentObject, m_dcim);
    const MTPObjectInfo photo = m_client->getObjectInfo(m_photo);
    EXPECT_FALSE(photo.isDirectory());
    EXPECT_EQ(photo.id, m_photo);
    EXPECT_EQ(photo.filename, "IMG_0001.jpg");
    EXPECT_EQ(photo.effectiveSize(), 5000u);
    EXPECT_EQ(photo.storageID, m_internal);
    // The photo's date from SetUp comes back exactly; the readme, added without one, has none.
    EXPECT_EQ(photo.dateModified, m_photoDate);
    EXPECT_EQ(m_client->getObjectInfo(m_readme).dateModified, std::nullopt);
}

TEST_F(MTPClientResponderTests, readsObjects)
{
    m_client->openSession(1);
    // A 5000-byte object round-trips byte for byte, and so does a 2-byte one.
    EXPECT_EQ(m_client->getObject(m_photo), pattern(5000));
    EXPECT_EQ(m_client->getObject(m_readme), (Bytes { 'h', 'i' }));
}

TEST_F(MTPClientResponderTests, sendsObjectsAndFolders)
{
    m_client->openSession(1);
    const Bytes content = pattern(3000, 9);
    // sendObject takes the content, name, parent and storage, and returns the handle the phone
    // assigned; the phone takes exactly the 3000 bytes off the free space.
    const std::uint32_t handle = m_client->sendObject(content, "notes.txt", m_download, m_internal);
    const auto sent = m_phone.object(handle);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->name, "notes.txt");
    EXPECT_EQ(sent->parent, m_download);
    EXPECT_EQ(sent->content, content);
    EXPECT_EQ(m_phone.storage(m_internal)->freeSpaceInBytes, 32'000'000'000u - 3000);
    // A newly sent object lists after the existing ones.
    EXPECT_EQ(childNames(m_download), (std::vector<std::string> { "readme.txt", "notes.txt" }));
    EXPECT_EQ(m_client->getObject(handle), content);

    // Zero bytes still make an object, here at the card's top level.
    const std::uint32_t empty = m_client->sendObject(Bytes {}, "empty.bin", root, m_card);
    EXPECT_EQ(m_phone.object(empty)->content, Bytes {});
    EXPECT_EQ(m_phone.object(empty)->storageID, m_card);

    // A folder made through the client can serve at once as the parent of a send, and find
    // resolves the new paths by name.
    const std::uint32_t folder = m_client->createFolder("Podcasts", m_music, m_internal);
    EXPECT_TRUE(m_phone.object(folder)->isFolder());
    EXPECT_EQ(m_phone.find(m_internal, "Music/Podcasts"), folder);
    const std::uint32_t nested = m_client->sendObject(Bytes { 1, 2, 3 }, "ep1.mp3", folder, m_internal);
    EXPECT_EQ(m_phone.find(m_internal, "Music/Podcasts/ep1.mp3"), nested);
}

TEST_F(MTPClientResponderTests, renamesAndDeletes)
{
    m_client->openSession(1);
    m_client->renameObject(m_readme, "LIESMICH.txt");
    EXPECT_EQ(m_phone.object(m_readme)->name, "LIESMICH.txt");
    // The name ends in a 4-byte UTF-8 sequence and comes back unchanged both on the phone and
    // through getObjectInfo.
    m_client->renameObject(m_camera, "Kamera \xF0\x9F\x93\xB7");
    EXPECT_EQ(m_client->getObjectInfo(m_camera).filename, "Kamera \xF0\x9F\x93\xB7");

    m_client->deleteObject(m_readme);
    EXPECT_FALSE(m_phone.object(m_readme));
    // The phone takes a folder's contents with it.
    m_client->deleteObject(m_dcim);
    EXPECT_FALSE(m_phone.object(m_camera));
    EXPECT_FALSE(m_phone.object(m_photo));
    // Only the top-level folders outside DCIM remain.
    EXPECT_EQ(childNames(root), (std::vector<std::string> { "Download", "Music" }));
}

TEST_F(MTPClientResponderTests, movesIntoAnotherFolderWithTheContents)
{
    m_client->openSession(1);
    // moveObject takes the object, the target storage and the new parent; the handle stays the
    // same after the move.
    m_client->moveObject(m_readme, m_internal, m_music);
    EXPECT_EQ(m_phone.find(m_internal, "Music/readme.txt"), m_readme);
    m_client->moveObject(m_camera, m_internal, root);
    // Moving a folder carries its contents, so the photo is now found under Camera at the top.
    EXPECT_EQ(m_phone.find(m_internal, "Camera/IMG_0001.jpg"), m_photo);
    // Camera lists between DCIM and Download, so the listing follows the order the objects were
    // added to the phone, not the order they reached the folder.
    EXPECT_EQ(childNames(root), (std::vector<std::string> { "DCIM", "Camera", "Download", "Music" }));
}

TEST_F(MTPClientResponderTests, refusesAMoveIntoItselfOrOntoATakenName)
{
    m_client->openSession(1);
    // Moving DCIM into its own child is refused, and so is moving the readme next to a file of the
    // same name; both objects stay where they were.
    EXPECT_THROW(m_client->moveObject(m_dcim, m_internal, m_camera), std::exception);
    m_phone.addFile(m_internal, m_music, "readme.txt", Bytes { 'x' });
    EXPECT_THROW(m_client->moveObject(m_readme, m_internal, m_music), std::exception);
    EXPECT_EQ(m_phone.find(m_internal, "DCIM/Camera"), m_camera);
    EXPECT_EQ(m_phone.find(m_internal, "Download/readme.txt"), m_readme);
}

TEST_F(MTPClientResponderTests, namesOfUpTo254UnitsArriveWhole)
{
    m_client->openSession(1);
    // Four UTF-8 bytes that take two UTF-16 units, so 252 letters plus it make 254 units, the most
    // a name may have.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string letters = std::string(254, 'a');
    const std::string withPair = std::string(252, 'b') + emoji;

    // Sending, creating and renaming each carry a 254-unit name whole to the phone and back.
    const std::uint32_t file = m_client->sendObject(Bytes { 1, 2 }, letters, root, m_internal);
    EXPECT_EQ(m_phone.object(file)->name, letters);
    EXPECT_EQ(m_client->getObjectInfo(file).filename, letters);
    const std::uint32_t folder = m_client->createFolder(withPair, root, m_internal);
    EXPECT_EQ(m_phone.object(folder)->name, withPair);
    EXPECT_EQ(m_client->getObjectInfo(folder).filename, withPair);
    m_client->renameObject(m_readme, std::string(252, 'c') + emoji);
    EXPECT_EQ(m_phone.object(m_readme)->name, std::string(252, 'c') + emoji);
}

// A name MTP cannot carry is refused with a clear text before the phone sees anything of the transaction,
// so the session stays usable and no transaction id is spent.
TEST_F(MTPClientResponderTests, namesMTPCannotCarryAreRefusedBeforeAnythingIsSent)
{
    m_client->openSession(1);
    // The folder is named after the process id so that runs at the same time do not share it; it
    // holds a 3-byte file for the file-based sendObject.
    const auto folder = std::filesystem::temp_directory_path() / ("mtp-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto localFile = folder / "local.bin";
    std::ofstream(localFile, std::ios::binary) << "abc";

    struct Name {
        const char* label;
        std::string name;
        const char* text;
    };
    // 255 letters are one unit over the limit, and 253 letters plus a two-unit character also make
    // 255. The bad byte follows the 5 bytes of "photo", hence offset 5.
    const Name names[] = {
        { "255 letters", std::string(255, 'x'),
            "MTP Transport error: Name is too long for MTP: 255 UTF-16 units, at most 254" },
        { "pair at units 254 and 255", std::string(253, 'x') + "\xF0\x9F\x98\x80",
            "MTP Transport error: Name is too long for MTP: 255 UTF-16 units, at most 254" },
        { "malformed UTF-8", "photo\xFF.jpg",
            "MTP Transport error: Name is not valid UTF-8 (byte 0xff at offset 5)" },
    };
    struct Operation {
        const char* label;
        std::function<void(const std::string&)> action;
    };
    // Each case is expected to fail before any command goes out, so what this source would supply
    // does not matter.
    const MTPClient::ObjectSource emptySource = [](std::span<std::uint8_t>) { return std::size_t(0); };
    const Operation operations[] = {
        { "sendObject of bytes",
            [&](const std::string& name) { m_client->sendObject(Bytes { 1 }, name, root, m_internal); } },
        { "sendObject from a source",
            [&](const std::string& name) { m_client->sendObject(emptySource, 1, name, root, m_internal); } },
        { "sendObject of a file",
            [&](const std::string& name) { m_client->sendObject(localFile, name, root, m_internal); } },
        { "createFolder", [&](const std::string& name) { m_client->createFolder(name, root, m_internal); } },
        { "renameObject", [&](const std::string& name) { m_client->renameObject(m_readme, name); } },
    };
    // Five operations times three names give 15 cases. Each must leave the phone's command count
    // and the client's next transaction id unchanged.
    for (const Operation& operation : operations) {
        for (const Name& name : names) {
            const std::size_t commandsBefore = m_phone.commands().size();
            const std::uint32_t nextID = m_client->transactionIDCounter();
            EXPECT_EQ(errorText([&] { operation.action(name.name); }), name.text)
                << operation.label << ", " << name.label;
            EXPECT_EQ(m_phone.commands().size(), commandsBefore) << operation.label << ", " << name.label;
            EXPECT_EQ(m_client->transactionIDCounter(), nextID) << operation.label << ", " << name.label;
        }
    }
    // None of the 15 refusals renamed the readme or added anything at the top.
    EXPECT_EQ(m_phone.object(m_readme)->name, "readme.txt");
    EXPECT_EQ(childNames(root), (std::vector<std::string> { "DCIM", "Download", "Music" }));
    std::filesystem::remove_all(folder);
}

TEST_F(MTPClientResponderTests, phoneRefusalsGiveTheirTexts)
{
    m_client->openSession(1);
    struct Row {
        const char* name;
        std::function<void()> action;
        const char* text;
    };
    // 0x30001 is neither storage, and 999 is a handle the fixture never creates. Each row pairs a
    // request the phone refuses with the text the client raises for it.
    const Row rows[] = {
        { "unknown storage", [&] { m_client->getStorageInfo(0x30001); },
            "MTP Transport error: Failed to parse StorageInfo" },
        { "unknown parent", [&] { m_client->getObjectHandles(m_internal, 999); },
            "MTP Transport error: GetObjectHandles failed: 0x201a" },
        { "unknown storage for handles", [&] { m_client->getObjectHandles(0x30001, root); },
            "MTP Transport error: GetObjectHandles failed: 0x2008" },
        { "unknown object info", [&] { m_client->getObjectInfo(999); },
            "MTP Transport error: GetObjectInfo failed: 0x2009" },
        { "unknown object", [&] { m_client->getObject(999); },
            "MTP Transport error: GetObject failed: 0x2009" },
        { "folder as object", [&] { m_client->getObject(m_dcim); },
            "MTP Transport error: GetObject failed: 0x2002" },
        { "send into a file", [&] { m_client->sendObject(Bytes { 1 }, "x", m_readme, m_internal); },
            "MTP Transport error: SendObjectInfo failed: 0x201a" },
        { "send too much", [&] { m_client->sendObject(Bytes(10, 1), "x", root, 0x30001); },
            "MTP Transport error: SendObjectInfo failed: 0x2008" },
        { "folder in a missing parent", [&] { m_client->createFolder("x", 999, m_internal); },
            "MTP Transport error: CreateFolder failed: 0x201a" },
        { "rename unknown", [&] { m_client->renameObject(999, "x"); },
            "MTP Transport error: RenameObject failed: 0x2009" },
        { "rename to nothing", [&] { m_client->renameObject(m_readme, ""); },
            "MTP Transport error: RenameObject failed: 0xa803" },
        { "delete unknown", [&] { m_client->deleteObject(999); },
            "MTP Transport error: DeleteObject failed: 0x2009" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(errorText(row.action), row.text) << row.name;
}

TEST_F(MTPClientResponderTests, fullStorageRefusesTheObject)
{
    // A storage added after SetUp but before the session opens is visible to the client. With 5
    // bytes free, 10 bytes are refused at SendObjectInfo and nothing is created on it.
    const std::uint32_t tiny = m_phone.addStorage("Tiny", 100, 5);
    m_client->openSession(1);
    EXPECT_EQ(errorText([&] { m_client->sendObject(Bytes(10, 1), "x", root, tiny); }),
        "MTP Transport error: SendObjectInfo failed: 0x200c");
    EXPECT_TRUE(m_phone.children(tiny, root).empty());
}

// Every error text of the client, raised by the phone's refusal of each operation.
TEST_F(MTPClientResponderTests, injectedErrorResponses)
{
    m_client->openSession(1);
    struct Row {
        MTPOperationCode operation;
        std::uint16_t code;
        std::function<void()> action;
        const char* text;
    };
    // Each row sets up one refusal for the next time its operation reaches the phone. createFolder
    // is refused through SendObjectInfo and renameObject through SetObjectPropValue, so those are
    // the operations their rows aim at.
    const Row rows[] = {
        { MTPOperationCode::getStorageIDs, 0x2002, [&] { m_client->getStorageIDs(); },
            "MTP Transport error: Expected data packet for GetStorageIDs (got type response, code 0x2002)" },
        { MTPOperationCode::getStorageInfo, 0x2013, [&] { m_client->getStorageInfo(m_internal); },
            "MTP Transport error: Failed to parse StorageInfo" },
        { MTPOperationCode::getObjectHandles, 0x2019, [&] { m_client->getObjectHandles(m_internal, root); },
            "MTP Transport error: GetObjectHandles failed: 0x2019" },
        { MTPOperationCode::getObjectInfo, 0x2009, [&] { m_client->getObjectInfo(m_photo); },
            "MTP Transport error: GetObjectInfo failed: 0x2009" },
        { MTPOperationCode::getObject, 0x200F, [&] { m_client->getObject(m_photo); },
            "MTP Transport error: GetObject failed: 0x200f" },
        { MTPOperationCode::sendObjectInfo, 0x200C,
            [&] { m_client->sendObject(Bytes { 1 }, "x", root, m_internal); },
            "MTP Transport error: SendObjectInfo failed: 0x200c" },
        { MTPOperationCode::sendObject, 0x2007,
            [&] { m_client->sendObject(Bytes { 1 }, "x", root, m_internal); },
            "MTP Transport error: SendObject failed: 0x2007" },
        { MTPOperationCode::sendObjectInfo, 0x200E, [&] { m_client->createFolder("x", root, m_internal); },
            "MTP Transport error: CreateFolder failed: 0x200e" },
        { MTPOperationCode::setObjectPropValue, 0x200D, [&] { m_client->renameObject(m_readme, "y"); },
            "MTP Transport error: RenameObject failed: 0x200d" },
        { MTPOperationCode::deleteObject, 0x2012, [&] { m_client->deleteObject(m_readme); },
            "MTP Transport error: DeleteObject failed: 0x2012" },
    };
    for (const Row& row : rows) {
        m_phone.injectFault(row.operation, Fault::errorResponse, row.code);
        EXPECT_EQ(errorText(row.action), row.text) << caseName(row.operation);
        // The phone's refusal changed nothing.
        EXPECT_TRUE(m_phone.object(m_readme));
        EXPECT_EQ(m_phone.object(m_readme)->name, "readme.txt");
        // Each failure above leaves nothing queued except where the client stopped reading early.
        m_transport->close();
        m_transport->open();
    }
    // Neither failed send nor the refused folder left an object named x at the top.
    EXPECT_FALSE(m_phone.find(m_internal, "x"));
}

// Malformed containers from the phone, for an operation with a data phase and for one without.
TEST_F(MTPClientResponderTests, injectedContainerFaults)
{
    struct Row {
        MTPOperationCode operation;
        Fault fault;
        const char* text;
    };
    // The truncation fault leaves off the last 8 bytes: the data container for the 5000-byte
    // photo, 12 header bytes plus its content, is 5020 long and arrives as 5012.
    const Row rows[] = {
        { MTPOperationCode::getObject, Fault::shortContainer,
            "Received invalid MTP container packet header." },
        { MTPOperationCode::getObject, Fault::truncatedContainer,
            "MTP Transport error: MTP container ended after 5012 of 5020 bytes" },
        { MTPOperationCode::getObject, Fault::lengthBelowHeader,
            "Received invalid MTP container packet header." },
        { MTPOperationCode::getObject, Fault::wrongContainerType,
            "MTP Transport error: Expected data packet for GetObject (got type event, code 0x1009)" },
        { MTPOperationCode::getObject, Fault::missingResponse, "MTP USB read/write operation timed out." },
        { MTPOperationCode::deleteObject, Fault::shortContainer,
            "Received invalid MTP container packet header." },
        { MTPOperationCode::deleteObject, Fault::truncatedContainer,
            "MTP Transport error: MTP container ended after 16 of 24 bytes" },
        { MTPOperationCode::deleteObject, Fault::lengthBelowHeader,
            "Received invalid MTP container packet header." },
        { MTPOperationCode::deleteObject, Fault::missingResponse, "MTP USB read/write operation timed out." },
        { MTPOperationCode::getStorageInfo, Fault::wrongContainerType,
            "MTP Transport error: Failed to parse StorageInfo" },
        // Two top-level folders are left once the rows above have deleted Music.
        { MTPOperationCode::getObjectHandles, Fault::truncatedContainer,
            "MTP Transport error: MTP container ended after 24 of 32 bytes" },
        { MTPOperationCode::openSession, Fault::shortContainer,
            "Received invalid MTP container packet header." },
    };
    for (const Row& row : rows) {
        // Each row uses a fresh client on its own transport and resets the phone's session flag,
        // so the earlier row's client cannot leave a session open that answers this one's
        // OpenSession.
        MTPClient client(m_phone.makeTransport());
        m_phone.setSessionAlreadyOpen(false);
        if (row.operation != MTPOperationCode::openSession)
            client.openSession(1);
        // The fault is set up only after the session is open, so it hits the operation under test;
        // the openSession row skips the open, and the fault lands on its own OpenSession.
        m_phone.injectFault(row.operation, row.fault);
        const auto action = [&] {
            switch (row.operation) {
            case MTPOperationCode::getObject:
                client.getObject(m_photo);
                break;
            case MTPOperationCode::deleteObject:
                client.deleteObject(m_music);
                break;
            case MTPOperationCode::getStorageInfo:
                client.getStorageInfo(m_internal);
                break;
            case MTPOperationCode::getObjectHandles:
                client.getObjectHandles(m_internal, root);
                break;
            // Reached only by the openSession row.
            default:
                client.openSession(1);
            }
        };
        EXPECT_EQ(errorText(action), row.text) << caseName(row.operation) << " " << int(row.fault);
    }
}

TEST_F(MTPClientResponderTests, answersOfAnotherTransactionAreNeverTakenForThisOne)
{
    m_client->openSession(1);
    // Late answers of transactions that are over (as a stopped transfer leaves them) wait in front of the
    // answer to the next command: they are read and dropped.
    m_transport->enqueueIncomingRaw(responseBytes(0x2001, 1));
    m_transport->enqueueIncomingRaw(dataBytes(0x1009, 1, pattern(700)));
    m_transport->enqueueIncomingRaw(responseBytes(0x201F, 1));
    // The stale containers for transaction 1 are read and dropped, so both requests get their own
    // answers and the photo still arrives as its 5000 bytes.
    EXPECT_EQ(m_client->getStorageIDs().size(), 2u);
    EXPECT_EQ(m_client->getObject(m_photo), pattern(5000));

    // A phone whose every answer names another transaction gives the client no answer at all.
    m_phone.setWrongTransactionIDs(true);
    EXPECT_EQ(errorText([&] { m_client->renameObject(m_readme, "r.txt"); }),
        "MTP USB read/write operation timed out.");
}

TEST_F(MTPClientResponderTests, commandsWithoutASessionAreRefusedByThePhone)
{
    // No openSession runs here, so the transport is opened by hand for the commands to reach the
    // phone; the phone refuses each one and the readme survives.
    m_transport->open();
    EXPECT_EQ(errorText([&] { m_client->deleteObject(m_readme); }),
        "MTP Transport error: DeleteObject failed: 0x2003");
    EXPECT_EQ(errorText([&] { m_client->getObjectHandles(m_internal, root); }),
        "MTP Transport error: GetObjectHandles failed: 0x2003");
    EXPECT_TRUE(m_phone.object(m_readme));
}

TEST_F(MTPClientResponderTests, operationsFromSeveralThreadsRunOneAtATime)
{
    // Four threads each run 50 rounds of two calls on one shared client. An answer taken for the
    // wrong call shows up as a wrong name, a wrong size or an exception.
    m_client->openSession(1);
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                try {
                    if (m_client->getObjectInfo(m_photo).filename != "IMG_0001.jpg"
                        || m_client->getObject(m_readme).size() != 2)
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // Opening used transaction 1 and left the counter at 2. Each of the 4 * 50 rounds spends two
    // ids, so the counter ends at 2 + 400 = 402, one id per call.
    EXPECT_EQ(m_client->transactionIDCounter(), 2u + 4 * 50 * 2);
}
