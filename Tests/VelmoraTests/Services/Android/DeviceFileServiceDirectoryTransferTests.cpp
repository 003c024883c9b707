// Folder uploads and downloads: over MTP against the simulated phone, and in Turbo Mode through one
// "adb pull" of the whole folder with the item-by-item fall-back.

#include "DeviceFileServiceTransferTestSupport.h"

using namespace DeviceFileServiceTesting;
using namespace std::chrono_literals;

namespace {

// Builds a record in the field order of TransferProgress. The last two fields default to 0, so
// progress(2, 1, 150, 100) is a between-files report with no file in flight.
TransferProgress progress(qint64 totalFiles, qint64 completedFiles, qint64 totalBytes, qint64 completedBytes,
    qint64 currentFileBytes = 0, qint64 currentFileTotal = 0)
{
    return { totalFiles, completedFiles, totalBytes, completedBytes, currentFileBytes, currentFileTotal };
}

// Shared fixture for the folder tests. It provides the simulated phone with its storage, root and
// dcim handles, the mtp and turbo devices, and the tool double named fake.
class DeviceFileServiceDirectoryTransferTest : public TransferFixture {
protected:
    // The handles of the phone's objects in the order they were made, as "path" strings.
    std::vector<std::string> phoneObjectsInOrder() const
    {
        // Pairs are sorted by handle first. Handles are unique, so the path never breaks a tie and
        // the result lists objects in handle order.
        std::vector<std::pair<std::uint32_t, std::string>> found;
        // A std::function rather than a plain lambda, so that walk can call itself for each
        // subfolder.
        const std::function<void(std::uint32_t, const std::string&)> walk
            = [&](std::uint32_t parent, const std::string& prefix) {
                  for (const std::uint32_t child : phone.children(storage, parent)) {
                      const std::string path = prefix + phone.object(child)->name;
                      found.emplace_back(child, path);
                      walk(child, path + "/");
                  }
              };
        // Starting from root with an empty prefix gives top-level names without a leading slash,
        // such as "DCIM", then "DCIM/Photos".
        walk(root, "");
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (const auto& entry : found)
            paths.push_back(entry.second);
        return paths;
    }

