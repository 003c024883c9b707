/*
 * Tests the Android sync backend for a phone in Turbo Mode. The phone's storage is kept as plain
 * files on this computer behind a fake adb tool. Each test sets up files through the fake
 * (writeFile, makeFolder), or sets a reply for one exact shell command line (setResponse), or cuts
 * transfers short. It then runs a backend call through off and checks three things: the phone's
 * files read straight from disk, the local folder with the progress reports, and the command lines
 * the tool was given. Because a reply matches only the exact command line, the quoting, the
 * trailing slashes and the TZ=UTC prefix spelled out in these tests are part of what is checked.
 */
#include "AndroidSyncBackendTestSupport.h"

#include "Fixtures/FakeADB.h"
#include "Services/Sync/AndroidContentSampler.h"

using namespace AndroidSyncBackendTesting;
using namespace DeviceFileServiceTesting;

namespace {

// The backend for a phone in Turbo Mode: the fake adb tool plays the phone, and MTP cannot reach it
// (no simulated phone answers), so every request that falls back to MTP fails.
class AndroidSyncBackendADBTest : public AndroidSyncBackendFixture {
protected:
    void SetUp() override
    {
        AndroidSyncBackendFixture::SetUp();
        ASSERT_TRUE(fake.isValid());
        phones.clear();
        // Pair exists before every test, so a scan of /sdcard/Pair has a root to list even when a
        // test writes nothing into it.
        ASSERT_TRUE(fake.makeFolder("Pair"));
    }

    // Looks at the fake's storage on disk rather than asking the tool, so checking the phone adds
    // no invocations.
    bool onPhone(const QString& relativePath) const
    {
        return QFileInfo::exists(fake.storageFilePath(relativePath));
    }
    // Gives nullopt when the file cannot be opened, so a missing file compares unequal to any
    // content, the empty one included.
    std::optional<QByteArray> readPhone(const QString& relativePath) const
    {
        QFile file(fake.storageFilePath(relativePath));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // The shell command lines the tool was given, in order.
    QStringList shellCommands() const
    {
        QStringList lines;
        for (const QStringList& arguments : fake.invocations()) {
            // Only two-argument invocations whose first argument is "shell" count; any other shape
            // of invocation is left out of the list.
            if (arguments.size() == 2 && arguments[0] == QLatin1String("shell"))
                lines.append(arguments[1]);
        }
        return lines;
    }

    FakeADB fake;
    DeviceFileService service { dependencies(ADBToolLocator(QStringList { fake.adbPath() })) };
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
    AndroidSyncBackend backend { turbo, service, privateRoot() };
};

// Scan

TEST_F(AndroidSyncBackendADBTest, ScanListsFilesByRelativePathAndLeavesHiddenNamesOut)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "alpha"));
    ASSERT_TRUE(fake.writeFile("Pair/Music/Live/song.mp3", pattern(5000)));
    // Hidden names at several depths: a hidden folder with a file inside, a hidden file, the
    // manifest, and a hidden partial file under Music.
    ASSERT_TRUE(fake.writeFile("Pair/.thumbnails/t.jpg", "t"));
    ASSERT_TRUE(fake.writeFile("Pair/.nomedia", ""));
    ASSERT_TRUE(fake.writeFile("Pair/.velmora.sync", "{}"));
    ASSERT_TRUE(fake.writeFile("Pair/Music/.velmora-AbCd1234", "partial"));
    // An empty folder holds no file, so it adds no key to the scan.
    ASSERT_TRUE(fake.makeFolder("Pair/empty"));

    const SyncFileMap files = off([&] { return backend.scanDirectory("/sdcard/Pair"); });

    // Two keys, a.txt and Music/Live/song.mp3: keys are relative to the scanned root, and nothing
    // under a hidden name is listed however deep it lies.
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(files.value("a.txt").size, 5);
    EXPECT_EQ(files.value("Music/Live/song.mp3").size, 5000);
    EXPECT_TRUE(files.value("a.txt").modifiedDate.isValid());
}

