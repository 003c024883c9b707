// Single-file uploads and downloads: over MTP against the simulated phone, and through the fake adb tool
// in Turbo Mode with the fall-back to MTP.

#include "DeviceFileServiceTransferTestSupport.h"

#include "Services/Android/ADBItemStat.h"

using namespace DeviceFileServiceTesting;
using namespace std::chrono_literals;

namespace {

using Report = ByteReports::Report;

// Fixture for single-file transfers; its service is built with small transport chunks, and its
// report check is shared by the MTP, adb and fall-back tests below.
class DeviceFileServiceTransferTest : public TransferFixture {
protected:
    // The transports answer in chunks of this size, so that a file of a few hundred bytes already moves
    // in several chunks with a report after each.
    static constexpr std::size_t chunk = 64;

    // The fixture's phone table is emptied and holds only the simulated phone, under the serial
    // PHONE0001 that the test devices carry; tests that need another phone add their own entry.
    DeviceFileServiceTransferTest()
    {
        phones.clear();
        phones["PHONE0001"] = &phone;
    }

    // Every transport the service makes moves `chunk` bytes at a time.
    DeviceFileService::Dependencies chunkedDependencies()
    {
        // The base factory is moved out and captured by value, so the wrapper owns it and can
        // replace the field it came from.
        DeviceFileService::Dependencies result = transferDependencies();
        auto make = std::move(result.transportFactory);
        result.transportFactory = [make](const DeviceInfo& device) {
            std::shared_ptr<MTPTransportProtocol> transport = make(device);
            // Only a MockMTPTransport gets the chunk size; any other transport the base factory
            // returns is passed on unchanged.
            if (auto mock = std::dynamic_pointer_cast<MockMTPTransport>(transport))
                mock->setChunkSize(chunk);
            return transport;
        };
        return result;
    }

    // Built on first use and then kept in m_chunked; tests reset m_chunked so the next call builds
    // a service anew after they change fixture state.
    DeviceFileService& chunked()
    {
        if (!m_chunked)
            m_chunked = std::make_unique<DeviceFileService>(chunkedDependencies());
        return *m_chunked;
    }

    // Reports must rise and share one total; the last must be (total, total).
    static void expectOrderedUpTo(const std::vector<Report>& reports, qint64 total)
    {
        ASSERT_FALSE(reports.empty());
        qint64 previous = 0;
        for (const Report& report : reports) {
            EXPECT_GE(report.first, previous);
            EXPECT_EQ(report.second, total);
            previous = report.first;
        }
        EXPECT_EQ(reports.back(), Report(total, total));
    }

    // Empty until chunked() is first called; resetting it drops the service and the transports it
    // made.
    std::unique_ptr<DeviceFileService> m_chunked;
};

// ---- MTP uploads ----

TEST_F(DeviceFileServiceTransferTest, MTPUploadStreamsTheFileIntoTheFolder)
{
    // 300 bytes at 64 per chunk needs at least 4 reads, so several reports are expected.
    const QByteArray content = pattern(300);
    const QString path = localFile("photo one.jpg", content);
    ByteReports reports;
    // failureOf yields nullptr when the call threw nothing.
    EXPECT_EQ(
        failureOf([&] { chunked().uploadFile(path, "/sdcard/DCIM", mtp, reports.callback()); }), nullptr);

    EXPECT_EQ(phoneContent("DCIM/photo one.jpg"), content);
    expectOrderedUpTo(reports.reports(), 300);
    // One report per chunk of the container (header included), then the final one.
    EXPECT_GE(reports.reports().size(), 300 / chunk);
    // The MTP session is closed again once the upload ends.
    EXPECT_FALSE(phone.isSessionOpen());
    // One upload makes one transport, and the adb tool is never run for an MTP device.
    EXPECT_EQ(transportsMade, 1);
    EXPECT_EQ(fake.invocations(), Invocations());
}

TEST_F(DeviceFileServiceTransferTest, MTPUploadTargets)
{
    // A second-level folder so that both absolute storage paths and a path without a leading slash
    // are resolved below DCIM.
    const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
    const struct {
        QString parent;
        std::uint32_t folder;
    } cases[] = {
        { "/", root },
        { "/sdcard", root },
        { "/sdcard/", root },
        { "/sdcard/DCIM", dcim },
        { "/sdcard/DCIM/", dcim },
        { "/storage/emulated/0/DCIM/Camera", camera },
        { "DCIM/Camera/", camera },
    };
    // Each row uploads a differently named file, so a row can only pass by finding its own file
    // among the folder's children.
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.parent.toStdString());
        // The index rises once per row, giving file0.txt, file1.txt and so on.
        const QString name = QStringLiteral("file%1.txt").arg(index++);
        const QString path = localFile(name, "x");
        EXPECT_EQ(failureOf([&] { service().uploadFile(path, row.parent, mtp); }), nullptr);
        // The check looks at the expected folder's direct children, so a file placed anywhere else
        // fails the row.
        const std::vector<std::uint32_t> children = phone.children(storage, row.folder);
        EXPECT_TRUE(std::any_of(children.begin(), children.end(),
            [&](std::uint32_t child) { return phone.object(child)->name == name.toStdString(); }));
    }
}