    // The local folder Photos: a/b.jpg (100 bytes) and c.jpg (50 bytes).
    QString photosFolder()
    {
        // Two files and 150 bytes in all, which is where the 2 and 150 in the progress records
        // below come from.
        localFile("Photos/a/b.jpg", pattern(100));
        localFile("Photos/c.jpg", pattern(50));
        return local.filePath("Photos");
    }
};

// ---- Folder uploads ----

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadRecreatesTheTreeFoldersFirstInPathOrder)
{
    FolderReports reports;
    const QString folder = photosFolder();
    EXPECT_EQ(failureOf([&] { service().uploadDirectory(folder, "/sdcard/DCIM", mtp, reports.callback()); }),
        nullptr);

    // Sorted by handle, this shows the folder a and its b.jpg were made before c.jpg. Both folders
    // were created before any file inside them.
    EXPECT_EQ(phoneObjectsInOrder(),
        std::vector<std::string>(
            { "DCIM", "DCIM/Photos", "DCIM/Photos/a", "DCIM/Photos/a/b.jpg", "DCIM/Photos/c.jpg" }));
    EXPECT_EQ(phoneContent("DCIM/Photos/a/b.jpg"), pattern(100));
    EXPECT_EQ(phoneContent("DCIM/Photos/c.jpg"), pattern(50));

    const std::vector<TransferProgress> seen = reports.reports();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), progress(2, 0, 150, 0));
    // Whatever the file's own reports, each finished file is reported with the counts of the files so far.
    const auto at
        = [&](const TransferProgress& record) { return std::find(seen.begin(), seen.end(), record); };
    // While b.jpg is in flight the completed counts stay 0, and the file's own fields show 100 of
    // 100.
    EXPECT_NE(at(progress(2, 0, 150, 0, 100, 100)), seen.end());
    // The between-files record after b.jpg must come before c.jpg's own 50-of-50 report.
    EXPECT_LT(at(progress(2, 1, 150, 100)), at(progress(2, 1, 150, 100, 50, 50)));
    EXPECT_EQ(seen.back(), progress(2, 2, 150, 150));
    // The totals are fixed from the first report on, whatever the point in the run.
    for (const TransferProgress& record : seen) {
        EXPECT_EQ(record.totalFiles, 2);
        EXPECT_EQ(record.totalBytes, 150);
    }
}

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadIntoTheStorageRoot)
{
    const QString folder = photosFolder();
    // A parent of "/" places the folder directly under the storage root.
    EXPECT_EQ(failureOf([&] { service().uploadDirectory(folder, "/", mtp, {}); }), nullptr);
    EXPECT_EQ(phoneContent("Photos/a/b.jpg"), pattern(100));
    EXPECT_EQ(phoneContent("Photos/c.jpg"), pattern(50));
}

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadOfEmptyFoldersAndHiddenFiles)
{
    ASSERT_TRUE(QDir().mkpath(local.filePath("Empty/x/y")));
    ASSERT_TRUE(QDir().mkpath(local.filePath("Empty/z")));
    FolderReports reports;
    EXPECT_EQ(failureOf([&] {
        service().uploadDirectory(local.filePath("Empty"), "/sdcard/DCIM/", mtp, reports.callback());
    }),
        nullptr);
    // A tree with folders but no files gives a single all-zero report. The empty folders are still
    // made on the phone, as the next two checks show.
    EXPECT_EQ(reports.reports(), std::vector<TransferProgress>({ progress(0, 0, 0, 0) }));
    EXPECT_TRUE(phone.find(storage, "DCIM/Empty/x/y"));
    EXPECT_TRUE(phone.find(storage, "DCIM/Empty/z"));

    // A dot-file and a file three folders deep are sent like any other.
    localFile("Hidden/.config", "secret-ish");
    localFile("Hidden/y/x/z.txt", "deep");
    EXPECT_EQ(
        failureOf([&] { service().uploadDirectory(local.filePath("Hidden"), "/sdcard/DCIM", mtp, {}); }),
        nullptr);
    EXPECT_EQ(phoneContent("DCIM/Hidden/.config"), "secret-ish");
    EXPECT_EQ(phoneContent("DCIM/Hidden/y/x/z.txt"), "deep");
}

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadFileGivenAFolderReportsBytesOfTheWhole)
{
    ByteReports reports;
    const QString folder = photosFolder();
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(folder, "/sdcard/DCIM", mtp, reports.callback()); }), nullptr);
    EXPECT_EQ(phoneContent("DCIM/Photos/c.jpg"), pattern(50));
    const std::vector<ByteReports::Report> seen = reports.reports();
    ASSERT_FALSE(seen.empty());
    // uploadFile on a folder reports bytes against the 150 bytes of the whole tree, from 0 to 150.
    EXPECT_EQ(seen.front(), ByteReports::Report(0, 150));
    EXPECT_EQ(seen.back(), ByteReports::Report(150, 150));

    // A folder without files reports against a total of 1.
    ASSERT_TRUE(QDir().mkpath(local.filePath("Nothing")));
    reports.clear();
    EXPECT_EQ(failureOf([&] {
        service().uploadFile(local.filePath("Nothing"), "/sdcard/DCIM", mtp, reports.callback());
    }),
        nullptr);
    // With no files the total is 1, not 0, and only the starting report (0, 1) is made.
    EXPECT_EQ(reports.reports(), std::vector<ByteReports::Report>({ { 0, 1 } }));
}

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadFailures)
{
    const QString folder = photosFolder();
    // reportsFirst tells whether the opening progress record is sent before the failure. A missing
    // local folder fails before any report; the other two rows fail after it.
    const struct {
        const char* name;
        QString localPath;
        QString parent;
        std::function<void()> setUp;
        QString description;
        bool reportsFirst;
    } cases[] = {
        { "local folder missing", local.filePath("Nope"), "/sdcard/DCIM", [] {},
            "File I/O error: Cannot enumerate " + local.filePath("Nope"), false },
        { "phone folder missing", folder, "/sdcard/Nope", [] {},
            "File I/O error: Folder not found: /sdcard/Nope", true },
        { "first file refused", folder, "/sdcard/DCIM",
            [&] { phone.injectFault(MTPOperationCode::sendObject, Fault::errorResponse); },
            "MTP Transport error: SendObject failed: 0x2002", true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Only the third row injects a fault. The first two fail on a missing path.
        row.setUp();
        FolderReports reports;
        EXPECT_EQ(descriptionOf(failureOf([&] {
            service().uploadDirectory(row.localPath, row.parent, mtp, reports.callback());
        })),
            row.description);
        const std::vector<TransferProgress> seen = reports.reports();
        EXPECT_EQ(seen.empty(), !row.reportsFirst);
        if (row.reportsFirst && !seen.empty()) {
            EXPECT_EQ(seen.front(), progress(2, 0, 150, 0));
        }
        // No row ever counts a file as completed.
        for (const TransferProgress& record : seen)
            EXPECT_EQ(record.completedFiles, 0);
        // Nothing after the failing file was sent.
        EXPECT_FALSE(phone.find(storage, "DCIM/Photos/c.jpg"));
    }
}

TEST_F(DeviceFileServiceDirectoryTransferTest, CancellingBetweenFilesStopsBeforeTheNextOne)
{
    const QString folder = photosFolder();
    std::stop_source stop;
    FolderReports reports;
    const std::exception_ptr failure = failureOf([&] {
        service().uploadDirectory(folder, "/sdcard/DCIM", mtp,
            reports.callback([&](const TransferProgress& record) {
                // The stop is requested from the report that follows b.jpg. The service sees the
                // token before starting c.jpg and ends with a cancellation.
                if (record.completedFiles == 1)
                    stop.request_stop();
            }),
            stop.get_token());
    });
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    EXPECT_TRUE(phone.find(storage, "DCIM/Photos/a/b.jpg"));
    EXPECT_FALSE(phone.find(storage, "DCIM/Photos/c.jpg"));
}

TEST_F(DeviceFileServiceDirectoryTransferTest, UploadInTurboModeCreatesFoldersAndPushesEachFile)
{
    // Turbo Mode checks that the parent folder exists on the device, so DCIM is made in the tool's
    // storage first.
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    const QString folder = photosFolder();
    EXPECT_EQ(failureOf([&] { service().uploadDirectory(folder, "/sdcard/DCIM", turbo, {}); }), nullptr);
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/Photos/a/b.jpg")), pattern(100));
    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/Photos/c.jpg")), pattern(50));
    Invocations commands;
    for (const QStringList& invocation : fake.invocations()) {
        // Invocations whose second element is "stat" are left out, so only the folder-making,
        // listing and push commands are compared.
        if (invocation.value(1) != "stat")
            commands.append(invocation);
    }
    // Each mkdir first tests that its parent exists and exits with its own status otherwise.
    // Folders are made parent first, and each folder's listing comes just before the pushes into
    // it.
    EXPECT_EQ(commands,
        Invocations({
            { "shell", "[ -d '/sdcard/DCIM' ] || exit 20; mkdir -p '/sdcard/DCIM/Photos'" },
            { "shell", "[ -d '/sdcard/DCIM/Photos' ] || exit 20; mkdir -p '/sdcard/DCIM/Photos/a'" },
            // One listing per folder tells which names are free.
            { "shell", "TZ=UTC ls -la '/sdcard/DCIM/Photos/a/'" },
            { "push", folder + "/a/b.jpg", "/sdcard/DCIM/Photos/a/b.jpg" },
            { "shell", "TZ=UTC ls -la '/sdcard/DCIM/Photos/'" },
            { "push", folder + "/c.jpg", "/sdcard/DCIM/Photos/c.jpg" },
        }));
    // Turbo Mode made no MTP transport at all.
    EXPECT_EQ(transportsMade, 0);
}

// A link may lead anywhere on this computer: "adb push" of a link to a folder would copy the whole tree
// it points to. Neither route sends links.
TEST_F(DeviceFileServiceDirectoryTransferTest, LinksInsideAnUploadedFolderAreSkippedOnBothRoutes)
{
    localFile("Outside/private.txt", "not for the phone");
    localFile("Photos/c.jpg", "ccc");
    ASSERT_TRUE(QFile::link(local.filePath("Outside/private.txt"), local.filePath("Photos/file-link.txt")));
    ASSERT_TRUE(QFile::link(local.filePath("Outside"), local.filePath("Photos/folder-link")));
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    // The same local tree is sent over MTP and then through the tool. Each route is checked for
    // the same progress and log lines.
    for (const DeviceInfo& device : { mtp, turbo }) {
        SCOPED_TRACE(rawValue(device.protocolMode).toStdString());
        MessageCapture capture;
        FolderReports reports;
        EXPECT_EQ(failureOf([&] {
            service().uploadDirectory(local.filePath("Photos"), "/sdcard/DCIM", device, reports.callback());
        }),
            nullptr);
        ASSERT_FALSE(reports.reports().empty());
        // Only c.jpg counts: 1 file of 3 bytes. Neither link adds to the totals.
        EXPECT_EQ(reports.reports().front(), progress(1, 0, 3, 0));
        EXPECT_EQ(reports.reports().back(), progress(1, 1, 3, 3));
        // One log line per skipped link, the file link first.
        EXPECT_EQ(capture.texts("com.brantholm.velmora.transfer"),
            QStringList({ "Skipped symbolic link " + local.filePath("Photos/file-link.txt"),
                "Skipped symbolic link " + local.filePath("Photos/folder-link") }));
    }
    // The phone and the tool's storage each end up holding only c.jpg, and the tool was asked for
    // one push.
    EXPECT_EQ(
        phoneObjectsInOrder(), std::vector<std::string>({ "DCIM", "DCIM/Photos", "DCIM/Photos/c.jpg" }));
    EXPECT_EQ(treeOf(fake.storageFilePath("DCIM/Photos")), QStringList({ "c.jpg=ccc" }));
    Invocations pushes;
    for (const QStringList& invocation : fake.invocations()) {
        if (invocation.value(0) == "push")
            pushes.append(invocation);
    }
    EXPECT_EQ(
        pushes, Invocations({ { "push", local.filePath("Photos/c.jpg"), "/sdcard/DCIM/Photos/c.jpg" } }));
}

// ---- Folder downloads, item by item ----

class DeviceFileServiceFolderDownloadTest : public DeviceFileServiceDirectoryTransferTest {
protected:
    // Builds Album in DCIM: a file "a" of 10 bytes and a subfolder b holding c.txt of 8 bytes.
    DeviceFileServiceFolderDownloadTest()
    {
        album = phone.addFolder(storage, dcim, "Album");
        phone.addFile(storage, album, "a", toBytes("0123456789"));
        const std::uint32_t b = phone.addFolder(storage, album, "b");
        phone.addFile(storage, b, "c.txt", toBytes("inside b"));
    }

    // Carries the Album handle, so the service can list the folder through MTP.
    FileItem albumItem() const { return phoneItem("/sdcard/DCIM/Album", 0, album, true); }

    std::uint32_t album = 0;
};

TEST_F(DeviceFileServiceFolderDownloadTest, ItemByItemCopiesTheTreeAndReportsEachChild)
{
    FolderReports reports;
    const QString destination = local.filePath("Here");
    EXPECT_EQ(
        failureOf([&] { service().downloadDirectory(albumItem(), destination, mtp, reports.callback()); }),
        nullptr);
    EXPECT_EQ(treeOf(destination), QStringList({ "a=0123456789", "b/", "b/c.txt=inside b" }));
    // The subfolder is copied without reports of its own.
    EXPECT_EQ(reports.reports(),
        std::vector<TransferProgress>(
            { progress(2, 0, 10, 0), progress(2, 1, 10, 10), progress(2, 2, 10, 10) }));
}

TEST_F(DeviceFileServiceFolderDownloadTest, ItemByItemMergesIntoWhatIsThere)
{
    localFile("Here/a", "old");
    localFile("Here/keep.txt", "mine");
    localFile("Here/b/mine.txt", "also mine");
    EXPECT_EQ(failureOf([&] { service().downloadDirectory(albumItem(), local.filePath("Here"), mtp, {}); }),
        nullptr);
    // Existing files of the same name are overwritten, and files the phone lacks, like keep.txt
    // and b/mine.txt, are left in place.
    EXPECT_EQ(treeOf(local.filePath("Here")),
        QStringList({ "a=0123456789", "b/", "b/c.txt=inside b", "b/mine.txt=also mine", "keep.txt=mine" }));
}

TEST_F(DeviceFileServiceFolderDownloadTest, EmptyFolderReportsZerosAndSucceeds)
{
    phone.addFolder(storage, dcim, "Empty");
    FolderReports reports;
    EXPECT_EQ(failureOf([&] {
        // The item has no handle (std::nullopt), so the folder is found by its path.
        service().downloadDirectory(phoneItem("/sdcard/DCIM/Empty", 0, std::nullopt, true),
            local.filePath("E"), mtp, reports.callback());
    }),
        nullptr);
    // An empty folder gives one all-zero report, and the local folder is still made.
    EXPECT_EQ(reports.reports(), std::vector<TransferProgress>({ progress(0, 0, 0, 0) }));
    EXPECT_TRUE(QFileInfo(local.filePath("E")).isDir());
}

TEST_F(DeviceFileServiceFolderDownloadTest, ListingThatFailsFailsTheDownload)
{
    const std::exception_ptr failure = failureOf([&] {
        service().downloadDirectory(
            phoneItem("/sdcard/DCIM/Gone", 0, std::nullopt, true), local.filePath("G"), mtp, {});
    });
    // Gone was never added to the phone, so the path lookup fails before anything is copied.
    EXPECT_EQ(descriptionOf(failure), "File I/O error: Folder not found: /sdcard/DCIM/Gone");
}

// Names come from the phone: none may place a file outside the chosen folder. The listing leaves such
// entries out, and the rest of the folder is copied.
TEST_F(DeviceFileServiceFolderDownloadTest, UnsafeNamesFromThePhoneGoNowhere)
{
    const std::string names[]
        = { "..", ".", "", "x/../../escaped", "../escaped", std::string("nul\0name", 8) };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each name gets its own responder under the serial "EVIL", so one bad entry never affects
        // the next run.
        SimulatedMTPResponder evil;
        const std::uint32_t evilStorage = evil.addStorage("Internal shared storage", 1'000'000, 1'000'000);
        const std::uint32_t folder = evil.addFolder(evilStorage, root, "Folder");
        evil.addFile(evilStorage, folder, name, toBytes("evil"));
        evil.addFile(evilStorage, folder, "good.txt", toBytes("good"));
        phones["EVIL"] = &evil;
        const QString destination = local.filePath("inner/target");
        FolderReports reports;
        EXPECT_EQ(failureOf([&] {
            service().downloadDirectory(phoneItem("/sdcard/Folder", 0, std::nullopt, true), destination,
                androidDevice(ProtocolMode::mtp, "EVIL"), reports.callback());
        }),
            nullptr);
        // The whole local folder is listed, which shows that nothing landed outside inner/target.
        EXPECT_EQ(
            treeOf(local.path()), QStringList({ "inner/", "inner/target/", "inner/target/good.txt=good" }));
        ASSERT_FALSE(reports.reports().empty());
        // Only good.txt counts: 1 file of 4 bytes. The bad entry is neither copied nor counted.
        EXPECT_EQ(reports.reports().back(), progress(1, 1, 4, 4));
        // Unregisters the responder and removes the copy, so the next name starts clean.
        phones.erase("EVIL");
        QDir(local.filePath("inner")).removeRecursively();
    }
}