TEST_F(AndroidSyncBackendADBTest, AFolderThatCannotBeReadFailsTheScan)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "a"));
    ASSERT_TRUE(fake.writeFile("Pair/Music/b.mp3", "b"));
    // ls reads what it can and ends with 1 for the rest.
    const QByteArray partial = "total 8\n"
                               "drwxrwx--x 2 root everybody 4096 2024-05-01 08:00 .\n"
                               "drwxrwx--x 4 root everybody 4096 2024-05-01 08:00 ..\n"
                               "-rw-rw---- 1 root everybody    1 2024-05-01 08:00 b.mp3\n";
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString root;
    } cases[] = {
        { "a missing root", [] {}, "/sdcard/Missing" },
        { "a partial listing",
            [&] {
                // The reply applies only to the listing of the subfolder Music. The first listing
                // of Pair is answered normally, so the failure arrives partway through the walk.
                fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/Pair/Music/'" }, partial, 1);
            },
            "/sdcard/Pair" },
        { "a tool that fails",
            [&] {
                fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/Pair/Music/'" }, "", 255);
            },
            "/sdcard/Pair" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one fake, so each arrangement stays in place for later rows; the third
        // row's reply replaces the second's for the same command line.
        row.arrange();
        EXPECT_THROW(off([&] { return backend.scanDirectory(row.root); }), VelmoraError);
    }
}

TEST_F(AndroidSyncBackendADBTest, ScanNeverEntersALinkOutOfThePairsFolder)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "a"));
    ASSERT_TRUE(fake.writeFile("Elsewhere/secret.txt", "s"));
    // Pair/out is a link to a folder outside the pair's folder, which holds a file of its own.
    ASSERT_TRUE(QFile::link(fake.storageFilePath("Elsewhere"), fake.storageFilePath("Pair/out")));
    const SyncFileMap files = off([&] { return backend.scanDirectory("/sdcard/Pair"); });
    // Only a.txt is listed: the file behind the link is not listed, and neither is the link
    // itself.
    EXPECT_EQ(files.keys(), QStringList { "a.txt" });

    // Nor is anything copied or deleted through it.
    writeLocal("secret.txt", "replaced");
    // The upload through the link must throw, and the check below shows the file behind the link
    // kept its content.
    EXPECT_THROW(off([&] { backend.uploadFile(localPath("secret.txt"), "/sdcard/Pair/out/secret.txt", {}); }),
        VelmoraError);
    EXPECT_THROW(off([&] { backend.deleteRemoteFile("/sdcard/Pair/out/secret.txt"); }), VelmoraError);
    EXPECT_EQ(readPhone("Elsewhere/secret.txt"), QByteArray("s"));
}

// Content comparison

