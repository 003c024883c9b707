/*
 * Drives DeviceFileService's folder creation, deletion, renaming and moving against a
 * SimulatedMTPResponder that holds DCIM/Camera/IMG_0001.jpg, then checks the phone's objects and
 * the commands it received. itemAt builds the FileItem a caller would pass, with or without a
 * handle, so each operation is exercised both by handle and by path lookup. Several tests also
 * check the handle cache: what listings add to it, what renames and deletions remove, and that
 * entries are kept per device udid and storage. TearDown runs after every test and requires all
 * transports released and no recorded protocol violations, so a leak fails even a test whose own
 * checks passed.
 */
#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"

using namespace DeviceFileServiceTesting;

namespace {

// Folder creation, deletion and renaming over MTP.
class DeviceFileServiceFolderTest : public ServiceFixture {
protected:
    // Runs before each test on a fresh phone. The handles are kept so tests can follow an object
    // by identity across renames and moves, not just by its name.
    void SetUp() override
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        camera = phone.addFolder(storage, dcim, "Camera");
        photo = phone.addFile(storage, camera, "IMG_0001.jpg", bytes(5000));
    }

    // Runs after failure cases too, so each refused or failed operation must also release its
    // transport and leave the phone without violations.
    void TearDown() override
    {
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // The name is the last path segment, e.g. "/sdcard/DCIM/Camera" gives "Camera". A std::nullopt
    // handle gives an item the service has to find by walking its path, as the path-based tests
    // below require.
    FileItem itemAt(const QString& path, std::optional<quint32> handle)
    {
        FileItem item;
        item.path = path;
        item.name = path.section(QLatin1Char('/'), -1);
        item.handle = handle;
        return item;
    }

    // One service per test, so its handle cache starts empty in each one.
    DeviceFileService service { dependencies() };
    const DeviceInfo device = androidDevice();
    // Zero until SetUp fills them with the handles the phone hands out.
    std::uint32_t storage = 0, dcim = 0, camera = 0, photo = 0;
};

// Each row pairs a spelling of the parent with the storage-relative path the folder must appear
// at: "/" and "/sdcard" both mean the top level, a trailing slash does not count, and
// "/storage/emulated/0" is another prefix for the same storage.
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
        // Comparing descriptions rather than the exception pointer prints the failure text if
        // creation throws.
        EXPECT_EQ(descriptionOf(failureOf([&] { service.createFolder("New", row.parent, device); })),
            "(no failure)");
        const std::optional<std::uint32_t> created = phone.find(storage, row.created);
        ASSERT_TRUE(created);
        EXPECT_TRUE(phone.object(*created)->isFolder());
        EXPECT_FALSE(phone.isSessionOpen());
        // Creation leaves the cache untouched; a later lookup of the new folder has to come from a
        // listing or a walk.
        EXPECT_FALSE(
            service.handleCache().lookup(device.udid, storage, "/" + QString::fromStdString(row.created)))
            << "a new folder is cached only once a listing or a walk finds it";
        // Deleting the folder again is needed: the first two rows both create "New" at the top
        // level, and the second would otherwise hit a taken name.
        ASSERT_TRUE(failureOf([&] {
            service.deleteFile(itemAt("/sdcard/" + QString::fromStdString(row.created), *created), device);
        }) == nullptr);
    }
}