TEST_F(DeviceFileServiceFolderDownloadTest, FailingFileEndsTheDownloadAndKeepsWhatWasCopied)
{
    // The cut-short container makes the first GetObject fail. That call is for "a", so nothing is
    // copied and only the opening report is seen.
    phone.injectFault(MTPOperationCode::getObject, Fault::truncatedContainer);
    FolderReports reports;
    // "a" fails first: nothing of it is left.
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service().downloadDirectory(albumItem(), local.filePath("Here"), mtp, reports.callback());
    })),
        "MTP Transport error: MTP container ended after 22 of 30 bytes");
    EXPECT_EQ(treeOf(local.filePath("Here")), QStringList());
    EXPECT_EQ(reports.reports(), std::vector<TransferProgress>({ progress(2, 0, 10, 0) }));

    // Now "a" arrives, and "c.txt" in b cannot be put in place: a stays, and no partial file is left.
    localFile("Here/b/c.txt/x", "a folder where the file goes");
    EXPECT_EQ(descriptionOf(failureOf(
                  [&] { service().downloadDirectory(albumItem(), local.filePath("Here"), mtp, {}); })),
        "File I/O error: Cannot move the download into place: " + local.filePath("Here/b/c.txt")
            + " (Is a directory)");
    EXPECT_EQ(treeOf(local.filePath("Here")),
        QStringList({ "a=0123456789", "b/", "b/c.txt/", "b/c.txt/x=a folder where the file goes" }));
}