TEST_F(AndroidSyncBackendADBTest, ComparisonSamplesThroughTheToolWithTheQuotedPath)
{
    const QByteArray base = pattern(10000);
    // The sampler reads 4096 bytes. A change at 9000 lies past the sample, so the comparison still
    // matches; a change at 10 lies inside it, so it does not.
    QByteArray laterChange = base;
    laterChange[9000] = '#';
    QByteArray earlyChange = base;
    earlyChange[10] = '#';
    const struct {
        const char* name;
        QByteArray local;
        QByteArray remote;
        bool matching;
    } cases[] = {
        { "equal", base, base, true },
        { "differing past the sample", base, laterChange, true },
        { "differing inside the sample", base, earlyChange, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        writeLocal("local.bin", row.local);
        // The apostrophe forces the shell quoting seen below: the path is closed, an escaped quote
        // is added, and the path is reopened, as in 'it'\''s.bin'.
        ASSERT_TRUE(fake.writeFile("Pair/it's.bin", row.remote));
        fake.clearInvocations();
        EXPECT_EQ(off([&] {
            return backend.areFilesMatching(localPath("local.bin"), "/sdcard/Pair/it's.bin", 10000, 10000);
        }),
            row.matching);
        // Exactly one invocation per comparison: a single head -c 4096 of the quoted path, with no
        // listing first.
        EXPECT_EQ(fake.invocations(),
            (QList<QStringList> { { "shell", "head -c 4096 '/sdcard/Pair/it'\\''s.bin'" } }));
    }
}

TEST_F(AndroidSyncBackendADBTest, ComparisonWithoutASampleIsFalse)
{
    writeLocal("local.bin", "same");
    ASSERT_TRUE(fake.writeFile("Pair/remote.bin", "same"));
    // The command line the two tool-running rows below give canned replies to.
    const QStringList sample { "shell", "head -c 4096 '/sdcard/Pair/remote.bin'" };
    DeviceFileService withoutTool(dependencies(ADBToolLocator(QStringList { "/nonexistent/adb" })));
    AndroidSyncBackend backendWithoutTool(turbo, withoutTool, privateRoot());
    // Shares the Turbo Mode service but is built for Standard MTP mode, so only the mode stops the
    // tool from running.
    AndroidSyncBackend backendOverMTP(androidDevice(ProtocolMode::mtp), service, privateRoot());
    const struct {
        const char* name;
        AndroidSyncBackend& backend;
        std::function<void()> arrange;
        // Tells whether any invocation is expected. The last row removes the local file and
        // expects none, so an unreadable local file ends the comparison before the tool is asked.
        bool runsTheTool;
    } cases[] = {
        { "no tool", backendWithoutTool, [] {}, false },
        { "Standard MTP mode", backendOverMTP, [] {}, false },
        { "a failing tool", backend, [&] { fake.setResponse(sample, "same", 1); }, true },
        { "no output", backend, [&] { fake.setResponse(sample, "", 0); }, true },
        { "an unreadable local file", backend, [&] { QFile::remove(localPath("local.bin")); }, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Arrangements build up across rows: "no output" replaces the failing reply for the same
        // command, and the local file is removed only in the last row.
        row.arrange();
        fake.clearInvocations();
        EXPECT_FALSE(off([&] {
            // Both sizes are 4, so sizes alone do not decide and the comparison depends on the
            // sample.
            return row.backend.areFilesMatching(localPath("local.bin"), "/sdcard/Pair/remote.bin", 4, 4);
        }));
        EXPECT_EQ(!fake.invocations().isEmpty(), row.runsTheTool);
    }
}

TEST_F(AndroidSyncBackendADBTest, ASampleThatOutlivesItsTimeLimitIsNone)
{
    ASSERT_TRUE(fake.writeFile("Pair/remote.bin", "same"));
    // Identical content, so the nullopt below comes only from the 200 ms limit given to the
    // sampler, not from a mismatch.
    fake.setResponse({ "shell", "head -c 4096 '/sdcard/Pair/remote.bin'" }, "same", 0, 30);
    EXPECT_EQ(off([&] {
        return AndroidContentSampler::sample(
            service, turbo, "/sdcard/Pair/remote.bin", std::chrono::milliseconds(200));
    }),
        std::nullopt);
}

TEST_F(AndroidSyncBackendADBTest, SizesDecideWithoutTheTool)
{
    writeLocal("local.bin", "0123456789");
    // Both sizes are 0, so this counts as matching even though /sdcard/Pair/none does not exist
    // and the local file holds 10 bytes: the sizes passed in decide, not the files.
    EXPECT_TRUE(
        off([&] { return backend.areFilesMatching(localPath("local.bin"), "/sdcard/Pair/none", 0, 0); }));
    EXPECT_FALSE(
        off([&] { return backend.areFilesMatching(localPath("local.bin"), "/sdcard/Pair/none", 10, 11); }));
    // Neither call runs the tool: equal zero sizes match and unequal sizes differ without a
    // sample.
    EXPECT_TRUE(fake.invocations().isEmpty());
}

// Copies

TEST_F(AndroidSyncBackendADBTest, DownloadReportsOnceWhenTheFileIsComplete)
{
    ASSERT_TRUE(fake.writeFile("Pair/Music/a.mp3", pattern(3000)));
    Reports reports;
    off([&] {
        // The folders new/folder do not exist locally yet and must be made for the download.
        backend.downloadFile("/sdcard/Pair/Music/a.mp3", localPath("new/folder/a.mp3"), 3000,
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    });
    EXPECT_EQ(readLocal("new/folder/a.mp3"), pattern(3000));
    // A single report, given once the whole file is in place, with no intermediate progress.
    EXPECT_EQ(reports, (Reports { { 3000, 3000 } }));
}

TEST_F(AndroidSyncBackendADBTest, AFailedDownloadKeepsThePreviousFileAndReportsNothing)
{
    writeLocal("a.mp3", "previous");
    ASSERT_TRUE(fake.writeFile("Pair/a.mp3", pattern(3000)));
    // The fake cuts the transfer short, so the download cannot complete.
    fake.setTransferInterruption(1000);
    Reports reports;
    EXPECT_THROW(off([&] {
        backend.downloadFile("/sdcard/Pair/a.mp3", localPath("a.mp3"), 3000,
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    }),
        VelmoraError);
    EXPECT_EQ(readLocal("a.mp3"), QByteArray("previous"));
    // No partial or temporary file is left beside the local file.
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "a.mp3" });
    EXPECT_TRUE(reports.empty());
}

TEST_F(AndroidSyncBackendADBTest, UploadAsksForEachFolderBelowTheStorageRoots)
{
    writeLocal("a.mp3", "music");
    const struct {
        const char* remotePath;
        QStringList folders;
        const char* arrivesAt;
    } cases[] = {
        { "/sdcard/Music/Live/a.mp3",
            { "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/Music'",
                "[ -d '/sdcard/Music' ] || exit 20; mkdir -p '/sdcard/Music/Live'" },
            "Music/Live/a.mp3" },
        { "/storage/emulated/0/DCIM/a.mp3",
            { "[ -d '/storage/emulated/0' ] || exit 20; mkdir -p '/storage/emulated/0/DCIM'" },
            "DCIM/a.mp3" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.remotePath);
        fake.clearInvocations();
        Reports reports;
        off([&] {
            backend.uploadFile(localPath("a.mp3"), row.remotePath,
                [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
        });
        // Keeps the shell command lines that contain mkdir, in the order they were given.
        QStringList folders = shellCommands().filter(QStringLiteral("mkdir"));
        EXPECT_EQ(folders, row.folders);
        EXPECT_EQ(readPhone(row.arrivesAt), QByteArray("music"));
        // A single report with the file's 5 bytes.
        EXPECT_EQ(reports, (Reports { { 5, 5 } }));
        // Only a.mp3 in the destination folder: no temporary name is left on the phone.
        EXPECT_EQ(entriesOf(QFileInfo(fake.storageFilePath(row.arrivesAt)).absolutePath()),
            QStringList { "a.mp3" });
    }
    // Nothing is left beside the local file either.
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "a.mp3" });
}

TEST_F(AndroidSyncBackendADBTest, UploadReplacesAnExistingFileUnderItsName)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "old"));
    // The local name differs from the remote one; the file must land under the remote path's name.
    writeLocal("renamed-locally.txt", "new content");
    off([&] { backend.uploadFile(localPath("renamed-locally.txt"), "/sdcard/Pair/a.txt", {}); });
    EXPECT_EQ(readPhone("Pair/a.txt"), QByteArray("new content"));
    // Pair holds only a.txt: the old file was replaced, not kept under another name.
    EXPECT_EQ(entriesOf(fake.storageFilePath("Pair")), QStringList { "a.txt" });
}

