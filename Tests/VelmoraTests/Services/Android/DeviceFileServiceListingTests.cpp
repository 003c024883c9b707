/*
 * Drives DeviceFileService::listDirectory over MTP on a phone with DCIM/Camera (holding one dated
 * photo), DCIM/Screenshots, Download and notes.txt at the top level. Every listing runs through
 * list(), off the main thread. The tests check that entries keep the caller's spelling of the root
 * and carry handle, size and date; that found folders are cached by udid, storage and
 * storage-relative path and reused so later listings walk nothing; and that failures become
 * fileIOError with one notice in the "com.brantholm.velmora.mtp" category. TearDown requires
 * released transports and no protocol violations after every test.
 */
#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"

using namespace DeviceFileServiceTesting;

namespace {

// A phone with a photo folder two levels down, a download folder and a file at the top.
class DeviceFileServiceListingTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
        camera = phone.addFolder(storage, dcim, "Camera");
        screenshots = phone.addFolder(storage, dcim, "Screenshots");
        // Only the photo gets a date; notes.txt has none, which the entry test relies on.
        photo = phone.addFile(storage, camera, "IMG_0001.jpg", bytes(5000), photoDate);
        download = phone.addFolder(storage, root, "Download");
        notes = phone.addFile(storage, root, "notes.txt", bytes(12));
    }

    void TearDown() override
    {
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // The device defaults to androidDevice(), the phone whose udid is PHONE0001.
    QList<FileItem> list(const QString& path, const DeviceInfo& device = androidDevice())
    {
        return offMainThread([&] { return service.listDirectory(path, device); });
    }

    // Floored to whole seconds and 30 hours back, so it survives conversion to seconds since the
    // epoch and equals the QDateTime built from it in the entry test.
    const std::chrono::system_clock::time_point photoDate
        = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - std::chrono::hours(30);
    DeviceFileService service { dependencies() };
    std::uint32_t storage = 0, dcim = 0, camera = 0, screenshots = 0, photo = 0, download = 0, notes = 0;
};

TEST_F(DeviceFileServiceListingTest, RootsListTheFirstStorageUnderTheCallersPrefix)
{
    // A second storage is added; every spelling of the root still lists only the first one.
    phone.addStorage("SD card", 16'000'000'000, 1'000'000'000, 4);
    // Entries take the "/sdcard" prefix unless the caller used "/storage/emulated/0", whose prefix
    // is then kept; "", "//", surrounding spaces and trailing or doubled slashes all mean the top
    // level.
    const struct {
        QString path;
        QStringList entries;
    } cases[] = {
        { "/", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "/sdcard", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "  /sdcard/", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "/sdcard//", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "//", { "/sdcard/DCIM", "/sdcard/Download", "/sdcard/notes.txt" } },
        { "/storage/emulated/0",
            { "/storage/emulated/0/DCIM", "/storage/emulated/0/Download", "/storage/emulated/0/notes.txt" } },
        { "/storage/emulated/0/",
            { "/storage/emulated/0/DCIM", "/storage/emulated/0/Download", "/storage/emulated/0/notes.txt" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(pathsOf(list(row.path)), row.entries);
        EXPECT_FALSE(phone.isSessionOpen()) << "a listing that succeeded closes its session";
    }
}

TEST_F(DeviceFileServiceListingTest, EntriesCarryTheObjectsFacts)
{
    // One second back, so an entry time truncated to whole seconds still counts as at or after the
    // start.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QList<FileItem> top = list("/sdcard");
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].name, "DCIM");
    EXPECT_TRUE(top[0].isDirectory);
    // A folder is listed with size 0, and its handle doubles as customId and id().
    EXPECT_EQ(top[0].size, 0);
    EXPECT_EQ(top[0].handle, dcim);
    EXPECT_EQ(top[0].customId, QString::number(dcim));
    EXPECT_EQ(top[0].id(), QString::number(dcim));
    EXPECT_EQ(top[2].name, "notes.txt");
    EXPECT_FALSE(top[2].isDirectory);
    EXPECT_EQ(top[2].size, 12);
    ASSERT_TRUE(top[2].modifiedDate);
    EXPECT_GE(*top[2].modifiedDate, before) << "an object without a date is listed with the current time";

    const QList<FileItem> photos = list("/sdcard/DCIM/Camera");
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0].path, "/sdcard/DCIM/Camera/IMG_0001.jpg");
    EXPECT_EQ(photos[0].size, 5000);
    EXPECT_EQ(photos[0].handle, photo);
    EXPECT_EQ(photos[0].modifiedDate,
        QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(photoDate), Qt::UTC));
}