TEST_F(DeviceFileServiceFolderDownloadTest, CancellingBetweenChildren)
{
    std::stop_source stop;
    const std::exception_ptr failure = failureOf([&] {
        service().downloadDirectory(
            albumItem(), local.filePath("Here"), mtp,
            [&](const TransferProgress& record) {
                // The stop is requested after the first child, a, has arrived. b is never started
                // and only a is on disk.
                if (record.completedFiles == 1)
                    stop.request_stop();
            },
            stop.get_token());
    });
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    EXPECT_EQ(treeOf(local.filePath("Here")), QStringList({ "a=0123456789" }));
}

TEST_F(DeviceFileServiceFolderDownloadTest, LocalFolderThatCannotBeMade)
{
    // A plain file named blocker makes the local folder impossible to create. transportsMade
    // staying 0 shows this is checked before any connection.
    localFile("blocker", "file");
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service().downloadDirectory(albumItem(), local.filePath("blocker/Here"), mtp, {});
    })),
        "File I/O error: Cannot create local folder: " + local.filePath("blocker/Here"));
    EXPECT_EQ(transportsMade, 0);
}

// ---- Folder downloads through the tool ----

class DeviceFileServiceFolderPullTest : public DeviceFileServiceDirectoryTransferTest {
protected:
    void SetUp() override
    {
        DeviceFileServiceDirectoryTransferTest::SetUp();
        // Three files of 10 bytes each, so a full pull reports 3 files and 30 bytes.
        ASSERT_TRUE(fake.writeFile("DCIM/Album/a.jpg", "aaaaaaaaaa"));
        ASSERT_TRUE(fake.writeFile("DCIM/Album/sub/b.jpg", "bbbbbbbbbb"));
        ASSERT_TRUE(fake.writeFile("DCIM/Album/sub/c.jpg", "cccccccccc"));
    }