TEST_F(AndroidSyncBackendADBTest, AnUploadCutShortLeavesThePreviousFileAndNoOtherName)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.bin", "previous"));
    writeLocal("a.bin", pattern(100000));
    // A 100000-byte file with the transfer cut short.
    fake.setTransferInterruption(1000);
    Reports reports;
    EXPECT_THROW(off([&] {
        backend.uploadFile(localPath("a.bin"), "/sdcard/Pair/a.bin",
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    }),
        VelmoraError);
    EXPECT_EQ(readPhone("Pair/a.bin"), QByteArray("previous"));
    EXPECT_EQ(entriesOf(fake.storageFilePath("Pair")), QStringList { "a.bin" });
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "a.bin" });
    // Nothing is reported for an upload that did not complete.
    EXPECT_TRUE(reports.empty());
}

TEST_F(AndroidSyncBackendADBTest, AnUploadWhoseFolderRequestsFailStillSendsTheFile)
{
    writeLocal("a.txt", "a");
    // The request for Pair fails with exit code 1. Pair already exists from SetUp, so the file
    // still arrives and the upload does not throw.
    fake.setResponse({ "shell", "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/Pair'" }, "", 1);
    off([&] { backend.uploadFile(localPath("a.txt"), "/sdcard/Pair/a.txt", {}); });
    EXPECT_EQ(readPhone("Pair/a.txt"), QByteArray("a"));
}