TEST_F(DeviceFileServiceListingTest, KeepsThePhonesOrder)
{
    // Added as zebra, apple.txt, Mango; the listing keeps that order rather than sorting by name
    // or kind.
    const std::uint32_t zebra = phone.addFolder(storage, download, "zebra");
    const std::uint32_t apple = phone.addFile(storage, download, "apple.txt", bytes(1));
    const std::uint32_t mango = phone.addFolder(storage, download, "Mango");
    const QList<FileItem> items = list("/sdcard/Download");
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].handle, zebra);
    EXPECT_EQ(items[1].handle, apple);
    EXPECT_EQ(items[2].handle, mango);
}

TEST_F(DeviceFileServiceListingTest, ListedFoldersAreCachedUnderTheirStoragePath)
{
    const DeviceInfo device = androidDevice();
    // Listing DCIM caches /DCIM, found by the walk, plus its two subfolders.
    list("/sdcard/DCIM");
    const MTPHandleCache& cache = service.handleCache();
    EXPECT_EQ(cache.lookup(device.udid, storage, "/DCIM/Camera"), camera);
    EXPECT_EQ(cache.lookup(device.udid, storage, "/DCIM/Screenshots"), screenshots);
    EXPECT_FALSE(cache.lookup(device.udid, storage, "/DCIM/Camera/IMG_0001.jpg")) << "files are not cached";
    // Every path a listing returns normalises to the storage path, so no entry is kept under another.
    EXPECT_FALSE(cache.lookup(device.udid, storage, "/sdcard/DCIM/Camera"));
    EXPECT_EQ(cache.size(), 3) << "/DCIM, found by the walk, and its two subfolders";

    // Both other spellings normalise to "/DCIM", so the cache stays at three entries.
    list("/storage/emulated/0/DCIM/");
    list("/sdcard//DCIM");
    EXPECT_EQ(cache.size(), 3) << "other spellings of the same folder add nothing";
}

TEST_F(DeviceFileServiceListingTest, AFolderNamedSdcardIsNotTakenForTheStorageRoot)
{
    // "/sdcard/sdcard/Download" normalises to "/sdcard/Download", the spelling that the top-level
    // Download folder is shown under: the cache must not answer one with the other.
    const std::uint32_t sdcardFolder = phone.addFolder(storage, root, "sdcard");
    const std::uint32_t innerDownload = phone.addFolder(storage, sdcardFolder, "Download");
    phone.addFile(storage, innerDownload, "inner.txt", bytes(1));
    phone.addFile(storage, download, "outer.txt", bytes(1));

    // The top-level Download is listed first and the nested one last, so the cached "/Download"
    // must not answer the path that normalises to the same spelling.
    EXPECT_EQ(pathsOf(list("/sdcard/Download")), QStringList({ "/sdcard/Download/outer.txt" }));
    EXPECT_EQ(pathsOf(list("/sdcard")).size(), 4);
    EXPECT_EQ(pathsOf(list("/sdcard/sdcard/Download")), QStringList({ "/sdcard/sdcard/Download/inner.txt" }));
}