TEST_F(DeviceFileServiceTransferTest, MTPUploadFailures)
{
    const QString path = localFile("a.txt", "abc");
    // A responder with no storage, reachable through the serial EMPTY.
    SimulatedMTPResponder empty;
    phones["EMPTY"] = &empty;
    const struct {
        const char* name;
        std::function<void()> setUp;
        QString localPath;
        QString parent;
        DeviceInfo device;
        QString description;
    } cases[] = {
        { "folder that does not exist", [] {}, path, "/sdcard/Nope", mtp,
            "File I/O error: Folder not found: /sdcard/Nope" },
        { "phone without storage", [] {}, path, "/sdcard/DCIM", androidDevice(ProtocolMode::mtp, "EMPTY"),
            "File I/O error: No MTP storage found for upload" },
        { "local file missing", [] {}, local.filePath("none.txt"), "/sdcard/DCIM", mtp,
            "File I/O error: Cannot read local file: " + local.filePath("none.txt") },
        { "phone refuses the object",
            [&] {
                // The fault is injected last, so the rows before it run against a phone without
                // it.
                phone.injectFault(MTPOperationCode::sendObjectInfo, Fault::errorResponse,
                    rawValue(MTPResponseCode::storeFull));
            },
            path, "/sdcard/DCIM", mtp, "MTP Transport error: SendObjectInfo failed: 0x200c" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Rows run in order against the same phone and the same local file.
        row.setUp();
        const std::exception_ptr failure
            = failureOf([&] { service().uploadFile(row.localPath, row.parent, row.device); });
        EXPECT_EQ(descriptionOf(failure), row.description);
        // Whatever failed, no a.txt may be left in DCIM, and every transport must have been let
        // go.
        EXPECT_FALSE(phone.find(storage, "DCIM/a.txt"));
        EXPECT_TRUE(allTransportsReleased());
    }
}

TEST_F(DeviceFileServiceTransferTest, MTPUploadOfAnEmptyFile)
{
    // A zero-byte file still ends with one report of (0, 0), never a division by a zero total.
    const QString path = localFile("empty.txt", {});
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", mtp, reports.callback()); }), nullptr);
    EXPECT_EQ(phoneContent("DCIM/empty.txt"), QByteArray());
    EXPECT_EQ(reports.reports().back(), Report(0, 0));
}

TEST_F(DeviceFileServiceTransferTest, CancelledMTPUploadLeavesNothingOnThePhone)
{
    // 1000 bytes at 64 per chunk would give many reports; the callback asks to stop at the first.
    const QString path = localFile("big.bin", pattern(1000));
    std::stop_source stop;
    ByteReports reports;
    const std::exception_ptr failure = failureOf([&] {
        chunked().uploadFile(path, "/sdcard/DCIM", mtp,
            reports.callback([&](const Report&) { stop.request_stop(); }), stop.get_token());
    });
    // Cancellation surfaces as an exception; its text is printed if the check fails.
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    // Exactly one report shows the stop was honoured before the next chunk was reported.
    EXPECT_EQ(reports.reports().size(), 1u);
    EXPECT_FALSE(phone.find(storage, "DCIM/big.bin"));
}

TEST_F(DeviceFileServiceTransferTest, StopRequestedBeforeTheStartTouchesNothing)
{
    const QString path = localFile("a.txt", "abc");
    std::stop_source stop;
    // The stop is requested before any call starts, so each of the four calls must give up before
    // doing any work.
    stop.request_stop();
    const FileItem item = phoneItem("/sdcard/DCIM/b.txt", 3, phone.addFile(storage, dcim, "b.txt", bytes(3)));
    for (const DeviceInfo& device : { mtp, turbo }) {
        EXPECT_TRUE(isCancellation(
            failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", device, {}, stop.get_token()); })));
        EXPECT_TRUE(isCancellation(failureOf(
            [&] { service().downloadFile(item, local.filePath("b.txt"), device, {}, stop.get_token()); })));
    }
    // No transport, no adb run and no local file: the stop check comes before connecting or
    // writing.
    EXPECT_EQ(transportsMade, 0);
    EXPECT_EQ(fake.invocations(), Invocations());
    EXPECT_FALSE(QFileInfo::exists(local.filePath("b.txt")));
}

// ---- MTP downloads ----

TEST_F(DeviceFileServiceTransferTest, MTPDownloadWritesTheWholeFileAndReportsEachChunk)
{
    // 500 bytes into folders that do not yet exist; at 64 per chunk there are at least 7 reports.
    const QByteArray content = pattern(500);
    const FileItem item = phoneItem(
        "/sdcard/DCIM/IMG 1.jpg", 500, phone.addFile(storage, dcim, "IMG 1.jpg", toBytes(content)));
    const QString destination = local.filePath("new/folders/IMG 1.jpg");
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { chunked().downloadFile(item, destination, mtp, reports.callback()); }), nullptr);

    EXPECT_EQ(contentOf(destination), content);
    expectOrderedUpTo(reports.reports(), 500);
    EXPECT_GE(reports.reports().size(), 500 / chunk);
    // treeOf lists folders with a trailing slash and files as name=content, so a leftover partial
    // file would show up here.
    EXPECT_EQ(treeOf(local.path()),
        QStringList({ "new/", "new/folders/", "new/folders/IMG 1.jpg=" + QString::fromUtf8(content) }));
    // The MTP session is closed again once the download ends.
    EXPECT_FALSE(phone.isSessionOpen());
}

TEST_F(DeviceFileServiceTransferTest, MTPDownloadReplacesTheFileThereAndNeverWritesThroughALink)
{
    const FileItem item
        = phoneItem("/sdcard/DCIM/a.txt", 3, phone.addFile(storage, dcim, "a.txt", toBytes("new")));
    const QString elsewhere = localFile("elsewhere.txt", "keep");
    // link.txt is a symbolic link to elsewhere.txt; the test cannot go on without it.
    ASSERT_TRUE(QFile::link(elsewhere, local.filePath("link.txt")));
    // An existing a.txt with longer content, so a file that was overwritten but not shortened
    // would fail.
    localFile("a.txt", "old content");

    EXPECT_EQ(failureOf([&] { service().downloadFile(item, local.filePath("a.txt"), mtp); }), nullptr);
    EXPECT_EQ(failureOf([&] { service().downloadFile(item, local.filePath("link.txt"), mtp); }), nullptr);

    EXPECT_EQ(contentOf(local.filePath("a.txt")), "new");
    // The link itself is replaced by a plain file holding the download, and its old target keeps
    // "keep".
    EXPECT_FALSE(QFileInfo(local.filePath("link.txt")).isSymLink());
    EXPECT_EQ(contentOf(local.filePath("link.txt")), "new");
    EXPECT_EQ(contentOf(elsewhere), "keep");
}

// A download that fails or is cancelled leaves the destination as it was, and no partial file anywhere.
TEST_F(DeviceFileServiceTransferTest, FailedMTPDownloadsLeaveTheDestinationAsItWas)
{
    // A 1000-byte object with a handle, used by every row except the first.
    const std::uint32_t handle = phone.addFile(storage, dcim, "a.bin", bytes(1000));
    const FileItem item = phoneItem("/sdcard/DCIM/a.bin", 1000, handle);
    const QString destination = localFile("a.bin", "earlier");
    // One stop source shared by all rows; only the last row requests a stop, so the rows before it
    // run with a token that has not been stopped.
    std::stop_source stop;
    const struct {
        const char* name;
        std::function<void()> setUp;
        FileItem item;
        DeviceFileService::ByteProgress progress;
        QString description;
    } cases[] = {
        { "no handle", [] {}, phoneItem("/sdcard/DCIM/a.bin", 1000), {},
            "File I/O error: No MTP handle for file a.bin" },
        { "phone refuses", [&] { phone.injectFault(MTPOperationCode::getObject, Fault::errorResponse); },
            item, {}, "MTP Transport error: GetObject failed: 0x2002" },
        { "object cut short",
            [&] { phone.injectFault(MTPOperationCode::getObject, Fault::truncatedContainer); }, item, {},
            "MTP Transport error: MTP container ended after 1012 of 1020 bytes" },
        { "session cannot be closed", [&] { failClose = true; }, item, {}, "MTP connection was closed." },
        { "cancelled after the first chunk", [] {}, item, [&](qint64, qint64) { stop.request_stop(); },
            "The operation was cancelled." },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row's fault is set just before its own download.
        row.setUp();
        const std::exception_ptr failure = failureOf(
            [&] { chunked().downloadFile(row.item, destination, mtp, row.progress, stop.get_token()); });
        EXPECT_EQ(descriptionOf(failure), row.description);
        // After every failure only the earlier a.bin is there, unchanged, with no partial file
        // beside it.
        EXPECT_EQ(treeOf(local.path()), QStringList({ "a.bin=earlier" }));
        // failClose is cleared so later rows can close their sessions.
        failClose = false;
        m_chunked.reset(); // a fresh service: the closing fault stays with the transports made before
    }
}

TEST_F(DeviceFileServiceTransferTest, TransfersNeedAnAndroidDevice)
{
    const QString path = localFile("a.txt", "abc");
    const FileItem item = phoneItem("/sdcard/DCIM/b.txt", 3, phone.addFile(storage, dcim, "b.txt", bytes(3)));
    // Copies of the MTP device with one field changed each: an iOS platform, and a vendor id of 0.
    DeviceInfo iPhone = mtp;
    iPhone.platform = DevicePlatform::iOS;
    DeviceInfo noUSB = mtp;
    noUSB.vendorId = 0;
    const struct {
        const char* name;
        DeviceInfo device;
        QString description;
    } devices[] = {
        { "none", DeviceInfo(), "Device not found: No Android device was given for this operation" },
        { "iOS", iPhone, "Device not found: No Android device was given for this operation" },
        { "no USB identifiers", noUSB,
            "Device not found: The device PHONE0001 has no USB vendor and product identifiers" },
    };
    for (const auto& row : devices) {
        SCOPED_TRACE(row.name);
        // All four operations are tried for each bad device and must give the same description.
        const std::function<void()> operations[] = {
            [&] { service().uploadFile(path, "/sdcard/DCIM", row.device); },
            [&] { service().downloadFile(item, local.filePath("b.txt"), row.device); },
            [&] { service().uploadDirectory(local.path(), "/sdcard/DCIM", row.device, {}); },
            [&] {
                service().downloadDirectory(
                    phoneItem("/sdcard/DCIM", 0, dcim, true), local.filePath("d"), row.device, {});
            },
        };
        for (const auto& operation : operations)
            EXPECT_EQ(descriptionOf(failureOf(operation)), row.description);
    }
    // These checks run before any transport is made or any local file or folder is created.
    EXPECT_EQ(transportsMade, 0);
    EXPECT_FALSE(QFileInfo::exists(local.filePath("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(local.filePath("d")));
}

TEST_F(DeviceFileServiceTransferTest, DownloadIntoAFolderThatCannotBeMadeFails)
{
    // A plain file named blocker stands where the download's parent folder would have to be
    // created.
    localFile("blocker", "a file where a folder should be");
    const FileItem item = phoneItem("/sdcard/DCIM/b.txt", 3, phone.addFile(storage, dcim, "b.txt", bytes(3)));
    const QString destination = local.filePath("blocker/b.txt");
    EXPECT_EQ(descriptionOf(failureOf([&] { service().downloadFile(item, destination, mtp); })),
        "File I/O error: Cannot create a download folder in " + local.filePath("blocker"));
    // The folder fails before any transport is made.
    EXPECT_EQ(transportsMade, 0);
}

// ---- adb push ----

TEST(DeviceFileServiceUploadEstimate, FollowsTheRateAndStopsShortOfTheSize)
{
    // The rows fit this rule: the expected push time is the size at 20 MiB per second, but at
    // least half a second, and the estimate is size × elapsed ÷ expected time, rounded down and
    // capped at 90% of the size. For 1 MiB after 300 ms: 0.5 s counts, 0.6 × 1,048,576 = 629,145.
    const struct {
        qint64 size;
        std::chrono::milliseconds elapsed;
        qint64 estimate;
    } cases[] = {
        { 1'048'576, 300ms, 629'145 }, // shorter than half a second: the half second counts
        { 1'048'576, 0ms, 0 },
        { 1'048'576, 450ms, 943'718 }, // at the cap
        { 1'048'576, 10s, 943'718 },
        { 104'857'600, 2500ms, 52'428'800 },
        { 104'857'600, 4500ms, 94'371'840 },
        { 104'857'600, 60s, 94'371'840 },
        { 10, 100s, 9 },
        { 1, 100s, 0 },
        { 10'485'760, 250ms, 5'242'880 }, // exactly half a second expected
        { 10'485'761, 250ms, 5'242'880 },
    };
    // For example 100 MiB expects 5 s, so 2.5 s gives half (52,428,800), and from 4.5 s on the cap
    // of 94,371,840 holds; 10 bytes cap at 9 and 1 byte at 0.
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.size) + " after " + std::to_string(row.elapsed.count()) + " ms");
        EXPECT_EQ(DeviceFileService::estimatedPushedBytes(row.size, row.elapsed), row.estimate);
    }
}

TEST(DeviceFileServiceUploadEstimate, PushTimeLimitGrowsWithTheSize)
{
    // With an empty file the limit is just the stall limit; the two points fit one more second per
    // MiB.
    EXPECT_EQ(DeviceFileService::pushTimeLimit(0), DeviceFileService::transferStallLimit);
    EXPECT_EQ(
        DeviceFileService::pushTimeLimit(256 * 1'048'576), DeviceFileService::transferStallLimit + 256s);
}

TEST_F(DeviceFileServiceTransferTest, PushRunsTheToolWithPlainArguments)
{
    // The fake's storage needs a DCIM folder for the push to land in.
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    const QByteArray content = pattern(5000);
    // The apostrophe in the name checks shell quoting: each ' goes out as '\'' inside single
    // quotes.
    const QString path = localFile("it's a file.jpg", content);
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(path, "/sdcard/DCIM/", turbo, reports.callback()); }), nullptr);

    EXPECT_EQ(contentOf(fake.storageFilePath("DCIM/it's a file.jpg")), content);
    // The push and the polls that start while it runs may log in either order.
    EXPECT_EQ(fake.invocations("push"), Invocations({ { "push", path, "/sdcard/DCIM/it's a file.jpg" } }));
    // One look at the target before the push; polls (if the copy took long enough for one) ask for the
    // size. Both quote the path for the shell.
    EXPECT_EQ(fake.invocations().value(0),
        QStringList({ "shell",
            "stat -c '%f %s %Y' '/sdcard/DCIM/it'\\''s a file.jpg' 2>&1 || [ -e '/sdcard/DCIM/it'\\''s a "
            "file.jpg' ] || [ -L '/sdcard/DCIM/it'\\''s a file.jpg' ] || exit 2" }));
    // Every call after the first that is not the push must be a size poll for the target.
    for (const QStringList& invocation : fake.invocations().mid(1)) {
        if (invocation.value(0) != "push")
            EXPECT_EQ(invocation,
                QStringList({ "shell", "stat", "-c", "%s", "'/sdcard/DCIM/it'\\''s a file.jpg'" }));
    }
    EXPECT_EQ(reports.reports().back(), Report(5000, 5000));
    // A successful push makes no MTP transport.
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceTransferTest, PushTargets)
{
    // The target is the parent with the file name joined on; "/" and "/sdcard/" both mean /sdcard,
    // an empty parent gives the root, and double slashes are kept as given.
    const struct {
        QString parent;
        QString target;
    } cases[] = {
        { "/", "/sdcard/a.txt" },
        { "/sdcard/", "/sdcard/a.txt" },
        { "", "/a.txt" },
        { "/sdcard/DCIM//", "/sdcard/DCIM//a.txt" },
        { "/storage/emulated/0/DCIM", "/storage/emulated/0/DCIM/a.txt" },
    };
    const QString path = localFile("a.txt", "abc");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.parent.toStdString());
        // The push is answered directly with status 0, so no DCIM folder has to exist in the
        // fake's storage.
        fake.setResponse({ "push", path, row.target }, "", 0);
        // Cleared per row so each row sees only its own push.
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service().uploadFile(path, row.parent, turbo); }), nullptr);
        EXPECT_EQ(fake.invocations("push"), Invocations({ { "push", path, row.target } }));
    }
}

