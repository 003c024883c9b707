/*
 * Tests iOSSyncBackend against SimulatedAppDevice, whose container maps device paths onto a local
 * folder, records the requests it serves and can be given faults for listings, paths, file info,
 * reads and write capacity. Each backend call goes through offMainThread, while the checks run
 * after it returns. The fixture adds a local folder for the computer side and a private folder the
 * backend is built with, checked empty after manifest work. The groups cover scans,
 * size-and-sample comparison, copies that keep the previous file on failure, deletion, clean-up of
 * emptied folders and the .velmora.sync manifest.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/SyncPrinting.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Sync/iOSSyncBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using Faults = SimulatedAFCFaults;

namespace {

// Byte i is first + i % 23, so pattern(3) is "abc" and the content repeats every 23 bytes.
QByteArray pattern(qint64 size, char first = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char(first + index % 23);
    return bytes;
}

// Two calls with the same host and version give equal manifests, which the manifest tests compare
// against what loads back.
SyncManifest manifestFor(const QString& host, int version = 1)
{
    SyncHostEntry entry;
    entry.macName = QStringLiteral("Studio");
    entry.deviceUDID = SimulatedAppDevice::udid;
    entry.remoteFolderPath = QStringLiteral("/Documents");
    entry.localFolderPath = QStringLiteral("/home/anna/Docs");
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30), Qt::UTC);
    entry.files.insert(
        QStringLiteral("a.txt"), SyncFileEntry { 3, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC) });
    SyncManifest manifest;
    manifest.version = version;
    manifest.hosts.insert(host, entry);
    return manifest;
}

// The iOS backend over the simulated device's app container, with a private folder of its own for the
// manifest's passage so that tests can see it left nothing there.
class iOSSyncBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_private.isValid());
        m_backend = std::make_unique<iOSSyncBackend>(m_device.connect(), m_private.filePath("private"));
    }

    // The backend is reset in TearDown, before the fixture's members are destroyed.
    void TearDown() override { m_backend.reset(); }

    QString localPath(const QString& name) const { return m_local.filePath(name); }

    void writeLocal(const QString& name, const QByteArray& bytes) const
    {
        // Missing parent folders are made first, so names such as "x/y/c.txt" can be written.
        QDir().mkpath(QFileInfo(localPath(name)).absolutePath());
        QFile file(localPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    std::optional<QByteArray> readLocal(const QString& name) const
    {
        QFile file(localPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    QStringList entriesOf(const QString& folder) const
    {
        // Hidden entries are listed too, sorted by name, without "." and "..".
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QStringList containerEntries(const QString& containerPath) const
    {
        return entriesOf(m_device.container->localPath(containerPath));
    }

    // What the private folder holds beyond the empty folders a copy may leave.
    QStringList privateFiles() const
    {
        QStringList files;
        const QString root = m_private.filePath("private");
        // Only names one level down, inside the private root's subfolders, are counted, so empty
        // subfolders add nothing.
        for (const QString& entry : entriesOf(root))
            files += entriesOf(root + "/" + entry);
        return files;
    }

    // Runs fn through offMainThread and returns its result.
    template <typename Fn> auto off(Fn fn) { return offMainThread(fn); }

    void setFaults(const std::function<void(Faults&)>& change) { m_device.container->changeFaults(change); }

    SimulatedAppDevice m_device;
    QTemporaryDir m_local;
    QTemporaryDir m_private;
    std::unique_ptr<iOSSyncBackend> m_backend;
};

// Scan

TEST_F(iOSSyncBackendTest, ScanListsFilesByRelativePathAndLeavesHiddenNamesOut)
{
    m_device.container->writeFile("/Documents/a.txt", "alpha");
    m_device.container->writeFile("/Documents/Photos/2024/beach.jpg", pattern(1234));
    m_device.container->writeFile("/Documents/.hidden.txt", "h");
    m_device.container->writeFile("/Documents/.thumbnails/t.jpg", "t");
    m_device.container->writeFile("/Documents/Photos/.velmora-AbCd1234", "partial");
    m_device.container->writeFile("/Documents/.velmora.sync", "{}");
    m_device.container->makeFolder("/Documents/empty");

    const SyncFileMap files = off([&] { return m_backend->scanDirectory("/Documents"); });

    // Only two entries: hidden files, contents of hidden folders, the prefixed partial file, the
    // manifest and the empty folder are all left out.
    EXPECT_EQ(QStringList(files.keyBegin(), files.keyEnd()).size(), 2);
    ASSERT_TRUE(files.contains("a.txt"));
    ASSERT_TRUE(files.contains("Photos/2024/beach.jpg"));
    EXPECT_EQ(files["a.txt"].size, 5);
    EXPECT_EQ(files["Photos/2024/beach.jpg"].size, 1234);
    const QDateTime written
        = QFileInfo(m_device.container->localPath("/Documents/a.txt")).lastModified().toUTC();
    // The entry's date must be within one second of the container file's modification time.
    EXPECT_LE(qAbs(files["a.txt"].modifiedDate.msecsTo(written)), 1000);
}

TEST_F(iOSSyncBackendTest, FoldersWithNothingToSyncScanEmpty)
{
    m_device.container->makeFolder("/Documents/only/folders");
    m_device.container->writeFile("/Documents/.secret", "s");
    EXPECT_TRUE(off([&] { return m_backend->scanDirectory("/Documents"); }).isEmpty());
}

TEST_F(iOSSyncBackendTest, AFileWithoutDateIsEnteredAtTheEpoch)
{
    m_device.container->writeFile("/Documents/undated.txt", "abc");
    setFaults([](Faults& faults) {
        // The file info gives only type and size, with no modification time, so the entry falls
        // back to the epoch.
        faults.fileInfo["/Documents/undated.txt"] = { "st_ifmt", "S_IFREG", "st_size", "3" };
    });
    const SyncFileMap files = off([&] { return m_backend->scanDirectory("/Documents"); });
    EXPECT_EQ(files.value("undated.txt"), (SyncFileEntry { 3, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) }));
}

TEST_F(iOSSyncBackendTest, AFolderThatCannotBeListedFailsTheWholeScan)
{
    m_device.container->writeFile("/Documents/a.txt", "a");
    m_device.container->writeFile("/Documents/deep/er/b.txt", "b");
    setFaults(
        [](Faults& faults) { faults.listingStatuses["/Documents/deep/er"] = Faults::permissionDenied; });
    // A refused listing deep down throws for the whole scan instead of returning a partial map.
    EXPECT_THROW(off([&] { return m_backend->scanDirectory("/Documents"); }), VelmoraError);
}

TEST_F(iOSSyncBackendTest, LinksAreNeitherScannedNorGoneThrough)
{
    m_device.container->writeFile("/Documents/a.txt", "a");
    m_device.container->writeFile("/Library/Preferences/secret.plist", "s");
    // A folder link and a file link inside /Documents, both leading outside it in the container.
    ASSERT_TRUE(QFile::link(m_device.container->localPath("/Library/Preferences"),
        m_device.container->localPath("/Documents/prefs")));
    ASSERT_TRUE(QFile::link(m_device.container->localPath("/Library/Preferences/secret.plist"),
        m_device.container->localPath("/Documents/secret.plist")));
    writeLocal("x.plist", "x");

    EXPECT_EQ(off([&] { return m_backend->scanDirectory("/Documents"); }).keys(), QStringList { "a.txt" });

    // Uploads through the folder link or onto the file link, deletion and download through a link
    // all throw.
    EXPECT_THROW(
        off([&] { m_backend->uploadFile(localPath("x.plist"), "/Documents/prefs/secret.plist", {}); }),
        VelmoraError);
    EXPECT_THROW(off([&] { m_backend->uploadFile(localPath("x.plist"), "/Documents/secret.plist", {}); }),
        VelmoraError);
    EXPECT_THROW(off([&] { m_backend->deleteRemoteFile("/Documents/prefs/secret.plist"); }), VelmoraError);
    EXPECT_THROW(
        off([&] { m_backend->downloadFile("/Documents/prefs/secret.plist", localPath("s"), 1, {}); }),
        VelmoraError);
    // The file the links lead to is left unchanged.
    EXPECT_EQ(m_device.container->readFile("/Library/Preferences/secret.plist"), QByteArray("s"));
}

// Content comparison

TEST_F(iOSSyncBackendTest, ComparisonBySizeAndSample)
{
    const QByteArray base = pattern(10000);
    QByteArray laterChange = base;
    laterChange[9000] = '#';
    QByteArray earlyChange = base;
    earlyChange[100] = '#';
    // Each row gives both files, the expected result, and whether the device file is read at all.
    const struct {
        const char* name;
        QByteArray local;
        QByteArray remote;
        bool matching;
        bool readsDevice;
    } cases[] = {
        { "two empty files", "", "", true, false },
        { "10 and 11 bytes", "0123456789", "0123456789a", false, false },
        { "equal", base, base, true, true },
        { "differing past the sample", base, laterChange, true, true },
        { "differing inside the sample", base, earlyChange, false, true },
        { "short and equal", "short", "short", true, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        writeLocal("local.bin", row.local);
        m_device.container->writeFile("/Documents/remote.bin", row.remote);
        // Cleared so that only this comparison's requests are counted.
        m_device.container->clearRequests();
        const bool matching = off([&] {
            return m_backend->areFilesMatching(
                localPath("local.bin"), "/Documents/remote.bin", row.local.size(), row.remote.size());
        });
        EXPECT_EQ(matching, row.matching);
        // Sizes that differ, or two empty files, are decided without reading the device; a change
        // at byte 9000 lies past the sample and is not seen, while one at byte 100 is.
        EXPECT_EQ(m_device.container->requests("FileRead").isEmpty(), !row.readsDevice);
        // Each device read asks for at most 4096 bytes.
        for (const SimulatedAFCServer::Request& read : m_device.container->requests("FileRead"))
            EXPECT_LE(read.length, 4096);
    }
}

TEST_F(iOSSyncBackendTest, ComparisonIsFalseWhenEitherSideCannotBeRead)
{
    m_device.container->writeFile("/Documents/remote.bin", "same");
    // A missing local file gives false rather than an exception.
    EXPECT_FALSE(off([&] {
        return m_backend->areFilesMatching(localPath("missing.bin"), "/Documents/remote.bin", 4, 4);
    }));
    writeLocal("local.bin", "same");
    setFaults(
        [](Faults& faults) { faults.pathStatuses["/Documents/remote.bin"] = Faults::permissionDenied; });
    // A refused device path also gives false rather than an exception.
    EXPECT_FALSE(off(
        [&] { return m_backend->areFilesMatching(localPath("local.bin"), "/Documents/remote.bin", 4, 4); }));
}

// Copies

TEST_F(iOSSyncBackendTest, DownloadMakesTheMissingLocalFolders)
{
    m_device.container->writeFile("/Documents/a/b/c.txt", "content");
    std::vector<std::pair<qint64, qint64>> reports;
    off([&] {
        m_backend->downloadFile("/Documents/a/b/c.txt", localPath("x/y/c.txt"), 7,
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    });
    EXPECT_EQ(readLocal("x/y/c.txt"), QByteArray("content"));
    // The last progress report is 7 of 7, the size that was passed in.
    EXPECT_EQ(reports.back(), std::make_pair(qint64(7), qint64(7)));
}

TEST_F(iOSSyncBackendTest, AFailedDownloadLeavesThePreviousFileAndNothingElse)
{
    writeLocal("song.m4a", "previous");
    m_device.container->writeFile("/Documents/song.m4a", pattern(3 * 1048576));
    setFaults([](Faults& faults) {
        // The device read fails once the first 1048576 bytes have been read.
        faults.readFailures["/Documents/song.m4a"] = { 1048576, Faults::ioError };
    });
    EXPECT_THROW(
        off([&] { m_backend->downloadFile("/Documents/song.m4a", localPath("song.m4a"), 3 * 1048576, {}); }),
        VelmoraError);
    EXPECT_EQ(readLocal("song.m4a"), QByteArray("previous"));
    // Besides the untouched previous file, nothing is left in the local folder.
    EXPECT_EQ(entriesOf(m_local.path()), QStringList { "song.m4a" });
}

TEST_F(iOSSyncBackendTest, UploadAsksOnlyForTheImmediateFolder)
{
    writeLocal("report.txt", "report");
    // A file at the container root asks for no folder; /A/B/report.txt asks for /A/B only, never
    // /A.
    const struct {
        const char* remotePath;
        QStringList folderRequests;
    } cases[] = {
        { "/report.txt", {} },
        { "/A/B/report.txt", { "/A/B" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.remotePath);
        m_device.container->clearRequests();
        off([&] { m_backend->uploadFile(localPath("report.txt"), row.remotePath, {}); });
        QStringList requested;
        for (const SimulatedAFCServer::Request& request : m_device.container->requests("MakeDirectory"))
            requested.append(request.path);
        EXPECT_EQ(requested, row.folderRequests);
        EXPECT_EQ(m_device.container->readFile(row.remotePath), QByteArray("report"));
    }
}

TEST_F(iOSSyncBackendTest, AnUploadWhoseFolderRequestFailsStillSendsIntoAnExistingFolder)
{
    writeLocal("report.txt", "report");
    m_device.container->makeFolder("/A/B");
    // Every request that names the folder itself is refused.
    setFaults([](Faults& faults) { faults.pathStatuses["/A/B"] = Faults::permissionDenied; });
    off([&] { m_backend->uploadFile(localPath("report.txt"), "/A/B/report.txt", {}); });
    // The one folder request is refused, yet the file still lands in the folder that already
    // exists.
    EXPECT_EQ(m_device.container->requests("MakeDirectory").size(), 1);
    EXPECT_EQ(m_device.container->readFile("/A/B/report.txt"), QByteArray("report"));
}

TEST_F(iOSSyncBackendTest, AFailedUploadLeavesThePreviousDeviceFileAndNoOtherVisibleName)
{
    writeLocal("song.m4a", pattern(3 * 1048576));
    m_device.container->writeFile("/Documents/song.m4a", "previous");
    // Writes stop after 1 MiB of a 3 MiB upload.
    setFaults([](Faults& faults) { faults.writeCapacity = 1048576; });
    std::vector<std::pair<qint64, qint64>> reports;
    EXPECT_THROW(off([&] {
        m_backend->uploadFile(localPath("song.m4a"), "/Documents/song.m4a",
            [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    }),
        VelmoraError);
    EXPECT_EQ(m_device.container->readFile("/Documents/song.m4a"), QByteArray("previous"));
    setFaults([](Faults& faults) { faults.writeCapacity.reset(); });
    // With writes allowed again, a scan shows only song.m4a, so no other visible name was left
    // beside it.
    EXPECT_EQ(off([&] { return m_backend->scanDirectory("/Documents"); }).keys(), QStringList { "song.m4a" });
}

// Deletion and clean-up

TEST_F(iOSSyncBackendTest, DeleteRemovesTheFileAndFailsForAMissingOne)
{
    m_device.container->writeFile("/Documents/a.txt", "a");
    off([&] { m_backend->deleteRemoteFile("/Documents/a.txt"); });
    EXPECT_FALSE(m_device.container->exists("/Documents/a.txt"));
    // A second delete of the same file throws because it is gone.
    EXPECT_THROW(off([&] { m_backend->deleteRemoteFile("/Documents/a.txt"); }), VelmoraError);
}

TEST_F(iOSSyncBackendTest, DeleteNeverRemovesAFolder)
{
    m_device.container->writeFile("/Documents/a.txt/inside.txt", "i");
    // The path is a folder holding a file, so the delete throws and the file inside stays.
    EXPECT_THROW(off([&] { m_backend->deleteRemoteFile("/Documents/a.txt"); }), VelmoraError);
    EXPECT_EQ(m_device.container->readFile("/Documents/a.txt/inside.txt"), QByteArray("i"));
}

TEST_F(iOSSyncBackendTest, AFileTakesTheDateItIsGivenAndItsEntryShowsIt)
{
    m_device.container->writeFile("/Documents/Sub/a.txt", "abc");
    // The date includes milliseconds, which the entry must keep exactly.
    const QDateTime date = QDateTime(QDate(2024, 5, 1), QTime(8, 0, 12, 345), Qt::UTC);
    EXPECT_TRUE(off([&] { return m_backend->setModifiedDate("/Documents/Sub/a.txt", date); }));
    EXPECT_EQ(off([&] { return m_backend->fileEntry("/Documents/Sub/a.txt"); }),
        std::optional(SyncFileEntry { 3, date }));
    EXPECT_EQ(off([&] { return m_backend->scanDirectory("/Documents"); }).value("Sub/a.txt"),
        (SyncFileEntry { 3, date }));
    // A folder has no file entry, nor does a missing path, and a missing path takes no date.
    EXPECT_EQ(off([&] { return m_backend->fileEntry("/Documents/Sub"); }), std::nullopt);
    EXPECT_EQ(off([&] { return m_backend->fileEntry("/Documents/none.txt"); }), std::nullopt);
    EXPECT_FALSE(off([&] { return m_backend->setModifiedDate("/Documents/none.txt", date); }));
}

TEST_F(iOSSyncBackendTest, CleanupRemovesEmptiedFoldersUpToTheRoot)
{
    const struct {
        const char* name;
        QStringList files; // below the container root
        QStringList folders;
        QString path;
        QString root;
        QStringList remaining; // folders expected afterwards
    } cases[] = {
        { "the root itself, empty", {}, { "/Docs" }, "/Docs", "/Docs/", { "/Docs" } },
        { "B then A", {}, { "/Docs/A/B" }, "/Docs/A/B", "/Docs", { "/Docs" } },
        { "A holds another file", { "/Docs/A/keep.txt" }, { "/Docs/A/B" }, "/Docs/A/B", "/Docs",
            { "/Docs", "/Docs/A" } },
        { "A holds a hidden file", { "/Docs/A/.keep" }, { "/Docs/A/B" }, "/Docs/A/B", "/Docs",
            { "/Docs", "/Docs/A" } },
        { "outside the root", {}, { "/Docs", "/Other/A" }, "/Other/A", "/Docs",
            { "/Docs", "/Other", "/Other/A" } },
        { "a root that is a name prefix", {}, { "/Docs", "/DocsOld/A" }, "/DocsOld/A", "/Docs",
            { "/Docs", "/DocsOld", "/DocsOld/A" } },
        { "the container root", {}, { "/X/Y" }, "/X/Y", "/", {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The container is emptied before each row, so rows do not share folders.
        for (const QString& entry : containerEntries("/"))
            QDir(m_device.container->localPath("/" + entry)).removeRecursively();
        for (const QString& folder : row.folders)
            m_device.container->makeFolder(folder);
        for (const QString& file : row.files)
            m_device.container->writeFile(file, "x");
        off([&] { m_backend->cleanupEmptyRemoteDirectories(row.path, row.root); });
        // Every folder any row may make is checked, to be present exactly when the row lists it.
        for (const QString& folder :
            { "/Docs", "/Docs/A", "/Docs/A/B", "/Other", "/Other/A", "/DocsOld", "/DocsOld/A", "/X", "/X/Y" })
            EXPECT_EQ(m_device.container->exists(folder), row.remaining.contains(folder))
                << folder.toStdString();
    }
}

TEST_F(iOSSyncBackendTest, CleanupStopsAtAFolderThatCannotBeListed)
{
    m_device.container->makeFolder("/Docs/A/B");
    setFaults([](Faults& faults) { faults.listingStatuses["/Docs/A"] = Faults::permissionDenied; });
    off([&] { m_backend->cleanupEmptyRemoteDirectories("/Docs/A/B", "/Docs"); });
    // B goes, but A cannot be listed, so A and everything above it stay.
    EXPECT_FALSE(m_device.container->exists("/Docs/A/B"));
    EXPECT_TRUE(m_device.container->exists("/Docs/A"));
}

// Manifest

TEST_F(iOSSyncBackendTest, SavedManifestLoadsBackAndIsTheOnlyFileWritten)
{
    m_device.container->makeFolder("/Documents");
    const SyncManifest manifest = manifestFor("HOST-A", 2);
    off([&] { m_backend->saveRemoteManifest(manifest, "/Documents"); });
    // Saving leaves only the manifest in /Documents, with bytes equal to the manifest's encoding.
    EXPECT_EQ(containerEntries("/Documents"), QStringList { ".velmora.sync" });
    EXPECT_EQ(m_device.container->readFile("/Documents/.velmora.sync"), manifest.encode());
    EXPECT_EQ(off([&] { return m_backend->loadRemoteManifest("/Documents"); }), std::optional(manifest));
    EXPECT_TRUE(privateFiles().isEmpty());
}

TEST_F(iOSSyncBackendTest, ManifestAtTheContainerRoot)
{
    const SyncManifest manifest = manifestFor("HOST-A");
    off([&] { m_backend->saveRemoteManifest(manifest, "/"); });
    EXPECT_TRUE(m_device.container->exists("/.velmora.sync"));
    EXPECT_EQ(off([&] { return m_backend->loadRemoteManifest("/"); }), std::optional(manifest));
}

TEST_F(iOSSyncBackendTest, AMissingOrUnreadableManifestLoadsAsNone)
{
    m_device.container->makeFolder("/Documents");
    EXPECT_EQ(off([&] { return m_backend->loadRemoteManifest("/Documents"); }), std::nullopt);
    // A missing manifest, or JSON that decodes to no manifest, loads as none rather than throwing.
    m_device.container->writeFile("/Documents/.velmora.sync", "{\"hosts\": {}}");
    EXPECT_EQ(off([&] { return m_backend->loadRemoteManifest("/Documents"); }), std::nullopt);
    EXPECT_TRUE(privateFiles().isEmpty());
}

TEST_F(iOSSyncBackendTest, AFailedManifestUploadThrowsAndLeavesTheOldManifestAndNoTemporaryFile)
{
    m_device.container->writeFile("/Documents/.velmora.sync", manifestFor("HOST-A").encode().value());
    // No byte can be written, so the upload fails at once.
    setFaults([](Faults& faults) { faults.writeCapacity = 0; });
    EXPECT_THROW(
        off([&] { m_backend->saveRemoteManifest(manifestFor("HOST-B"), "/Documents"); }), VelmoraError);
    setFaults([](Faults& faults) { faults.writeCapacity.reset(); });
    // The HOST-A manifest that was there before loads back unchanged.
    EXPECT_EQ(off([&] { return m_backend->loadRemoteManifest("/Documents"); }),
        std::optional(manifestFor("HOST-A")));
    EXPECT_TRUE(privateFiles().isEmpty());
}

} // namespace