TEST_F(DeviceFileServiceListingTest, ListingUnderStoragePathsIsResolvedFromTheCache)
{
    // Listing through "/storage/emulated/0" caches DCIM's subfolders under their storage path, so
    // the returned Camera path resolves from the cache.
    const QList<FileItem> dcimEntries = list("/storage/emulated/0/DCIM");
    EXPECT_EQ(pathsOf(dcimEntries),
        QStringList({ "/storage/emulated/0/DCIM/Camera", "/storage/emulated/0/DCIM/Screenshots" }));

    const std::size_t before = phone.commands().size();
    const QList<FileItem> photos = list(dcimEntries[0].path);
    EXPECT_EQ(pathsOf(photos), QStringList({ "/storage/emulated/0/DCIM/Camera/IMG_0001.jpg" }));
    std::vector<Command> commands = phone.commands();
    // Dropping the commands sent before the second listing leaves only that listing's commands to
    // count.
    commands.erase(commands.begin(), commands.begin() + std::ptrdiff_t(before));
    // No walk: the one GetObjectHandles asks for the cached folder's children at once.
    const auto handleQueries = std::count_if(commands.begin(), commands.end(),
        [](const Command& c) { return c.code == rawValue(MTPOperationCode::getObjectHandles); });
    EXPECT_EQ(handleQueries, 1);
    const auto query = std::find_if(commands.begin(), commands.end(),
        [](const Command& c) { return c.code == rawValue(MTPOperationCode::getObjectHandles); });
    ASSERT_NE(query, commands.end());
    // The parameters are the storage, 0 and Camera's handle: Camera's children asked for directly.
    EXPECT_EQ(query->parameters, (std::vector<std::uint32_t> { storage, 0, camera }));
}

TEST_F(DeviceFileServiceListingTest, NestedFoldersAreWalkedOnceAndThenCached)
{
    std::uint32_t parent = download;
    for (const char* name : { "a", "b", "c", "d" })
        parent = phone.addFolder(storage, parent, name);
    phone.addFile(storage, parent, "deep.txt", bytes(3));

    // The chain Download/a/b/c/d holds one file at the bottom.
    EXPECT_EQ(
        pathsOf(list("/sdcard/Download/a/b/c/d")), QStringList({ "/sdcard/Download/a/b/c/d/deep.txt" }));
    // The walk asks for the children of the top level, Download, a, b and c, then d's are listed.
    EXPECT_EQ(countOf(phone, MTPOperationCode::getObjectHandles), 6u);
    const DeviceInfo device = androidDevice();
    EXPECT_EQ(service.handleCache().lookup(device.udid, storage, "/Download/a/b/c/d"), parent);
    EXPECT_EQ(service.handleCache().lookup(device.udid, storage, "/Download/a/b"),
        phone.find(storage, "Download/a/b"));

    EXPECT_EQ(
        pathsOf(list("/sdcard/Download/a/b/c/d")), QStringList({ "/sdcard/Download/a/b/c/d/deep.txt" }));
    // The second listing adds exactly one GetObjectHandles, for d's children.
    EXPECT_EQ(countOf(phone, MTPOperationCode::getObjectHandles), 7u) << "the second listing walks nothing";
}

TEST_F(DeviceFileServiceListingTest, APhonePluggedInAgainOrGoneIsWalkedAfresh)
{
    const std::uint32_t deep = phone.addFolder(storage, phone.addFolder(storage, download, "a"), "b");
    const DeviceInfo device = androidDevice();
    list("/sdcard/Download/a/b");
    EXPECT_EQ(service.handleCache().lookup(device.udid, storage, "/Download/a/b"), deep);

    // Plugged in again, the phone hands out new handles: a session over the new attachment drops the old.
    attachment = "1.9";
    offMainThread([&] { return service.fetchLiveDeviceInfo(device); });
    EXPECT_FALSE(service.handleCache().lookup(device.udid, storage, "/Download/a/b"));
    const std::size_t before = countOf(phone, MTPOperationCode::getObjectHandles);
    list("/sdcard/Download/a/b");
    // Four queries: the top level, Download and a on the way down, then b's children.
    EXPECT_EQ(countOf(phone, MTPOperationCode::getObjectHandles), before + 4) << "walked again";
    EXPECT_EQ(service.handleCache().lookup(device.udid, storage, "/Download/a/b"), deep);

    // forgetDevice drops every entry of the device.
    service.forgetDevice(device.udid);
    EXPECT_EQ(service.handleCache().size(), 0);
}