TEST_F(DeviceFileServiceFolderTest, NamesAreSentUnchanged)
{
    // Quotes, doubled and leading spaces, non-ASCII letters and shell syntax must reach the phone
    // as given; the folder is then found under exactly the same string, so nothing was trimmed,
    // quoted or escaped.
    for (const QString& name : { QStringLiteral("it's"), QStringLiteral("two  spaces"),
             QStringLiteral("Fotos ü"), QStringLiteral(" lead"), QStringLiteral("$(rm -rf x)") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(failureOf([&] { service.createFolder(name, "/sdcard/DCIM", device); }), nullptr);
        EXPECT_TRUE(phone.find(storage, "DCIM/" + name.toStdString()));
    }
}

TEST_F(DeviceFileServiceFolderTest, MissingParentIsAnErrorAndNothingIsMadeInTheRoot)
{
    // Three kinds of missing parent: an absent top-level folder, an absent folder deeper down, and
    // a path that ends at a file. None may fall back to the top level, and no SendObjectInfo may
    // be sent.
    for (const QString& parent : { QStringLiteral("/sdcard/Nope"), QStringLiteral("/sdcard/DCIM/Nope/Deeper"),
             QStringLiteral("/sdcard/DCIM/Camera/IMG_0001.jpg") }) {
        SCOPED_TRACE(parent.toStdString());
        const std::exception_ptr failure = failureOf([&] { service.createFolder("New", parent, device); });
        EXPECT_EQ(descriptionOf(failure), "File I/O error: Folder not found: " + parent);
        EXPECT_FALSE(phone.find(storage, "New"));
        EXPECT_EQ(countOf(phone, MTPOperationCode::sendObjectInfo), 0u);
    }
}

TEST_F(DeviceFileServiceFolderTest, PhoneWithoutStorageFailsAfterClosingTheSession)
{
    // A responder with no storage, reached through the udid "EMPTY" that androidDevice is given
    // below.
    SimulatedMTPResponder empty;
    phones["EMPTY"] = &empty;
    const std::exception_ptr failure
        = failureOf([&] { service.createFolder("New", "/", androidDevice(ProtocolMode::mtp, "EMPTY")); });
    EXPECT_EQ(descriptionOf(failure), "File I/O error: No storage available");
    EXPECT_FALSE(empty.isSessionOpen());
    // Exactly one CloseSession: the session is ended in order before the error reaches the caller.
    EXPECT_EQ(countOf(empty, MTPOperationCode::closeSession), 1u);
}

TEST_F(DeviceFileServiceFolderTest, CreationFailuresReachTheCallerAndReleaseTheTransport)
{
    // Each row makes one step of creation fail: opening the session, reading the storages,
    // resolving the parent (only a non-root parent needs this, hence "/sdcard/DCIM"), and the
    // SendObjectInfo that makes the folder. The GetStorageIDs failure surfaces as a missing data
    // packet, since the phone answers with a response where data was expected.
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
        EXPECT_TRUE(allTransportsReleased());
    }
}

// The item carries its handle, so deletion reads no storage list; the phone removes Camera
// together with the photo inside it, and DCIM above stays.
TEST_F(DeviceFileServiceFolderTest, DeletesByHandle)
{
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Camera", camera), device); }), nullptr);
    EXPECT_FALSE(phone.object(camera));
    EXPECT_FALSE(phone.object(photo)) << "the phone deletes a folder with its contents";
    EXPECT_TRUE(phone.object(dcim));
    EXPECT_FALSE(phone.isSessionOpen());
    EXPECT_EQ(countOf(phone, MTPOperationCode::getStorageIDs), 0u) << "deletion needs no storage";
}

// Renaming by handle changes only the object's name and, like deletion, reads no storage list.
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

TEST_F(DeviceFileServiceFolderTest, MovesIntoAnotherFolderKeepingTheName)
{
    // The first move goes by handle into Music; the second moves Camera by its path alone to the
    // top level.
    const std::uint32_t music = phone.addFolder(storage, root, "Music");
    EXPECT_EQ(failureOf([&] {
        service.moveItem(itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", photo), "/sdcard/Music", device);
    }),
        nullptr);
    EXPECT_EQ(phone.find(storage, "Music/IMG_0001.jpg"), photo);
    // To the top level, found by its path; the phone is told 0 for the top level.
    EXPECT_EQ(failureOf([&] { service.moveItem(itemAt("/sdcard/DCIM/Camera", std::nullopt), "/", device); }),
        nullptr);
    // Camera keeps its handle at the top level, so the object itself was moved, not copied.
    EXPECT_EQ(phone.find(storage, "Camera"), camera);
    // The last command is CloseSession, so the move by path ended its session in order.
    EXPECT_EQ(phone.commands().back().code, rawValue(MTPOperationCode::closeSession));
    EXPECT_TRUE(phone.object(music));
    EXPECT_FALSE(phone.isSessionOpen());
}

// Three refused moves: onto a name already taken in Music, DCIM into its own subfolder Camera, and
// into a missing folder. In each the tree stays as it was.
TEST_F(DeviceFileServiceFolderTest, AMoveIsRefusedOntoATakenNameAndIntoItself)
{
    const std::uint32_t music = phone.addFolder(storage, root, "Music");
    const std::uint32_t older = phone.addFile(storage, music, "IMG_0001.jpg", bytes(3));
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service.moveItem(itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", photo), "/sdcard/Music", device);
    })),
        "File I/O error: An item named \"IMG_0001.jpg\" already exists");
    EXPECT_EQ(phone.find(storage, "Music/IMG_0001.jpg"), older);
    EXPECT_EQ(phone.find(storage, "DCIM/Camera/IMG_0001.jpg"), photo);
    EXPECT_NE(
        failureOf([&] { service.moveItem(itemAt("/sdcard/DCIM", dcim), "/sdcard/DCIM/Camera", device); }),
        nullptr);
    EXPECT_EQ(phone.find(storage, "DCIM/Camera"), camera);
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service.moveItem(itemAt("/sdcard/DCIM/Camera", camera), "/sdcard/Nowhere", device);
    })),
        "File I/O error: Folder not found: /sdcard/Nowhere");
    // Across the three refusals exactly one MoveObject reaches the phone.
    EXPECT_EQ(countOf(phone, MTPOperationCode::moveObject), 1u);
}