// Deletion and clean-up

TEST_F(AndroidSyncBackendADBTest, DeleteRemovesTheFile)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "a"));
    off([&] { backend.deleteRemoteFile("/sdcard/Pair/a.txt"); });
    EXPECT_FALSE(onPhone("Pair/a.txt"));
}

TEST_F(AndroidSyncBackendADBTest, DeleteNeverRemovesAFolder)
{
    // Here a.txt is a folder holding a file, so deleting it by that path must throw and leave its
    // content.
    ASSERT_TRUE(fake.writeFile("Pair/a.txt/inside.txt", "i"));
    EXPECT_THROW(off([&] { backend.deleteRemoteFile("/sdcard/Pair/a.txt"); }), VelmoraError);
    EXPECT_EQ(readPhone("Pair/a.txt/inside.txt"), QByteArray("i"));
    // A path with nothing at it throws as well, rather than counting as already deleted.
    EXPECT_THROW(off([&] { backend.deleteRemoteFile("/sdcard/Pair/none.txt"); }), VelmoraError);
}

TEST_F(AndroidSyncBackendADBTest, AFileTakesTheDateItIsGivenAndItsEntryShowsIt)
{
    ASSERT_TRUE(fake.writeFile("Pair/Sub/a.txt", "abc"));
    const QDateTime date = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    // Over the tool, setting the date reports success, and both the file on disk and fileEntry
    // show the new date.
    EXPECT_TRUE(off([&] { return backend.setModifiedDate("/sdcard/Pair/Sub/a.txt", date); }));
    EXPECT_EQ(QFileInfo(fake.storageFilePath("Pair/Sub/a.txt")).lastModified().toUTC(), date);
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/Sub/a.txt"); }),
        std::optional(SyncFileEntry { 3, date }));
    // A folder has no file entry, and neither does a missing path.
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/Sub"); }), std::nullopt);
    EXPECT_EQ(off([&] { return backend.fileEntry("/sdcard/Pair/none.txt"); }), std::nullopt);
    // Content samples are taken in Turbo Mode; the Standard MTP tests expect false.
    EXPECT_TRUE(backend.takesContentSamples());
}

TEST_F(AndroidSyncBackendADBTest, ARowWhoseDateCannotBeReadIsDatedAtTheStartOf1970)
{
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/Pair/'" },
        "total 8\n"
        "drwxrwx--x 2 root everybody 4096 2024-05-01 08:00 .\n"
        "drwxrwx--x 4 root everybody 4096 2024-05-01 08:00 ..\n"
        "-rw-rw---- 1 root everybody    5 2024-13-45 25:61 undated.txt\n");
    EXPECT_EQ(off([&] { return backend.scanDirectory("/sdcard/Pair"); }),
        (SyncFileMap { { "undated.txt", SyncFileEntry { 5, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) } } }));
}

