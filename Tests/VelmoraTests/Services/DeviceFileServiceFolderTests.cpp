/*
 * Tests DeviceFileService's folder creation, deletion and renaming against a simulated MTP phone
 * that SetUp fills with one storage holding DCIM/Camera/IMG_0001.jpg. Each test calls the service
 * through failureOf, which runs the call off the GUI thread and hands back any exception.
 * descriptionOf turns that exception into its message so it can be compared with text. The test
 * then inspects the phone's objects, its operation counts and session state, and the service's
 * handle cache. Paths given to the service start with /sdcard or /storage/emulated/0, while the
 * phone's find and the cache take paths relative to the storage root.
 */
#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"

using namespace DeviceFileServiceTesting;

namespace {

// Folder creation, deletion and renaming over MTP.
class DeviceFileServiceFolderTest : public ServiceFixture {
protected:
    // The handles kept in the fields are the ones tests put into FileItems and look up on the
    // phone, so the phone and the service agree on which object is meant.
    void SetUp() override
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        camera = phone.addFolder(storage, dcim, "Camera");
        photo = phone.addFile(storage, camera, "IMG_0001.jpg", bytes(5000));
    }

    void TearDown() override
    {
        // These run after every test, so a test that leaves a session or transport open, or makes
        // the phone record a protocol violation, fails even when its own expectations pass.
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // Runs fn off the GUI thread and hands back what it threw, if anything.
    template <typename Fn> std::exception_ptr failureOf(Fn fn)
    {
        // Returning the exception instead of letting it escape lets a test compare it with nullptr
        // or read its message after the worker thread has finished.
        return offMainThread([&]() -> std::exception_ptr {
            try {
                fn();
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
    }

    // Returns "(no failure)" for a null pointer and what() otherwise. An exception that does not
    // derive from std::exception is not caught here and propagates out of the test.
    static QString descriptionOf(const std::exception_ptr& failure)
    {
        if (!failure)
            return QStringLiteral("(no failure)");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }

    // The name is the last path segment, so "/sdcard/DCIM/Camera" gives "Camera" and "/sdcard/"
    // gives an empty name. A std::nullopt handle stands for an item listed without an MTP handle.
    FileItem itemAt(const QString& path, std::optional<quint32> handle)
    {
        FileItem item;
        item.path = path;
        item.name = path.section(QLatin1Char('/'), -1);
        item.handle = handle;
        return item;
    }

    // Both members are built at fixture construction, before SetUp adds any storage to the phone.
    DeviceFileService service { dependencies() };
    const DeviceInfo device = androidDevice();
    std::uint32_t storage = 0, dcim = 0, camera = 0, photo = 0;
};

// Each row maps a device path to where the folder should appear under the storage root. "/" and
// "/sdcard" both mean the root, a trailing slash is ignored, and "/storage/emulated/0" is treated
// like "/sdcard". The session must be closed afterwards, and the new folder must not be cached
// yet.
TEST_F(DeviceFileServiceFolderTest, CreatesTheFolderInTheResolvedParent)
{
    const struct {
        QString parent;
        std::string created;
    } cases[] = {
        { "/", "New" },
        { "/sdcard", "New" },
        { "/sdcard/DCIM", "DCIM/New" },
        { "/sdcard/DCIM/Camera/", "DCIM/Camera/New" },
        { "/storage/emulated/0/DCIM/Camera", "DCIM/Camera/New" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.parent.toStdString());
        EXPECT_EQ(descriptionOf(failureOf([&] { service.createFolder("New", row.parent, device); })),
            "(no failure)");
        const std::optional<std::uint32_t> created = phone.find(storage, row.created);
        ASSERT_TRUE(created);
        EXPECT_TRUE(phone.object(*created)->isFolder());
        EXPECT_FALSE(phone.isSessionOpen());
        EXPECT_FALSE(
            service.handleCache().lookup(device.udid, storage, "/" + QString::fromStdString(row.created)))
            << "a new folder is cached only once a listing or a walk finds it";
        // Removing the folder before the next row matters because rows 1 and 2 both create "New"
        // in the root, and the second would otherwise meet an existing folder.
        ASSERT_TRUE(failureOf([&] {
            service.deleteFile(itemAt("/sdcard/" + QString::fromStdString(row.created), *created), device);
        }) == nullptr);
    }
}

// Quotes, doubled spaces, non-ASCII letters, a leading space and shell syntax must all reach the
// phone verbatim as the object name.
TEST_F(DeviceFileServiceFolderTest, NamesAreSentUnchanged)
{
    for (const QString& name : { QStringLiteral("it's"), QStringLiteral("two  spaces"),
             QStringLiteral("Fotos ü"), QStringLiteral(" lead"), QStringLiteral("$(rm -rf x)") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(failureOf([&] { service.createFolder(name, "/sdcard/DCIM", device); }), nullptr);
        EXPECT_TRUE(phone.find(storage, "DCIM/" + name.toStdString()));
    }
}

// A parent that is missing at the first level, missing deeper down, or that names a file all give
// "Folder not found" with the parent spelled as given. The folder is never created in the root as
// a fallback.
TEST_F(DeviceFileServiceFolderTest, MissingParentIsAnErrorAndNothingIsMadeInTheRoot)
{
    for (const QString& parent : { QStringLiteral("/sdcard/Nope"), QStringLiteral("/sdcard/DCIM/Nope/Deeper"),
             QStringLiteral("/sdcard/DCIM/Camera/IMG_0001.jpg") }) {
        SCOPED_TRACE(parent.toStdString());
        const std::exception_ptr failure = failureOf([&] { service.createFolder("New", parent, device); });
        EXPECT_EQ(descriptionOf(failure), "File I/O error: Folder not found: " + parent);
        EXPECT_FALSE(phone.find(storage, "New"));
        // The count accumulates across rows, so zero here means no row ever got as far as sending
        // object info.
        EXPECT_EQ(countOf(phone, MTPOperationCode::sendObjectInfo), 0u);
    }
}

// A responder with no storage, registered under the udid EMPTY. The service must close the session
// it opened exactly once before reporting that no storage is available.
TEST_F(DeviceFileServiceFolderTest, PhoneWithoutStorageFailsAfterClosingTheSession)
{
    SimulatedMTPResponder empty;
    phones["EMPTY"] = &empty;
    const std::exception_ptr failure
        = failureOf([&] { service.createFolder("New", "/", androidDevice(ProtocolMode::mtp, "EMPTY")); });
    EXPECT_EQ(descriptionOf(failure), "File I/O error: No storage available");
    EXPECT_FALSE(empty.isSessionOpen());
    EXPECT_EQ(countOf(empty, MTPOperationCode::closeSession), 1u);
}

// An error response is injected at each step of creation in turn. The message names the failing
// operation and the code 0x2002. For GetStorageIDs the error shows up as a response packet
// arriving where a data packet was expected.
TEST_F(DeviceFileServiceFolderTest, CreationFailuresReachTheCallerAndReleaseTheTransport)
{
    const struct {
        MTPOperationCode operation;
        QString parent;
        QString description;
    } cases[] = {
        { MTPOperationCode::openSession, "/", "MTP Transport error: OpenSession failed with code 0x2002" },
        { MTPOperationCode::getStorageIDs, "/",
            "MTP Transport error: Expected data packet for GetStorageIDs (got type response, code 0x2002)" },
        { MTPOperationCode::getObjectHandles, "/sdcard/DCIM",
            "MTP Transport error: GetObjectHandles failed: 0x2002" },
        { MTPOperationCode::sendObjectInfo, "/", "MTP Transport error: CreateFolder failed: 0x2002" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.description.toStdString());
        phone.injectFault(row.operation, Fault::errorResponse);
        const std::exception_ptr failure
            = failureOf([&] { service.createFolder("New", row.parent, device); });
        EXPECT_EQ(descriptionOf(failure), row.description);
        EXPECT_FALSE(phone.find(storage, "New"));
        EXPECT_FALSE(phone.find(storage, "DCIM/New"));
        // Checked inside the loop so that each failing row, not just the last one, must have
        // released its transport.
        EXPECT_TRUE(allTransportsReleased());
    }
}

// The folder is deleted through its handle alone, so no storage lookup is made. The photo inside
// Camera goes with it, while its parent DCIM stays.
TEST_F(DeviceFileServiceFolderTest, DeletesByHandle)
{
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Camera", camera), device); }), nullptr);
    EXPECT_FALSE(phone.object(camera));
    EXPECT_FALSE(phone.object(photo)) << "the phone deletes a folder with its contents";
    EXPECT_TRUE(phone.object(dcim));
    EXPECT_FALSE(phone.isSessionOpen());
    EXPECT_EQ(countOf(phone, MTPOperationCode::getStorageIDs), 0u) << "deletion needs no storage";
}

// As with deletion, the handle alone is enough: the name changes on the phone without
// GetStorageIDs.
TEST_F(DeviceFileServiceFolderTest, RenamesByHandle)
{
    EXPECT_EQ(failureOf([&] {
        service.renameItem(itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", photo), "beach.jpg", device);
    }),
        nullptr);
    EXPECT_EQ(phone.object(photo)->name, "beach.jpg");
    EXPECT_FALSE(phone.isSessionOpen());
    EXPECT_EQ(countOf(phone, MTPOperationCode::getStorageIDs), 0u);
}

// An item without a handle is silently skipped over MTP. Neither call fails, no transport is made,
// and the folder keeps its name.
TEST_F(DeviceFileServiceFolderTest, ItemsWithoutAHandleAreLeftAloneOverMTP)
{
    const FileItem listedByTheTool = itemAt("/sdcard/DCIM/Camera", std::nullopt);
    EXPECT_EQ(failureOf([&] { service.deleteFile(listedByTheTool, device); }), nullptr);
    EXPECT_EQ(failureOf([&] { service.renameItem(listedByTheTool, "Other", device); }), nullptr);
    EXPECT_TRUE(phone.object(camera));
    EXPECT_EQ(phone.object(camera)->name, "Camera");
    EXPECT_EQ(transportsMade, 0);
}

// The code injected with the fault, 0x2009, is carried into the message. A failed rename is
// reported as RenameObject even though the operation that failed is SetObjectPropValue. In each
// case the object is left as it was.
TEST_F(DeviceFileServiceFolderTest, DeletionAndRenamingFailuresReachTheCaller)
{
    phone.injectFault(MTPOperationCode::deleteObject, Fault::errorResponse, 0x2009);
    EXPECT_EQ(descriptionOf(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM", dcim), device); })),
        "MTP Transport error: DeleteObject failed: 0x2009");
    EXPECT_TRUE(phone.object(dcim));
    EXPECT_TRUE(allTransportsReleased());

    phone.injectFault(MTPOperationCode::setObjectPropValue, Fault::errorResponse, 0x2009);
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM", dcim), "Pictures", device); })),
        "MTP Transport error: RenameObject failed: 0x2009");
    EXPECT_EQ(phone.object(dcim)->name, "DCIM");

    // A failure while opening the session, before any rename is attempted, must still release the
    // transport.
    phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse);
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM", dcim), "Pictures", device); })),
        "MTP Transport error: OpenSession failed with code 0x2002");
    EXPECT_TRUE(allTransportsReleased());
}

// With closing made to fail, creation and renaming still succeed. Deletion alone reports "MTP
// connection was closed.", even though the object was removed.
TEST_F(DeviceFileServiceFolderTest, FailingCloseFailsOnlyTheDeletion)
{
    failClose = true;
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", device); }), nullptr);
    const std::optional<std::uint32_t> created = phone.find(storage, "DCIM/New");
    ASSERT_TRUE(created);
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM/New", *created), "Newer", device); }),
        nullptr);
    EXPECT_EQ(phone.object(*created)->name, "Newer");
    EXPECT_EQ(
        descriptionOf(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Newer", *created), device); })),
        "MTP connection was closed.");
    EXPECT_FALSE(phone.object(*created)) << "the object went; only the end of the session failed";
}

// Listing DCIM caches "/DCIM/Camera". Renaming it to Photos does not update the entry, which still
// maps the old path to the same handle.
TEST_F(DeviceFileServiceFolderTest, RenamedFolderKeepsItsOldPathInTheCache)
{
    offMainThread([&] { return service.listDirectory("/sdcard/DCIM", device); });
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM/Camera", camera), "Photos", device); }),
        nullptr);
    EXPECT_EQ(service.handleCache().lookup(device.udid, storage, "/DCIM/Camera"), camera);
}

// Each invalid name is refused with its own message for both creation and renaming. "../DCIM" is
// caught by the slash rule rather than by the dot rules.
TEST_F(DeviceFileServiceFolderTest, RefusedNamesReachNeitherPhoneNorTool)
{
    const struct {
        QString name;
        QString description;
    } cases[] = {
        { "", "File I/O error: A name cannot be empty" },
        { ".", "File I/O error: \".\" cannot be used as a name" },
        { "..", "File I/O error: \"..\" cannot be used as a name" },
        { "a/b", "File I/O error: A name cannot contain \"/\": a/b" },
        { "../DCIM", "File I/O error: A name cannot contain \"/\": ../DCIM" },
        { QString("a") + QChar(u'\0') + "b", "File I/O error: A name cannot contain a null character" },
    };
    // The same refusals hold for a Turbo Mode (ADB) device, so the check runs before the protocol
    // is chosen.
    for (const DeviceInfo& target :
        { androidDevice(ProtocolMode::mtp), androidDevice(ProtocolMode::adbTurbo) }) {
        for (const auto& row : cases) {
            SCOPED_TRACE(row.description.toStdString());
            EXPECT_EQ(
                descriptionOf(failureOf([&] { service.createFolder(row.name, "/sdcard/DCIM", target); })),
                row.description);
            EXPECT_EQ(descriptionOf(failureOf([&] {
                service.renameItem(itemAt("/sdcard/DCIM/Camera", camera), row.name, target);
            })),
                row.description);
        }
    }
    // Zero across both modes and all rows shows every refusal happened before a transport was
    // made.
    EXPECT_EQ(transportsMade, 0);
    EXPECT_EQ(phone.object(camera)->name, "Camera");
}

// Every spelling of a storage root is refused, as is any path with a "." or ".." segment. The item
// still carries DCIM's valid handle, so a good handle does not get a bad path through.
TEST_F(DeviceFileServiceFolderTest, RefusedPathsReachNeitherPhoneNorTool)
{
    const struct {
        QString path;
        QString description;
    } cases[] = {
        { "/sdcard", "File I/O error: The storage root cannot be changed: /sdcard" },
        { "/sdcard/", "File I/O error: The storage root cannot be changed: /sdcard/" },
        { "/", "File I/O error: The storage root cannot be changed: /" },
        { "", "File I/O error: The storage root cannot be changed: " },
        { "/storage/emulated/0", "File I/O error: The storage root cannot be changed: /storage/emulated/0" },
        { "/sdcard/DCIM/..", "File I/O error: Not a usable path on the device: /sdcard/DCIM/.." },
        { "/sdcard/../data", "File I/O error: Not a usable path on the device: /sdcard/../data" },
        { "/sdcard/DCIM/.", "File I/O error: Not a usable path on the device: /sdcard/DCIM/." },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(descriptionOf(failureOf([&] { service.deleteFile(itemAt(row.path, dcim), device); })),
            row.description);
        EXPECT_EQ(descriptionOf(failureOf([&] { service.renameItem(itemAt(row.path, dcim), "X", device); })),
            row.description);
    }
    // A parent path containing ".." is refused for creation in the same way.
    EXPECT_EQ(descriptionOf(failureOf([&] { service.createFolder("New", "/sdcard/DCIM/..", device); })),
        "File I/O error: Not a usable path on the device: /sdcard/DCIM/..");
    EXPECT_EQ(transportsMade, 0);
    EXPECT_TRUE(phone.object(dcim));
}

// A default DeviceInfo and a device whose vendor id is 0 give different "Device not found"
// messages. The second names the udid PHONE0001. The phone receives no command at all.
TEST_F(DeviceFileServiceFolderTest, OperationsWithoutAnAndroidDeviceFailClearly)
{
    DeviceInfo noVendor = androidDevice();
    noVendor.vendorId = 0;
    const struct {
        DeviceInfo device;
        QString description;
    } cases[] = {
        { DeviceInfo(), "Device not found: No Android device was given for this operation" },
        { noVendor, "Device not found: The device PHONE0001 has no USB vendor and product identifiers" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.description.toStdString());
        EXPECT_EQ(
            descriptionOf(failureOf([&] { service.createFolder("New", "/", row.device); })), row.description);
        EXPECT_EQ(
            descriptionOf(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM", dcim), row.device); })),
            row.description);
        EXPECT_EQ(descriptionOf(failureOf(
                      [&] { service.renameItem(itemAt("/sdcard/DCIM", dcim), "Pictures", row.device); })),
            row.description);
    }
    EXPECT_EQ(transportsMade, 0);
    EXPECT_TRUE(phone.commands().empty());
}

// Two phones share one service, and the handle cache is keyed by udid. A handle cached for the
// first phone's "/DCIM" must not be used for the second phone's "/DCIM".
TEST_F(DeviceFileServiceFolderTest, OperationsActOnTheirOwnDevice)
{
    SimulatedMTPResponder other;
    phones["PHONE0002"] = &other;
    const std::uint32_t otherStorage = other.addStorage("Internal shared storage", 1'000'000, 1'000'000);
    other.addFolder(otherStorage, root, "Music");
    const std::uint32_t otherDcim = other.addFolder(otherStorage, root, "DCIM");
    const DeviceInfo second = androidDevice(ProtocolMode::mtp, "PHONE0002");

    // The first phone's listing leaves "/DCIM" cached with a handle that is "Music" on the second phone.
    offMainThread([&] { return service.listDirectory("/sdcard", device); });
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", second); }), nullptr);
    EXPECT_TRUE(other.find(otherStorage, "DCIM/New"));
    EXPECT_FALSE(other.find(otherStorage, "Music/New"));
    EXPECT_FALSE(phone.find(storage, "DCIM/New"));
    // After creation, the second phone's own DCIM handle is cached under its udid.
    EXPECT_EQ(service.handleCache().lookup("PHONE0002", otherStorage, "/DCIM"), otherDcim);
}

} // namespace