    static FileItem albumItem(const QString& path = "/sdcard/DCIM/Album")
    {
        // No handle is given. If the tool fails on a file, there is nothing for an MTP fall-back
        // to use, as FileWhosePullAlsoFailsHasNoHandleToFallBackTo shows.
        return phoneItem(path, 0, std::nullopt, true);
    }

    // The tool's invocations, without the private folder that the pull writes into.
    Invocations commands() const
    {
        Invocations result;
        // Each invocation is taken by value, so the rewrite changes only the copy. A pull
        // destination that holds folderPrefix becomes "<private>"; other destinations stay as they
        // are.
        for (QStringList invocation : fake.invocations()) {
            if (invocation.value(0) == "pull" && invocation.size() == 3)
                invocation[2]
                    = invocation[2].contains(PartialDownload::folderPrefix) ? "<private>" : invocation[2];
            result.append(invocation);
        }
        return result;
    }
};

TEST_F(DeviceFileServiceFolderPullTest, OnePullOfTheContentsMovedIntoPlace)
{
    const struct {
        QString path;
        QString source;
    } cases[] = {
        { "/sdcard/DCIM/Album", "/sdcard/DCIM/Album/." },
        { "/sdcard/DCIM/Album/", "/sdcard/DCIM/Album/." },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        fake.clearInvocations();
        FolderReports reports;
        const QString destination = local.filePath("Here");
        QDir(destination).removeRecursively();
        EXPECT_EQ(failureOf([&] {
            service().downloadDirectory(albumItem(row.path), destination, turbo, reports.callback());
        }),
            nullptr);
        EXPECT_EQ(treeOf(destination),
            QStringList({ "a.jpg=aaaaaaaaaa", "sub/", "sub/b.jpg=bbbbbbbbbb", "sub/c.jpg=cccccccccc" }));
        EXPECT_EQ(commands(), Invocations({ { "pull", row.source, "<private>" } }));
        // After the move into place the last report counts all 3 files and 30 bytes.
        // transportsMade staying 0 shows MTP was never used.
        EXPECT_EQ(reports.reports().back(), progress(3, 3, 30, 30));
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceFolderPullTest, PullMergesIntoWhatIsThereWithoutFollowingLinks)
{
    localFile("Here/a.jpg", "old");
    localFile("Here/keep.txt", "mine");
    localFile("Here/sub/mine.txt", "also mine");
    ASSERT_TRUE(QDir().mkpath(local.filePath("Elsewhere")));
    ASSERT_TRUE(fake.writeFile("DCIM/Album/linked/d.jpg", "dddddddddd"));
    // Here/linked is a link to Elsewhere, while the tool's storage has a real folder named linked.
    ASSERT_TRUE(QFile::link(local.filePath("Elsewhere"), local.filePath("Here/linked")));

    const std::exception_ptr failure
        = failureOf([&] { service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, {}); });
    // The link is neither followed nor replaced: the folder of that name cannot go in.
    EXPECT_EQ(descriptionOf(failure),
        "File I/O error: Cannot replace " + local.filePath("Here/linked") + " with a folder");
    // Elsewhere stays empty, so the link was not followed. Local files the phone lacks are left
    // alone.
    EXPECT_EQ(treeOf(local.filePath("Elsewhere")), QStringList());
    EXPECT_EQ(contentOf(local.filePath("Here/keep.txt")), "mine");
    EXPECT_EQ(contentOf(local.filePath("Here/sub/mine.txt")), "also mine");
}