TEST_F(DeviceFileServiceFolderTest, ItemsWithoutAHandleAreFoundByTheirPathOverMTP)
{
    // Items listed by the tool carry no handle.
    const std::uint32_t top = phone.addFile(storage, root, "top.txt", bytes(3));
    // The rows depend on each other and run in order: row one renames Camera to Photos, so row two
    // finds the photo under "Photos"; row three reaches a top-level file through the
    // "/storage/emulated/0" prefix; row four, with a doubled and a trailing slash, renames Photos
    // back to Camera.
    const struct {
        QString path;
        QString newName;
        std::uint32_t handle;
    } cases[] = {
        { "/sdcard/DCIM/Camera", "Photos", camera },
        { "/sdcard/DCIM/Photos/IMG_0001.jpg", "beach.jpg", photo },
        { "/storage/emulated/0/top.txt", "renamed.txt", top },
        { "/sdcard//DCIM/Photos/", "Camera", camera },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(descriptionOf(failureOf(
                      [&] { service.renameItem(itemAt(row.path, std::nullopt), row.newName, device); })),
            "(no failure)");
        EXPECT_EQ(phone.object(row.handle)->name, row.newName.toStdString());
        EXPECT_FALSE(phone.isSessionOpen());
    }
    // "renamed.txt" is the name row three gave top.txt.
    EXPECT_EQ(
        failureOf([&] { service.deleteFile(itemAt("/sdcard/renamed.txt", std::nullopt), device); }), nullptr);
    EXPECT_FALSE(phone.object(top));
    // Deleting Camera by path takes the photo inside it too, while DCIM stays.
    EXPECT_EQ(
        failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Camera", std::nullopt), device); }), nullptr);
    EXPECT_FALSE(phone.object(camera));
    EXPECT_FALSE(phone.object(photo));
    EXPECT_TRUE(phone.object(dcim));
    EXPECT_FALSE(phone.isSessionOpen());
}

TEST_F(DeviceFileServiceFolderTest, ItemsWithoutAHandleThatAreNotThereAreErrors)
{
    // Each path fails the same way for deletion and for renaming: a missing file, a last segment
    // in another letter case, a missing folder in the middle (the message names the missing
    // folder, not the whole path), and a file used as a parent, which counts as a folder not
    // found.
    const struct {
        QString path;
        QString description;
    } cases[] = {
        { "/sdcard/DCIM/Camera/none.jpg", "File I/O error: Not found: /sdcard/DCIM/Camera/none.jpg" },
        { "/sdcard/DCIM/camera", "File I/O error: Not found: /sdcard/DCIM/camera" },
        { "/sdcard/Nope/x.jpg", "File I/O error: Folder not found: /sdcard/Nope" },
        { "/sdcard/DCIM/Camera/IMG_0001.jpg/x",
            "File I/O error: Folder not found: /sdcard/DCIM/Camera/IMG_0001.jpg" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(
            descriptionOf(failureOf([&] { service.deleteFile(itemAt(row.path, std::nullopt), device); })),
            row.description);
        EXPECT_EQ(descriptionOf(failureOf(
                      [&] { service.renameItem(itemAt(row.path, std::nullopt), "Other", device); })),
            row.description);
        EXPECT_TRUE(allTransportsReleased());
    }
    // No DeleteObject or SetObjectPropValue was sent for any row, and both objects are unchanged.
    EXPECT_EQ(countOf(phone, MTPOperationCode::deleteObject), 0u);
    EXPECT_EQ(countOf(phone, MTPOperationCode::setObjectPropValue), 0u);
    EXPECT_EQ(phone.object(camera)->name, "Camera");
    EXPECT_TRUE(phone.object(photo));
}

TEST_F(DeviceFileServiceFolderTest, ItemWithoutAHandleOnAPhoneWithoutStorageIsAnError)
{
    SimulatedMTPResponder empty;
    phones["EMPTY"] = &empty;
    const DeviceInfo emptyPhone = androidDevice(ProtocolMode::mtp, "EMPTY");
    // Without a handle the item has to be found from a storage; with none, deletion and renaming
    // fail with the storage error and the session is closed.
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM", std::nullopt), emptyPhone); })),
        "File I/O error: No storage available");
    EXPECT_EQ(descriptionOf(failureOf(
                  [&] { service.renameItem(itemAt("/sdcard/DCIM", std::nullopt), "X", emptyPhone); })),
        "File I/O error: No storage available");
    EXPECT_FALSE(empty.isSessionOpen());
}

TEST_F(DeviceFileServiceFolderTest, RenamingOntoAnExistingNameIsRefused)
{
    // "Pictures" is a file at the top level, so the DCIM rows show that a file's name blocks
    // renaming a folder onto it.
    const std::uint32_t other = phone.addFile(storage, camera, "IMG_0002.jpg", bytes(10));
    const std::uint32_t topFile = phone.addFile(storage, root, "Pictures", bytes(1));
    // A file and a folder, each by handle and by path, renamed onto a sibling's name; all four are
    // refused before any SetObjectPropValue.
    const struct {
        FileItem item;
        QString newName;
        QString description;
    } cases[] = {
        { itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", photo), "IMG_0002.jpg",
            "File I/O error: An item named \"IMG_0002.jpg\" already exists" },
        { itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", std::nullopt), "IMG_0002.jpg",
            "File I/O error: An item named \"IMG_0002.jpg\" already exists" },
        { itemAt("/sdcard/DCIM", dcim), "Pictures",
            "File I/O error: An item named \"Pictures\" already exists" },
        { itemAt("/sdcard/DCIM", std::nullopt), "Pictures",
            "File I/O error: An item named \"Pictures\" already exists" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.item.path.toStdString());
        EXPECT_EQ(descriptionOf(failureOf([&] { service.renameItem(row.item, row.newName, device); })),
            row.description);
        EXPECT_FALSE(phone.isSessionOpen()) << "a refusal ends the session in order";
    }
    EXPECT_EQ(countOf(phone, MTPOperationCode::setObjectPropValue), 0u);
    EXPECT_EQ(phone.object(photo)->name, "IMG_0001.jpg");
    EXPECT_EQ(phone.object(other)->name, "IMG_0002.jpg");
    EXPECT_EQ(phone.object(dcim)->name, "DCIM");
    EXPECT_EQ(phone.object(topFile)->name, "Pictures");

    // The same name in another folder, its own name and a change of letter case are no conflict.
    EXPECT_EQ(
        failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM/Camera", camera), "Pictures", device); }),
        nullptr);
    // Renaming DCIM to its own name is no conflict with itself.
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM", dcim), "DCIM", device); }), nullptr);
    // A change of letter case only, by path, is accepted and applied.
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM", std::nullopt), "dcim", device); }),
        nullptr);
    EXPECT_EQ(phone.object(camera)->name, "Pictures");
    EXPECT_EQ(phone.object(dcim)->name, "dcim");
}

