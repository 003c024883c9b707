/*
 * Tests the Android sync backend in Standard MTP mode against a simulated MTP phone that has one
 * storage holding a Pair folder. Tests build the phone's object tree with addFolder and addFile,
 * optionally with a date, and may inject faults into chosen MTP operations. They run backend calls
 * through off, then read the tree back by handle or by storage-relative path and check the local
 * folder. Backend paths such as /sdcard/Pair/a.txt correspond to storage paths such as Pair/a.txt.
 * After every test, TearDown requires that all transports were released and that the phone
 * recorded no protocol violations, so a test that leaves a session open fails even if its own
 * checks pass.
 */
#include "AndroidSyncBackendTestSupport.h"

#include <chrono>

using namespace AndroidSyncBackendTesting;
using namespace DeviceFileServiceTesting;

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& data)
{
    // Copies the bytes into the vector form the simulated phone stores as file content.
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// The backend for a phone in Standard MTP mode, over the simulated MTP phone: /sdcard/Pair holds the
// pair's folder.
class AndroidSyncBackendMTPTest : public AndroidSyncBackendFixture {
protected:
    void SetUp() override
    {
        AndroidSyncBackendFixture::SetUp();
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        // Pair is made directly under the storage root; tests add their objects below this handle.
        pair = phone.addFolder(storage, root, "Pair");
    }

    void TearDown() override
    {
        // Checked after every test, whether it passed or threw.
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // The names in a folder of the phone, in the order they were made.
    QStringList namesIn(std::uint32_t folder) const
    {
        QStringList names;
        // Handles come back in the order the objects were made, which is what lets tests compare
        // these names as a list.
        for (const std::uint32_t handle : phone.children(storage, folder))
            names.append(QString::fromStdString(phone.object(handle)->name));
        return names;
    }

    std::optional<QByteArray> contentAt(const std::string& path) const
    {
        // The path is relative to the storage, with no /sdcard prefix; a missing path gives
        // nullopt.
        const std::optional<std::uint32_t> handle = phone.find(storage, path);
        if (!handle)
            return std::nullopt;
        const std::vector<std::uint8_t> content = phone.object(*handle)->content;
        return QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }

    DeviceFileService service { dependencies() };
    const DeviceInfo device = androidDevice(ProtocolMode::mtp);
    AndroidSyncBackend backend { device, service, privateRoot() };
    std::uint32_t storage = 0, pair = 0;
};

// Scan

TEST_F(AndroidSyncBackendMTPTest, ScanListsFilesByRelativePathAndLeavesHiddenNamesOut)
{
    // The same second count is turned into a QDateTime in UTC below, so the scan must carry the
    // phone's date through unchanged.
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1714550400));
    phone.addFile(storage, pair, "a.txt", bytesOf("alpha"), date);
    const std::uint32_t music = phone.addFolder(storage, pair, "Music");
    phone.addFile(storage, phone.addFolder(storage, music, "Live"), "song.mp3", bytes(5000), date);
    phone.addFile(storage, phone.addFolder(storage, pair, ".thumbnails"), "t.jpg", bytes(3), date);
    phone.addFile(storage, pair, ".velmora.sync", bytesOf("{}"), date);
    // Hidden names: a hidden folder's contents, the manifest, and a hidden partial file under
    // Music.
    phone.addFile(storage, music, ".velmora-AbCd1234", bytes(7), date);

    const SyncFileMap files = off([&] { return backend.scanDirectory("/sdcard/Pair"); });

    const QDateTime expected = QDateTime::fromSecsSinceEpoch(1714550400, Qt::UTC);
    // Only the two visible files appear, keyed by their path relative to the scanned root.
    EXPECT_EQ(files,
        (SyncFileMap { { "a.txt", SyncFileEntry { 5, expected } },
            { "Music/Live/song.mp3", SyncFileEntry { 5000, expected } } }));
}

TEST_F(AndroidSyncBackendMTPTest, AFileThePhoneGivesNoDateIsDatedAtTheStartOf1970)
{
    // The phone gives this file no date at all; both the scan and fileEntry date it at 0 ms since
    // the epoch in UTC.
    phone.addFile(storage, pair, "undated.txt", bytesOf("u"), std::nullopt);
    const SyncFileEntry expected { 1, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) };
    EXPECT_EQ(off([&] { return backend.scanDirectory("/sdcard/Pair"); }),
        (SyncFileMap { { "undated.txt", expected } }));
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/undated.txt"); }), std::optional(expected));
}