TEST_F(DeviceFileServiceListingTest, DoubledAndTrailingSlashesDoNotCountInTheWalk)
{
    // Doubled and trailing slashes do not affect resolution; the photo is found by its handle.
    const QList<FileItem> photos = list("/sdcard//DCIM/Camera/");
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0].handle, photo);
    EXPECT_EQ(photos[0].path, "/sdcard//DCIM/Camera/IMG_0001.jpg")
        << "the caller's path is kept as given, without its trailing slash";
}

TEST_F(DeviceFileServiceListingTest, PathsThatNameNoFolderOfThePhoneAreErrors)
{
    // "/storage/DCIM" was once made up by listings of "/storage/emulated/0/DCIM"; it is no folder.
    for (const QString& path : { QStringLiteral("/storage/DCIM/Camera"), QStringLiteral("/storage/DCIM") }) {
        SCOPED_TRACE(path.toStdString());
        // Neither path names a folder of the phone, so both fail with the caller's path in the
        // message.
        EXPECT_EQ(descriptionOf(failureOf([&] { list(path); })), "File I/O error: Folder not found: " + path);
    }
}

TEST_F(DeviceFileServiceListingTest, MissingFolderIsAnErrorAndANoticeNotTheRoot)
{
    // A missing last folder, a missing folder in the middle, a file, and a missing folder under
    // Download. Each must be a fileIOError with exactly one notice, not a listing of the top
    // level.
    for (const QString& path : { QStringLiteral("/sdcard/DCIM/Nope"), QStringLiteral("/sdcard/Nope/Camera"),
             QStringLiteral("/sdcard/notes.txt"), QStringLiteral("/sdcard/Download/x") }) {
        SCOPED_TRACE(path.toStdString());
        MessageCapture capture;
        const std::exception_ptr failure = failureOf([&] { list(path); });
        EXPECT_EQ(descriptionOf(failure), "File I/O error: Folder not found: " + path);
        EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp"),
            QStringList { "MTP fetch notice: File I/O error: Folder not found: " + path });
        try {
            std::rethrow_exception(failure);
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.kind(), VelmoraError::Kind::fileIOError);
        } catch (...) {
            ADD_FAILURE() << "not a VelmoraError";
        }
    }
}

// The phone's shared storage finds a folder's name in any letter case.
TEST_F(DeviceFileServiceListingTest, AFolderIsFoundUnderItsNameInAnotherCase)
{
    // "dcim" resolves to DCIM, yet the entries keep the caller's lower-case spelling.
    EXPECT_EQ(
        pathsOf(list("/sdcard/dcim")), QStringList({ "/sdcard/dcim/Camera", "/sdcard/dcim/Screenshots" }));
}

TEST_F(DeviceFileServiceListingTest, UnreadableObjectIsLeftOut)
{
    // The failing read hits the first object, DCIM, which is left out; the rest are still listed.
    phone.injectFault(MTPOperationCode::getObjectInfo, Fault::errorResponse);
    EXPECT_EQ(pathsOf(list("/sdcard")), QStringList({ "/sdcard/Download", "/sdcard/notes.txt" }));
}