TEST_F(DeviceFileServiceFolderTest, ItemThatCannotBeReadIsNotRenamed)
{
    // With GetObjectInfo failing, the rename stops before the new name is sent, and the transport
    // error text reaches the caller unchanged.
    phone.injectFault(MTPOperationCode::getObjectInfo, Fault::errorResponse);
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service.renameItem(itemAt("/sdcard/DCIM/Camera/IMG_0001.jpg", photo), "beach.jpg", device);
    })),
        QString("MTP Transport error: GetObjectInfo failed: 0x2002"));
    EXPECT_EQ(phone.object(photo)->name, "IMG_0001.jpg");
    EXPECT_EQ(countOf(phone, MTPOperationCode::setObjectPropValue), 0u);
}

TEST_F(DeviceFileServiceFolderTest, AnUnreadableNeighbourDoesNotStopARename)
{
    const std::uint32_t second = phone.addFile(storage, camera, "IMG_0002.jpg", bytes(10));
    // With the folders cached, the first object-info read is that of IMG_0001.jpg, listed before it.
    offMainThread([&] { return service.listDirectory("/sdcard/DCIM", device); });
    phone.injectFault(MTPOperationCode::getObjectInfo, Fault::errorResponse);
    // The failing read of the neighbour IMG_0001.jpg is skipped, not fatal: the rename still finds
    // and renames IMG_0002.jpg and leaves IMG_0001.jpg untouched.
    EXPECT_EQ(failureOf([&] {
        service.renameItem(itemAt("/sdcard/DCIM/Camera/IMG_0002.jpg", std::nullopt), "beach.jpg", device);
    }),
        nullptr);
    EXPECT_EQ(phone.object(second)->name, "beach.jpg");
    EXPECT_EQ(phone.object(photo)->name, "IMG_0001.jpg");
}