TEST_F(AndroidSyncBackendMTPTest, AFileEntryIsWhatTheScanListsAndNothingForAFolderOrNoFile)
{
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1714550400));
    phone.addFile(storage, phone.addFolder(storage, pair, "Music"), "a.mp3", bytesOf("abc"), date);
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/Music/a.mp3"); }),
        std::optional(SyncFileEntry { 3, QDateTime::fromSecsSinceEpoch(1714550400, Qt::UTC) }));
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/Music"); }), std::nullopt);
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/none.txt"); }), std::nullopt);
    // A missing parent folder also gives nullopt rather than throwing.
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Missing/none.txt"); }), std::nullopt);
}

TEST_F(AndroidSyncBackendMTPTest, AFolderThatCannotBeReadFailsTheScan)
{
    phone.addFile(storage, phone.addFolder(storage, pair, "Music"), "b.mp3", bytes(3));
    // A root that does not exist throws.
    EXPECT_THROW(off([&] { return backend.scanDirectory("/sdcard/Missing"); }), VelmoraError);
    // With listing requests faulted, the scan throws rather than returning whatever it had read.
    phone.injectFault(MTPOperationCode::getObjectHandles, Fault::errorResponse);
    EXPECT_THROW(off([&] { return backend.scanDirectory("/sdcard/Pair"); }), VelmoraError);
}

TEST_F(AndroidSyncBackendMTPTest, ARecordThatNamesNoPhoneFailsTheScan)
{
    DeviceInfo unnamed = device;
    // With the vendor id zeroed, the record names no phone, and the scan throws.
    unnamed.vendorId = 0;
    AndroidSyncBackend unnamedBackend(unnamed, service, privateRoot());
    EXPECT_THROW(off([&] { return unnamedBackend.scanDirectory("/sdcard/Pair"); }), VelmoraError);
}

// Copies

TEST_F(AndroidSyncBackendMTPTest, DownloadFindsTheFileByItsPath)
{
    phone.addFile(storage, phone.addFolder(storage, pair, "Music"), "a.mp3", bytesOf(pattern(3000)));
    Reports reports;
    off([&] {
        backend.downloadFile("/sdcard/Pair/Music/a.mp3", localPath("Music/a.mp3"), 3000,
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    });
    EXPECT_EQ(readLocal("Music/a.mp3"), pattern(3000));
    EXPECT_EQ(reports, (Reports { { 3000, 3000 } }));
}

TEST_F(AndroidSyncBackendMTPTest, DownloadOfAMissingFileFailsAndLeavesNothing)
{
    EXPECT_THROW(off([&] { backend.downloadFile("/sdcard/Pair/none.txt", localPath("none.txt"), 3, {}); }),
        VelmoraError);
    // A failed download leaves no file, partial or otherwise, in the local folder.
    EXPECT_TRUE(entriesOf(m_local.path()).isEmpty());
}

TEST_F(AndroidSyncBackendMTPTest, AFailedDownloadKeepsThePreviousFile)
{
    writeLocal("a.mp3", "previous");
    phone.addFile(storage, pair, "a.mp3", bytesOf(pattern(3000)));
    // The content reply is cut short; the test checks that something is thrown without fixing the
    // exception type.
    phone.injectFault(MTPOperationCode::getObject, Fault::truncatedContainer);
    EXPECT_ANY_THROW(off([&] { backend.downloadFile("/sdcard/Pair/a.mp3", localPath("a.mp3"), 3000, {}); }));
    EXPECT_EQ(readLocal("a.mp3"), QByteArray("previous"));
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "a.mp3" });
}

TEST_F(AndroidSyncBackendMTPTest, UploadMakesOnlyTheMissingFoldersAndReplacesAFile)
{
    writeLocal("a.mp3", "first");
    // The first upload must make both Music and Live below Pair.
    off([&] { backend.uploadFile(localPath("a.mp3"), "/sdcard/Pair/Music/Live/a.mp3", {}); });
    EXPECT_EQ(contentAt("Pair/Music/Live/a.mp3"), QByteArray("first"));

    writeLocal("a.mp3", "second");
    Reports reports;
    off([&] {
        backend.uploadFile(localPath("a.mp3"), "/sdcard/Pair/Music/Live/a.mp3",
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    });
    EXPECT_EQ(contentAt("Pair/Music/Live/a.mp3"), QByteArray("second"));
    // One report with the 6 bytes of "second", given when the upload is complete.
    EXPECT_EQ(reports, (Reports { { 6, 6 } }));
    // Each folder holds one name: the second upload made no new folders and replaced a.mp3 rather
    // than adding a second object.
    EXPECT_EQ(namesIn(pair), QStringList { "Music" });
    EXPECT_EQ(namesIn(*phone.find(storage, "Pair/Music")), QStringList { "Live" });
    EXPECT_EQ(namesIn(*phone.find(storage, "Pair/Music/Live")), QStringList { "a.mp3" });
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "a.mp3" });
}