TEST_F(DeviceFileServiceFolderPullTest, FileWhereAFolderIsFails)
{
    // A file stands where the pulled folder sub must go.
    localFile("Here/sub", "a file");
    EXPECT_EQ(descriptionOf(failureOf(
                  [&] { service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, {}); })),
        "File I/O error: Cannot replace " + local.filePath("Here/sub") + " with a folder");
    // Here it is reversed: a folder stands where the pulled file a.jpg must go. Its content is
    // kept after the failure.
    localFile("There/a.jpg/inner.txt", "a folder");
    EXPECT_EQ(descriptionOf(failureOf(
                  [&] { service().downloadDirectory(albumItem(), local.filePath("There"), turbo, {}); })),
        "File I/O error: Cannot replace the folder " + local.filePath("There/a.jpg") + " with a file");
    EXPECT_EQ(contentOf(local.filePath("There/a.jpg/inner.txt")), "a folder");
}

TEST_F(DeviceFileServiceFolderPullTest, ProgressCountsWhatHasArrived)
{
    // The tool writes 15 bytes (a.jpg and half of b.jpg), waits, and says it is done.
    fake.setTransferInterruption(15, 0.6, 0);
    FolderReports reports;
    EXPECT_EQ(failureOf([&] {
        service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, reports.callback());
    }),
        nullptr);
    const std::vector<TransferProgress> seen = reports.reports();
    ASSERT_GE(seen.size(), 2u);
    // Totals follow what has arrived rather than the 30 bytes the tool's storage holds. 15 bytes
    // are a.jpg and part of b.jpg, counted as 2 files.
    EXPECT_NE(std::find(seen.begin(), seen.end(), progress(2, 2, 15, 15)), seen.end());
    for (const TransferProgress& record : seen) {
        // Each total equals its completed count but never falls below 1. A report made before
        // anything arrives is (1, 0, 1, 0).
        EXPECT_EQ(record.totalFiles, std::max<qint64>(record.completedFiles, 1));
        EXPECT_EQ(record.totalBytes, std::max<qint64>(record.completedBytes, 1));
    }
    EXPECT_EQ(seen.back(), progress(2, 2, 15, 15));
}