TEST_F(DeviceFileServiceTransferTest, PushProgressComesFromTheSizeOnThePhone)
{
    const QString path = localFile("a.bin", pattern(100));
    const QString target = "/sdcard/DCIM/a.bin";
    // The push takes 0.35 s, long enough for polls, and every size poll answers 123.
    fake.setResponse({ "push", path, target }, "", 0, 0.35);
    fake.setResponse({ "shell", "stat", "-c", "%s", "'" + target + "'" }, "123\n", 0);
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", turbo, reports.callback()); }), nullptr);

    // Every poll reports the phone's size, capped at the file's; the end reports the whole file.
    const std::vector<Report> seen = reports.reports();
    // At least one poll plus the final report.
    ASSERT_GE(seen.size(), 2u);
    // 123 is more than the 100-byte file, so each poll reports 100, never 123.
    for (const Report& report : seen)
        EXPECT_EQ(report, Report(100, 100));
}

TEST_F(DeviceFileServiceTransferTest, PushProgressIsEstimatedWhenThePhoneGivesNoSize)
{
    // Each answer is either a failing stat or output that does not read as a decimal size, so the
    // estimate is used.
    const struct {
        const char* name;
        QByteArray statOutput;
        int statStatus;
    } answers[] = {
        { "stat fails", "", 1 },
        { "not a number", "12 bytes\n", 0 },
        { "empty", "\n", 0 },
        { "hexadecimal", "0x10\n", 0 },
        { "too large", "99999999999999999999\n", 0 },
    };
    const QString path = localFile("a.bin", pattern(1'048'576));
    const QString target = "/sdcard/DCIM/a.bin";
    fake.setResponse({ "push", path, target }, "", 0, 0.35);
    for (const auto& row : answers) {
        SCOPED_TRACE(row.name);
        fake.setResponse({ "shell", "stat", "-c", "%s", "'" + target + "'" }, row.statOutput, row.statStatus);
        // A stepping clock and a fresh service per row, so each row's readings start over at 0.
        clock = SteppingClock(100ms);
        m_chunked.reset();
        ByteReports reports;
        EXPECT_EQ(failureOf([&] { chunked().uploadFile(path, "/sdcard/DCIM", turbo, reports.callback()); }),
            nullptr);

        // The clock is read once at the start and once per poll, 0.1 s apart.
        const std::vector<Report> seen = reports.reports();
        ASSERT_GE(seen.size(), 2u);
        for (std::size_t index = 0; index + 1 < seen.size(); ++index) {
            // Report n (counting from 0) is taken after (n + 1) × 100 ms.
            const auto elapsed = 100ms * (long long)(index + 1);
            EXPECT_EQ(
                seen[index], Report(DeviceFileService::estimatedPushedBytes(1'048'576, elapsed), 1'048'576));
        }
        // 1 MiB expects half a second, so after 100 ms it is 0.2 × 1,048,576 = 209,715 rounded
        // down.
        EXPECT_EQ(seen.front(), Report(209'715, 1'048'576));
        EXPECT_EQ(seen.back(), Report(1'048'576, 1'048'576));
    }
}

TEST_F(DeviceFileServiceTransferTest, PushOfAnEmptyFileReportsOnlyTheEnd)
{
    const QString path = localFile("empty.txt", {});
    // The push takes 0.3 s, yet no poll happens for an empty file.
    fake.setResponse({ "push", path, "/sdcard/DCIM/empty.txt" }, "", 0, 0.3);
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", turbo, reports.callback()); }), nullptr);
    EXPECT_EQ(reports.reports(), std::vector<Report>({ { 0, 0 } }));
    // Only the stat look at the target and the push are run, with no size polls.
    EXPECT_EQ(fake.invocations(),
        Invocations({ { "shell", ADBItemStat::commandLine("/sdcard/DCIM/empty.txt") },
            { "push", path, "/sdcard/DCIM/empty.txt" } }));
}

// The reports after the last step back: where the MTP client started again.
std::vector<Report> afterLastRestart(const std::vector<Report>& reports)
{
    // With sizes 50, 100, 64, 128, 300 the last fall is at index 2, so 64, 128, 300 are returned;
    // with no fall at all, every report is returned.
    std::size_t start = 0;
    for (std::size_t index = 1; index < reports.size(); ++index) {
        if (reports[index].first < reports[index - 1].first)
            start = index;
    }
    return std::vector<Report>(reports.begin() + std::ptrdiff_t(start), reports.end());
}

// In each row the push fails one way, and the same uploadFile call still succeeds over MTP.
TEST_F(DeviceFileServiceTransferTest, FailedPushGoesOnOverMTPInTheSameCall)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    const QByteArray content = pattern(300);
    const struct {
        const char* name;
        QString file;
        std::function<void(const QString& path)> setUp;
    } cases[] = {
        { "tool ends with status 1", "a1.bin",
            [&](const QString& path) {
                // The push runs for 0.3 s and then exits with status 1.
                fake.setResponse({ "push", path, "/sdcard/DCIM/a1.bin" }, "", 1, 0.3);
            } },
        { "tool breaks off", "a2.bin", [&](const QString&) { fake.setTransferInterruption(100, 0, 1); } },
        { "tool stops moving", "a3.bin",
            [&](const QString&) {
                // The tool writes 100 bytes, then waits 30 s before exiting with status 0.
                fake.setTransferInterruption(100, 30, 0);
                clock = SteppingClock(100s); // the push's time limit has passed at the second poll
            } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = localFile(row.file, content);
        row.setUp(path);
        // A fresh service per row so the new clock is used.
        m_chunked.reset();
        ByteReports reports;
        EXPECT_EQ(failureOf([&] { chunked().uploadFile(path, "/sdcard/DCIM", turbo, reports.callback()); }),
            nullptr);

        EXPECT_EQ(phoneContent("DCIM/" + row.file.toStdString()), content);
        // The MTP client's reports start again from its first chunk and end with the whole file.
        const std::vector<Report> fromMTP = afterLastRestart(reports.reports());
        ASSERT_FALSE(fromMTP.empty());
        // The restart's first report is at most one chunk.
        EXPECT_LE(fromMTP.front().first, qint64(chunk));
        expectOrderedUpTo(fromMTP, 300);
        // The interruption is cleared so it cannot reach the next row.
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(DeviceFileServiceTransferTest, ToolThatCannotStartFailsWithoutMTP)
{
    // The tool's script is replaced by one whose interpreter does not exist, so the process cannot
    // start at all.
    QFile tool(fake.adbPath());
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tool.write("#!/nonexistent/interpreter\n");
    tool.close();
    const QString path = localFile("a.txt", "abc");
    const FileItem item = phoneItem("/sdcard/DCIM/b.txt", 3, phone.addFile(storage, dcim, "b.txt", bytes(3)));

    const QString upload
        = descriptionOf(failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", turbo); }));
    const QString download
        = descriptionOf(failureOf([&] { service().downloadFile(item, local.filePath("b.txt"), turbo); }));
    EXPECT_TRUE(upload.startsWith("File I/O error: Cannot run adb: ")) << upload.toStdString();
    EXPECT_TRUE(download.startsWith("File I/O error: Cannot run adb: ")) << download.toStdString();
    // Neither call falls back to MTP when the tool cannot start, and the download leaves no file.
    EXPECT_EQ(transportsMade, 0);
    EXPECT_FALSE(QFileInfo::exists(local.filePath("b.txt")));
}

TEST_F(DeviceFileServiceTransferTest, CancellingAPushEndsTheTool)
{
    const QString path = localFile("a.bin", pattern(1000));
    // The push would take 60 seconds.
    fake.setResponse({ "push", path, "/sdcard/DCIM/a.bin" }, "", 0, 60);
    std::stop_source stop;
    ByteReports reports;
    const auto started = std::chrono::steady_clock::now();
    const std::exception_ptr failure = failureOf([&] {
        service().uploadFile(path, "/sdcard/DCIM", turbo,
            reports.callback([&](const Report&) { stop.request_stop(); }), stop.get_token());
    });
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    // Far below the minute the tool would have taken: it was ended, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    // No MTP transport is made after a cancelled push.
    EXPECT_EQ(transportsMade, 0);
}

// ---- adb pull ----

TEST_F(DeviceFileServiceTransferTest, PullWritesIntoAPrivateFolderAndMovesTheFileIntoPlace)
{
    const QByteArray content = pattern(5000);
    ASSERT_TRUE(fake.writeFile("DCIM/it's.jpg", content));
    // The item has no handle; a successful pull does not need one.
    const FileItem item = phoneItem("/sdcard/DCIM/it's.jpg", 5000);
    const QString destination = local.filePath("sub/it's.jpg");
    // An earlier file at the destination, to be replaced.
    localFile("sub/it's.jpg", "earlier");
    ByteReports reports;
    EXPECT_EQ(
        failureOf([&] { service().downloadFile(item, destination, turbo, reports.callback()); }), nullptr);

    EXPECT_EQ(contentOf(destination), content);
    EXPECT_EQ(reports.reports().back(), Report(5000, 5000));
    const Invocations invocations = fake.invocations();
    // A pull runs the tool once, with no stat look first.
    ASSERT_EQ(invocations.size(), 1);
    ASSERT_EQ(invocations[0].size(), 3);
    EXPECT_EQ(invocations[0].mid(0, 2), QStringList({ "pull", "/sdcard/DCIM/it's.jpg" }));
    // The tool writes into a folder next to the destination whose name starts with the
    // partial-download prefix.
    EXPECT_TRUE(invocations[0][2].startsWith(local.filePath("sub/") + PartialDownload::folderPrefix));
    // Afterwards that folder is gone and only the moved file remains.
    EXPECT_EQ(treeOf(local.path()), QStringList({ "sub/", "sub/it's.jpg=" + QString::fromUtf8(content) }));
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceTransferTest, PullProgressIsTheSizeOfWhatHasArrived)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", pattern(200'000)));
    // The tool writes 70,000 bytes, waits, then says it is done.
    fake.setTransferInterruption(70'000, 0.4, 0);
    const struct {
        qint64 listedSize;
        Report whileRunning;
    } cases[] = {
        { 200'000, { 70'000, 200'000 } },
        { 0, { 70'000, 70'000 } }, // a listed size below what arrived gives way
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.listedSize);
        ByteReports reports;
        // A separate destination per row, named after the listed size.
        const QString destination = local.filePath(QStringLiteral("a%1.bin").arg(row.listedSize));
        EXPECT_EQ(failureOf([&] {
            service().downloadFile(
                phoneItem("/sdcard/DCIM/a.bin", row.listedSize), destination, turbo, reports.callback());
        }),
            nullptr);
        const std::vector<Report> seen = reports.reports();
        // While the tool runs, the report is the arrived size over the listed size, or over the
        // arrived size when the listing is smaller.
        EXPECT_NE(std::find(seen.begin(), seen.end(), row.whileRunning), seen.end());
        // At the end the total is what arrived, 70,000.
        EXPECT_EQ(seen.back(), Report(70'000, 70'000));
    }
}

TEST_F(DeviceFileServiceTransferTest, FailedPullGoesOnOverMTPAndLeavesNoPartialFile)
{
    const QByteArray content = pattern(200'000);
    const struct {
        const char* name;
        std::string file;
        std::function<void()> setUp;
    } cases[] = {
        { "tool breaks off after part of the file", "a1.bin",
            [&] { fake.setTransferInterruption(70'000, 0, 1); } },
        // What the tool finds there is a folder: it copies that and says it is done, but no file came.
        { "tool brings no file", "a2.bin", [&] { fake.writeFile("DCIM/a2.bin/inside.txt", "x"); } },
        { "tool stops moving", "a3.bin",
            [&] {
                fake.setTransferInterruption(70'000, 30, 0);
                clock = SteppingClock(100s); // nothing more arrives for two polls of 100 s each
            } },
    };
    // Each fall-back makes exactly one more transport, so the count rises by one per row.
    int made = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromStdString(row.file);
        row.setUp();
        // A row's setUp may already have put something at that path; otherwise the full file is
        // written to the fake's storage.
        if (!QFileInfo::exists(fake.storageFilePath("DCIM/" + name))) {
            ASSERT_TRUE(fake.writeFile("DCIM/" + name, content));
        }
        // The phone also holds the file, with a handle, so MTP can fetch it.
        const std::uint32_t handle = phone.addFile(storage, dcim, row.file, toBytes(content));
        m_chunked.reset();
        const QString destination = local.filePath(name);
        EXPECT_EQ(failureOf([&] {
            chunked().downloadFile(phoneItem("/sdcard/DCIM/" + name, 200'000, handle), destination, turbo);
        }),
            nullptr);
        EXPECT_EQ(contentOf(destination), content);
        EXPECT_EQ(transportsMade, ++made);
        fake.setTransferInterruption(std::nullopt);
    }
    // Only the three downloaded files remain: no partial file or private folder.
    EXPECT_EQ(treeOf(local.path()).size(), 3);
}

TEST_F(DeviceFileServiceTransferTest, FailedPullOfAnItemWithoutHandleKeepsTheDestination)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", pattern(200'000)));
    // The tool breaks off after 70,000 bytes; with no handle there is nothing for MTP to fetch.
    fake.setTransferInterruption(70'000, 0, 1);
    const QString destination = localFile("a.bin", "earlier");
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service().downloadFile(phoneItem("/sdcard/DCIM/a.bin", 200'000), destination, turbo);
    })),
        "File I/O error: No MTP handle for file a.bin");
    // The failure leaves the earlier file as it was.
    EXPECT_EQ(treeOf(local.path()), QStringList({ "a.bin=earlier" }));
}

TEST_F(DeviceFileServiceTransferTest, CancellingAPullEndsTheToolAndLeavesNoPartialFile)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", pattern(200'000)));
    // The tool writes 70,000 bytes and then waits 60 s.
    fake.setTransferInterruption(70'000, 60, 0);
    const std::uint32_t handle = phone.addFile(storage, dcim, "a.bin", bytes(200'000));
    std::stop_source stop;
    const auto started = std::chrono::steady_clock::now();
    const std::exception_ptr failure = failureOf([&] {
        service().downloadFile(
            phoneItem("/sdcard/DCIM/a.bin", 200'000, handle), local.filePath("a.bin"), turbo,
            [&](qint64 done, qint64) {
                // The stop is requested at the first report that shows bytes arrived.
                if (done > 0)
                    stop.request_stop();
            },
            stop.get_token());
    });
    EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
    // The tool was ended, not waited for, and nothing remains in the local folder: no file and no
    // private folder.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(treeOf(local.path()), QStringList());
    // A cancelled pull does not fall back to MTP.
    EXPECT_EQ(transportsMade, 0);
}

} // namespace