TEST_F(AndroidSyncBackendADBTest, CleanupRemovesOnlyEmptyFoldersUpToTheRoot)
{
    ASSERT_TRUE(fake.makeFolder("Pair/A/B/C"));
    ASSERT_TRUE(fake.writeFile("Pair/A/keep.txt", "k"));
    // C and B are emptied and removed. A stays because it still holds keep.txt.
    off([&] { backend.cleanupEmptyRemoteDirectories("/sdcard/Pair/A/B/C", "/sdcard/Pair"); });
    EXPECT_FALSE(onPhone("Pair/A/B"));
    EXPECT_TRUE(onPhone("Pair/A/keep.txt"));

    QFile::remove(fake.storageFilePath("Pair/A/keep.txt"));
    // The root is given with a trailing slash this time: A is removed, and the root Pair is kept.
    off([&] { backend.cleanupEmptyRemoteDirectories("/sdcard/Pair/A", "/sdcard/Pair/"); });
    EXPECT_FALSE(onPhone("Pair/A"));
    EXPECT_TRUE(onPhone("Pair"));
    // The trailing space keeps the filter from matching longer command names that begin with rm;
    // no such command was issued.
    EXPECT_TRUE(shellCommands().filter(QStringLiteral("rm ")).isEmpty());
}

TEST_F(AndroidSyncBackendADBTest, CleanupNeverRemovesAFolderThatCouldNotBeRead)
{
    ASSERT_TRUE(fake.writeFile("Pair/A/photo.jpg", "p"));
    // The listing of A fails with no output, which must not be taken as an empty folder.
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/Pair/A/'" }, "", 1);
    off([&] { backend.cleanupEmptyRemoteDirectories("/sdcard/Pair/A", "/sdcard/Pair"); });
    EXPECT_TRUE(onPhone("Pair/A/photo.jpg"));
    // No command starting with rm was issued at all, so A was left alone rather than removed.
    EXPECT_TRUE(shellCommands().filter(QStringLiteral("rm")).isEmpty());
}

// Manifest

TEST_F(AndroidSyncBackendADBTest, SavedManifestLoadsBackAndLeavesNothingBehind)
{
    const SyncManifest first = manifestFor("HOST-A");
    const SyncManifest second = manifestFor("HOST-B");
    off([&] { backend.saveRemoteManifest(first, "/sdcard/Pair"); });
    // The manifest is stored at Pair/.velmora.sync as the manifest's own encoding.
    EXPECT_EQ(readPhone("Pair/.velmora.sync"), first.encode());
    off([&] { backend.saveRemoteManifest(second, "/sdcard/Pair"); });
    // The second save replaces the first, and Pair holds that one name only.
    EXPECT_EQ(entriesOf(fake.storageFilePath("Pair")), QStringList { ".velmora.sync" });
    EXPECT_EQ(off([&] { return backend.loadRemoteManifest("/sdcard/Pair"); }), std::optional(second));
    // Nothing is left in the private root once saving and loading are done.
    EXPECT_TRUE(privateFiles().isEmpty());
}

TEST_F(AndroidSyncBackendADBTest, AMissingOrUnreadableManifestLoadsAsNone)
{
    // A missing manifest and one that cannot be decoded both load as nullopt rather than throwing.
    EXPECT_EQ(off([&] { return backend.loadRemoteManifest("/sdcard/Pair"); }), std::nullopt);
    ASSERT_TRUE(fake.writeFile("Pair/.velmora.sync", "not json"));
    EXPECT_EQ(off([&] { return backend.loadRemoteManifest("/sdcard/Pair"); }), std::nullopt);
    EXPECT_TRUE(privateFiles().isEmpty());
}

} // namespace