TEST_F(AndroidSyncBackendMTPTest, AFailedUploadKeepsThePreviousFileAndLeavesNoOtherName)
{
    phone.addFile(storage, pair, "a.bin", bytesOf("previous"));
    writeLocal("a.bin", pattern(5000));
    const struct {
        const char* name;
        MTPOperationCode operation;
    } cases[] = {
        { "the bytes are refused", MTPOperationCode::sendObject },
        { "the renaming is refused", MTPOperationCode::setObjectPropValue },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        phone.injectFault(row.operation, Fault::errorResponse);
        EXPECT_ANY_THROW(off([&] { backend.uploadFile(localPath("a.bin"), "/sdcard/Pair/a.bin", {}); }));
        EXPECT_EQ(contentAt("Pair/a.bin"), QByteArray("previous"));
        EXPECT_EQ(namesIn(pair), QStringList { "a.bin" });
    }
}

// Deletion and clean-up

TEST_F(AndroidSyncBackendMTPTest, DeleteFindsTheFileByItsPathAndFailsWhenItIsNotThere)
{
    phone.addFile(storage, pair, "a.txt", bytesOf("a"));
    off([&] { backend.deleteRemoteFile("/sdcard/Pair/a.txt"); });
    EXPECT_TRUE(namesIn(pair).isEmpty());
    // Deleting again throws because the file is already gone.
    EXPECT_THROW(off([&] { backend.deleteRemoteFile("/sdcard/Pair/a.txt"); }), VelmoraError);
}

TEST_F(AndroidSyncBackendMTPTest, DeleteNeverRemovesAFolder)
{
    phone.addFile(storage, phone.addFolder(storage, pair, "a.txt"), "inside.txt", bytesOf("i"));
    // The path names a folder here, so deletion throws and the file inside stays.
    EXPECT_THROW(off([&] { backend.deleteRemoteFile("/sdcard/Pair/a.txt"); }), VelmoraError);
    EXPECT_EQ(contentAt("Pair/a.txt/inside.txt"), QByteArray("i"));
}

TEST_F(AndroidSyncBackendMTPTest, CleanupRemovesEmptiedFoldersAndStopsAtOneThatHoldsSomething)
{
    const std::uint32_t a = phone.addFolder(storage, pair, "A");
    phone.addFolder(storage, phone.addFolder(storage, a, "B"), "C");
    phone.addFile(storage, a, "keep.txt", bytesOf("k"));
    // C and B are removed as they empty. A stops the walk because it holds keep.txt, so Pair still
    // lists A.
    off([&] { backend.cleanupEmptyRemoteDirectories("/sdcard/Pair/A/B/C", "/sdcard/Pair"); });
    EXPECT_EQ(namesIn(a), QStringList { "keep.txt" });
    EXPECT_EQ(namesIn(pair), QStringList { "A" });
}

// Manifest

TEST_F(AndroidSyncBackendMTPTest, SavedManifestLoadsBackOverMTP)
{
    const SyncManifest first = manifestFor("HOST-A");
    const SyncManifest second = manifestFor("HOST-B");
    off([&] { backend.saveRemoteManifest(first, "/sdcard/Pair"); });
    off([&] { backend.saveRemoteManifest(second, "/sdcard/Pair"); });
    // Two saves leave a single manifest object in Pair.
    EXPECT_EQ(namesIn(pair), QStringList { ".velmora.sync" });
    EXPECT_EQ(off([&] { return backend.loadRemoteManifest("/sdcard/Pair"); }), std::optional(second));
    EXPECT_TRUE(privateFiles().isEmpty());
}

TEST_F(AndroidSyncBackendMTPTest, ComparisonTakesNoSampleOverMTP)
{
    phone.addFile(storage, pair, "a.txt", bytesOf("same"));
    writeLocal("a.txt", "same");
    // Every session opening fails, so getting false with no recorded commands shows that no MTP
    // request was made.
    phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse); // any MTP request would fail
    EXPECT_FALSE(
        off([&] { return backend.areFilesMatching(localPath("a.txt"), "/sdcard/Pair/a.txt", 4, 4); }));
    EXPECT_TRUE(phone.commands().empty());
    EXPECT_FALSE(backend.takesContentSamples());
}

TEST_F(AndroidSyncBackendMTPTest, AFileKeepsTheDateThePhoneGaveIt)
{
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1714550400));
    phone.addFile(storage, pair, "a.txt", bytesOf("a"), date);
    // Setting a date over MTP reports failure, and the phone keeps the date it gave the file.
    EXPECT_FALSE(off([&] {
        return backend.setModifiedDate("/sdcard/Pair/a.txt", QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    }));
    EXPECT_EQ(phone.object(*phone.find(storage, "Pair/a.txt"))->dateModified, std::optional(date));
}

} // namespace