TEST_F(DeviceFileServiceListingTest, PhoneWithoutStorageIsAnErrorAndClosesItsSession)
{
    SimulatedMTPResponder empty;
    phones["EMPTY"] = &empty;
    MessageCapture capture;
    EXPECT_EQ(descriptionOf(failureOf([&] { list("/sdcard", androidDevice(ProtocolMode::mtp, "EMPTY")); })),
        "File I/O error: No storage available");
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp"),
        QStringList { "MTP fetch notice: File I/O error: No storage available" });
    EXPECT_FALSE(empty.isSessionOpen());
    // The commands are exactly OpenSession, GetStorageIDs and CloseSession: nothing else is asked
    // before the session ends.
    EXPECT_EQ(commandCodes(empty),
        (std::vector<std::uint16_t> { rawValue(MTPOperationCode::openSession),
            rawValue(MTPOperationCode::getStorageIDs), rawValue(MTPOperationCode::closeSession) }));
}

TEST_F(DeviceFileServiceListingTest, FailuresAreErrorsWithTheirDescriptionAndOneNotice)
{
    // Both the "resolving" and "reading the children" rows fail at GetObjectHandles: for
    // "/sdcard/DCIM" while walking to DCIM, for "/sdcard" when asking for the top level's
    // children.
    const struct {
        const char* name;
        MTPOperationCode operation;
        QString path;
        QString mtpError;
    } cases[] = {
        { "opening the session", MTPOperationCode::openSession, "/sdcard",
            "MTP Transport error: OpenSession failed with code 0x2002" },
        { "reading the storages", MTPOperationCode::getStorageIDs, "/sdcard",
            "MTP Transport error: Expected data packet for GetStorageIDs (got type response, code 0x2002)" },
        { "resolving the folder", MTPOperationCode::getObjectHandles, "/sdcard/DCIM",
            "MTP Transport error: GetObjectHandles failed: 0x2002" },
        { "reading the children", MTPOperationCode::getObjectHandles, "/sdcard",
            "MTP Transport error: GetObjectHandles failed: 0x2002" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        phone.injectFault(row.operation, Fault::errorResponse);
        MessageCapture capture;
        const std::exception_ptr failure = failureOf([&] { list(row.path); });
        EXPECT_EQ(descriptionOf(failure),
            "File I/O error: Could not read the folder " + row.path + ": " + row.mtpError);
        try {
            std::rethrow_exception(failure);
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.kind(), VelmoraError::Kind::fileIOError);
        } catch (...) {
            ADD_FAILURE() << "not a VelmoraError";
        }
        const QStringList notices = capture.texts("com.brantholm.velmora.mtp");
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.front(), "MTP fetch notice: " + row.mtpError);
        EXPECT_TRUE(allTransportsReleased());
        if (row.operation != MTPOperationCode::openSession) {
            EXPECT_TRUE(phone.isSessionOpen()) << "a failed call lets go of the session without closing it";
        }
    }
    // The session left open is closed and opened anew by the next call.
    EXPECT_EQ(pathsOf(list("/sdcard")).size(), 3);
}

TEST_F(DeviceFileServiceListingTest, DamagedAnswerIsAnError)
{
    phone.injectFault(MTPOperationCode::getObjectHandles, Fault::truncatedContainer);
    MessageCapture capture;
    const QString description = descriptionOf(failureOf([&] { list("/sdcard"); }));
    // Only the prefix is checked; the rest of the text comes from the damaged answer.
    EXPECT_TRUE(description.startsWith("File I/O error: Could not read the folder /sdcard: MTP"))
        << description.toStdString();
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp").size(), 1);
}