TEST_F(DeviceFileServiceFolderPullTest, FailedPullGoesItemByItemThroughTheTool)
{
    // Each run of the tool breaks off once it has written 15 bytes: the folder pulls fail, and the pulls
    // of single 10-byte files go through. Nothing of a failed pull is kept.
    fake.setTransferInterruption(15, 0, 1);
    FolderReports reports;
    EXPECT_EQ(failureOf([&] {
        service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, reports.callback());
    }),
        nullptr);
    EXPECT_EQ(treeOf(local.filePath("Here")),
        QStringList({ "a.jpg=aaaaaaaaaa", "sub/", "sub/b.jpg=bbbbbbbbbb", "sub/c.jpg=cccccccccc" }));
    // After the folder pull fails, the folder is listed and each entry is pulled on its own. The
    // subfolder sub again gets a whole-folder pull and then its own listing.
    EXPECT_EQ(commands(),
        Invocations({
            { "pull", "/sdcard/DCIM/Album/.", "<private>" },
            { "shell", "TZ=UTC ls -la '/sdcard/DCIM/Album/'" },
            { "pull", "/sdcard/DCIM/Album/a.jpg", "<private>" },
            { "pull", "/sdcard/DCIM/Album/sub/.", "<private>" },
            { "shell", "TZ=UTC ls -la '/sdcard/DCIM/Album/sub/'" },
            { "pull", "/sdcard/DCIM/Album/sub/b.jpg", "<private>" },
            { "pull", "/sdcard/DCIM/Album/sub/c.jpg", "<private>" },
        }));
    const std::vector<TransferProgress> seen = reports.reports();
    ASSERT_FALSE(seen.empty());
    // Counts are of Album's direct children, a.jpg and sub, so the last report shows 2 of 2.
    EXPECT_EQ(seen.back().totalFiles, 2);
    EXPECT_EQ(seen.back().completedFiles, 2);
    EXPECT_EQ(transportsMade, 0);
}