TEST_F(DeviceFileServiceFolderTest, DeletionAndRenamingFailuresReachTheCaller)
{
    // Deletion and renaming are failed with a given response code; the caller sees it in the
    // message, and the rename's text reads RenameObject even though the phone's operation is
    // SetObjectPropValue.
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

    phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse);
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM", dcim), "Pictures", device); })),
        "MTP Transport error: OpenSession failed with code 0x2002");
    EXPECT_TRUE(allTransportsReleased());
}

TEST_F(DeviceFileServiceFolderTest, FailingCloseFailsOnlyTheDeletion)
{
    // With the closing of the connection made to fail, creation and renaming still succeed, while
    // deletion turns the failed close into an error even though the object is gone.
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

TEST_F(DeviceFileServiceFolderTest, RenamedOrDeletedFoldersLeaveTheCacheWithEverythingBelowThem)
{
    const std::uint32_t trip = phone.addFolder(storage, camera, "Trip");
    // Listing Camera caches Camera and its subfolder Trip, the two entries the rename must remove.
    offMainThread([&] { return service.listDirectory("/sdcard/DCIM/Camera", device); });
    const MTPHandleCache& cache = service.handleCache();
    ASSERT_EQ(cache.lookup(device.udid, storage, "/DCIM/Camera"), camera);
    ASSERT_EQ(cache.lookup(device.udid, storage, "/DCIM/Camera/Trip"), trip);

    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM/Camera", camera), "Photos", device); }),
        nullptr);
    EXPECT_FALSE(cache.lookup(device.udid, storage, "/DCIM/Camera"));
    EXPECT_FALSE(cache.lookup(device.udid, storage, "/DCIM/Camera/Trip"));
    EXPECT_EQ(cache.lookup(device.udid, storage, "/DCIM"), dcim) << "the folder around it is unchanged";

    // A new folder of the old name is found as itself, not as the renamed one.
    EXPECT_EQ(failureOf([&] { service.createFolder("Camera", "/sdcard/DCIM", device); }), nullptr);
    const std::uint32_t newCamera = *phone.find(storage, "DCIM/Camera");
    EXPECT_TRUE(
        offMainThread([&] { return service.listDirectory("/sdcard/DCIM/Camera", device); }).isEmpty());
    EXPECT_EQ(cache.lookup(device.udid, storage, "/DCIM/Camera"), newCamera);
    EXPECT_EQ(descriptionOf(failureOf([&] { service.listDirectory("/sdcard/DCIM/Camera/Trip", device); })),
        "File I/O error: Folder not found: /sdcard/DCIM/Camera/Trip");

    // Deleting it takes it out again, and a listing of its path is then an error, not another folder.
    EXPECT_EQ(
        failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Camera", newCamera), device); }), nullptr);
    EXPECT_FALSE(cache.lookup(device.udid, storage, "/DCIM/Camera"));
    EXPECT_EQ(descriptionOf(failureOf([&] { service.listDirectory("/sdcard/DCIM/Camera", device); })),
        "File I/O error: Folder not found: /sdcard/DCIM/Camera");
}

TEST_F(DeviceFileServiceFolderTest, FailedChangesLeaveTheCacheToo)
{
    // The listing of DCIM caches Camera before the failing deletion.
    offMainThread([&] { return service.listDirectory("/sdcard/DCIM", device); });
    ASSERT_EQ(service.handleCache().lookup(device.udid, storage, "/DCIM/Camera"), camera);
    phone.injectFault(MTPOperationCode::deleteObject, Fault::errorResponse);
    EXPECT_TRUE(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/Camera", camera), device); }));
    EXPECT_FALSE(service.handleCache().lookup(device.udid, storage, "/DCIM/Camera"))
        << "the phone may have deleted part of it";
    // With the entry gone, the next listing resolves Camera afresh and finds it still there with
    // its photo.
    EXPECT_EQ(pathsOf(offMainThread([&] { return service.listDirectory("/sdcard/DCIM/Camera", device); })),
        QStringList({ "/sdcard/DCIM/Camera/IMG_0001.jpg" }));
}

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
    // Each bad name is refused for both an MTP and an adbTurbo device, for creation and renaming
    // alike, before any transport is made. "../DCIM" falls under the slash rule.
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
    EXPECT_EQ(transportsMade, 0);
    EXPECT_EQ(phone.object(camera)->name, "Camera");
}

TEST_F(DeviceFileServiceFolderTest, RefusedPathsReachNeitherPhoneNorTool)
{
    // Any spelling of the storage root, the empty path included, cannot be deleted or renamed, and
    // a path with a "." or ".." segment is refused. The item carries DCIM's handle, yet the path
    // check wins and no transport is made.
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
    EXPECT_EQ(descriptionOf(failureOf([&] { service.createFolder("New", "/sdcard/DCIM/..", device); })),
        "File I/O error: Not a usable path on the device: /sdcard/DCIM/..");
    EXPECT_EQ(transportsMade, 0);
    EXPECT_TRUE(phone.object(dcim));
}

TEST_F(DeviceFileServiceFolderTest, OperationsWithoutAnAndroidDeviceFailClearly)
{
    // A default DeviceInfo and an Android one with vendorId 0 fail all three operations before any
    // transport, and the phone receives no commands. The message names PHONE0001, the udid
    // androidDevice() gives.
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

TEST_F(DeviceFileServiceFolderTest, OperationsActOnTheirOwnDevice)
{
    SimulatedMTPResponder other;
    phones["PHONE0002"] = &other;
    // The second phone's Music is added first; per the comment below, it gets the handle the first
    // phone's DCIM has.
    const std::uint32_t otherStorage = other.addStorage("Internal shared storage", 1'000'000, 1'000'000);
    other.addFolder(otherStorage, root, "Music");
    const std::uint32_t otherDcim = other.addFolder(otherStorage, root, "DCIM");
    const DeviceInfo second = androidDevice(ProtocolMode::mtp, "PHONE0002");

    // The first phone's listing leaves "/DCIM" cached with a handle that is "Music" on the second phone.
    offMainThread([&] { return service.listDirectory("/sdcard", device); });
    // Creation on the second phone must resolve DCIM there, not use the first phone's cached
    // handle: the folder lands in its DCIM, not in Music and not on the first phone.
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", second); }), nullptr);
    EXPECT_TRUE(other.find(otherStorage, "DCIM/New"));
    EXPECT_FALSE(other.find(otherStorage, "Music/New"));
    EXPECT_FALSE(phone.find(storage, "DCIM/New"));
    EXPECT_EQ(service.handleCache().lookup("PHONE0002", otherStorage, "/DCIM"), otherDcim);
}

} // namespace