TEST_F(DeviceFileServiceListingTest, NamesThatAreNoPlainComponentAreLeftOut)
{
    // A phone that names objects like this would make entries whose paths name other items.
    const std::uint32_t box = phone.addFolder(storage, root, "Box");
    phone.addFile(storage, box, "kept.txt", bytes(1));
    // Five bad folder names and one containing a null character, beside one good file.
    for (const char* name : { "..", ".", "", "a/b", "../../etc" })
        phone.addFolder(storage, box, name);
    phone.addFile(storage, box, std::string("nul\0name", 8), bytes(1));

    MessageCapture capture;
    EXPECT_EQ(pathsOf(list("/sdcard/Box")), QStringList({ "/sdcard/Box/kept.txt" }));
    // One notice per skipped entry, six in all.
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp").size(), 6);
    for (const QString& text : capture.texts("com.brantholm.velmora.mtp"))
        EXPECT_TRUE(text.startsWith("Skipped an entry with an unusable name: ")) << text.toStdString();
    // None of the skipped folders is cached.
    EXPECT_EQ(service.handleCache().size(), 1) << "only /Box, found by the walk";
}

TEST_F(DeviceFileServiceListingTest, HandlesOfOnePhoneAreNeverUsedOnAnother)
{
    // The second phone hands out the same handle numbers to other folders.
    SimulatedMTPResponder other;
    phones["PHONE0002"] = &other;
    const std::uint32_t otherStorage = other.addStorage("Internal shared storage", 1'000'000, 1'000'000);
    const std::uint32_t music = other.addFolder(otherStorage, root, "Music");
    const std::uint32_t otherDcim = other.addFolder(otherStorage, root, "DCIM");
    other.addFile(otherStorage, music, "song.mp3", bytes(3));
    const std::uint32_t otherCamera = other.addFolder(otherStorage, otherDcim, "Camera");
    other.addFile(otherStorage, otherCamera, "PXL_1.jpg", bytes(4));
    // These checks guard the premise: both phones use the same handle numbers, so a cached handle
    // of one would name another object on the other.
    ASSERT_EQ(music, dcim) << "the two phones must share handle numbers for this test";
    ASSERT_EQ(storage, otherStorage);

    EXPECT_EQ(
        pathsOf(list("/sdcard/DCIM")), QStringList({ "/sdcard/DCIM/Camera", "/sdcard/DCIM/Screenshots" }));
    const DeviceInfo second = androidDevice(ProtocolMode::mtp, "PHONE0002");
    // The second phone's DCIM holds only Camera, so its listing must not come from the first
    // phone's cached DCIM.
    EXPECT_EQ(pathsOf(list("/sdcard/DCIM", second)), QStringList({ "/sdcard/DCIM/Camera" }));
    EXPECT_EQ(pathsOf(list("/sdcard/DCIM/Camera", second)), QStringList({ "/sdcard/DCIM/Camera/PXL_1.jpg" }));
    EXPECT_EQ(service.handleCache().lookup("PHONE0002", otherStorage, "/DCIM/Camera"), otherCamera);
    EXPECT_EQ(service.handleCache().lookup("PHONE0001", storage, "/DCIM/Camera"), camera);
}

TEST_F(DeviceFileServiceListingTest, ListingWithoutAnAndroidDeviceTouchesNothing)
{
    DeviceInfo noVendor = androidDevice();
    noVendor.vendorId = 0;
    DeviceInfo noProduct = androidDevice();
    noProduct.productId = 0;
    DeviceInfo iPhone = androidDevice();
    iPhone.platform = DevicePlatform::iOS;
    // A default DeviceInfo, missing vendor or product id, and an iOS platform all give an empty
    // listing rather than an error, with no transport made and no commands sent.
    for (const DeviceInfo& device : { DeviceInfo(), noVendor, noProduct, iPhone }) {
        SCOPED_TRACE(device.udid.toStdString());
        EXPECT_TRUE(list("/sdcard", device).isEmpty());
    }
    EXPECT_EQ(transportsMade, 0);
    EXPECT_TRUE(phone.commands().empty());
}

TEST_F(DeviceFileServiceListingTest, TurboModeWithoutTheToolListsOverMTP)
{
    // Turbo mode without the tool lists over MTP with a single transport.
    EXPECT_EQ(pathsOf(list("/sdcard", androidDevice(ProtocolMode::adbTurbo))).size(), 3);
    EXPECT_EQ(transportsMade, 1);
}

} // namespace