// The tool pulls a link to a folder as a file and fails on it; the item-by-item copy that follows never
// goes into a link, which here leads back to the folder above it.
TEST_F(DeviceFileServiceFolderPullTest, ItemByItemNeverGoesIntoALinkTheToolLists)
{
    // In the tool's storage, sub/loop is a link back to Album, which a walk into it would never
    // leave.
    ASSERT_TRUE(QFile::link(fake.storageFilePath("DCIM/Album"), fake.storageFilePath("DCIM/Album/sub/loop")));
    MessageCapture capture;
    EXPECT_EQ(failureOf([&] { service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, {}); }),
        nullptr);
    EXPECT_EQ(treeOf(local.filePath("Here")),
        QStringList({ "a.jpg=aaaaaaaaaa", "sub/", "sub/b.jpg=bbbbbbbbbb", "sub/c.jpg=cccccccccc" }));
    EXPECT_TRUE(capture.texts("com.brantholm.velmora.adb")
                    .contains("Skipped symbolic link /sdcard/DCIM/Album/sub/loop"));
    // No invocation names loop, so the item-by-item copy neither lists it nor pulls it.
    for (const QStringList& invocation : commands())
        EXPECT_FALSE(invocation.join(' ').contains("loop")) << invocation.join(' ').toStdString();
}

TEST_F(DeviceFileServiceFolderPullTest, FileWhosePullAlsoFailsHasNoHandleToFallBackTo)
{
    // At a 5-byte limit even the single 10-byte pulls fail. The MTP fall-back needs a handle, and
    // the first file, a.jpg, has none.
    fake.setTransferInterruption(5, 0, 1);
    EXPECT_EQ(descriptionOf(failureOf(
                  [&] { service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, {}); })),
        "File I/O error: No MTP handle for file a.jpg");
    // Nothing of the failed pulls is kept.
    EXPECT_EQ(treeOf(local.filePath("Here")), QStringList());
}

TEST_F(DeviceFileServiceFolderPullTest, StalledPullGoesItemByItem)
{
    // The folder pull stops after 15 bytes. The clock stands still until the tool reports that it hangs,
    // then moves 100 s per reading, so that a few polls later the pull is ended; the single files (10
    // bytes each) never hang and come through however long they take.
    fake.setTransferInterruption(15, 30, 0);
    // The counter lives in a shared_ptr, so the copy captured by the clock lambda stays valid.
    // Each reading taken while the tool hangs adds 100 s; after 3 such readings the clock shows
    // 300 s.
    const auto readings = std::make_shared<std::atomic<long long>>(0);
    clock = [this, readings] {
        if (fake.isHanging())
            ++*readings;
        return std::chrono::steady_clock::time_point(100s * readings->load());
    };
    EXPECT_EQ(failureOf([&] { service().downloadDirectory(albumItem(), local.filePath("Here"), turbo, {}); }),
        nullptr);
    EXPECT_EQ(treeOf(local.filePath("Here")),
        QStringList({ "a.jpg=aaaaaaaaaa", "sub/", "sub/b.jpg=bbbbbbbbbb", "sub/c.jpg=cccccccccc" }));
}

TEST_F(DeviceFileServiceFolderPullTest, CancellingAPullEndsTheToolAndKeepsNothingOfIt)
{
    // Bytes arrive first, so the report callback sees completedBytes above 0 and requests the stop
    // while the tool is still hanging.
    fake.setTransferInterruption(15, 60, 0);
    std::stop_source stop;
    const std::exception_ptr failure = failureOf([&] {
        service().downloadDirectory(
            albumItem(), local.filePath("Here"), turbo,
            [&](const TransferProgress& record) {
                if (record.completedBytes > 0)
                    stop.request_stop();
            },
            stop.get_token());
    });
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    // The tool would hold up for a minute; it must have been ended, not waited for.
    EXPECT_FALSE(fake.isHanging());
    EXPECT_EQ(treeOf(local.filePath("Here")), QStringList());
    EXPECT_EQ(transportsMade, 0);
}

} // namespace
