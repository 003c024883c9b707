/*
 * Tests the file service in Turbo Mode, where listing, folder creation, deletion, renaming, moving
 * and device details run as quoted shell command lines through a fake adb tool, with a simulated
 * MTP phone behind it for the fallback. A test sets up the tool's side (host files the fake serves
 * as the phone's storage, or scripted responses per argument list) and the MTP side separately,
 * then checks three things: the exact argument lists the fake recorded, what changed on either
 * side, and transportsMade, which shows whether any MTP transport was opened at all. Teardown
 * requires every transport to be released and no protocol violation on the simulated phone.
 */
#include "DeviceFileServiceTestSupport.h"

#include "Bridge/MissingFolder.h"
#include "Bridge/VelmoraError.h"
#include "Fixtures/FakeADB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace DeviceFileServiceTesting;

namespace {

// The service in Turbo Mode: the fake adb tool plays the phone's shell, and the simulated responder is
// the same phone over MTP for the calls that fall back to it.
class DeviceFileServiceADBTest : public ServiceFixture {
protected:
    // DCIM is made only on the simulated MTP phone here; tests that need it on the tool's side
    // make it there themselves.
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
    }

    // Runs after every test, including those whose fallback opened an MTP session, so a leaked
    // transport or a broken MTP rule fails the test that caused it.
    void TearDown() override
    {
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // Listing and details calls, which return a value, go through this; calls that only succeed or
    // throw go through failureOf.
    template <typename Fn> auto off(Fn fn) { return offMainThread(fn); }

    // The name is the last '/' section, so "/sdcard/Music/it's.mp3" gives "it's.mp3" and
    // "/sdcard/Music/song.mp3/" gives an empty name. With no handle the item looks like one listed
    // by the tool, which gives no handles; passing one makes it look listed over MTP.
    static FileItem itemAt(const QString& path, std::optional<quint32> handle = std::nullopt)
    {
        FileItem item;
        item.path = path;
        item.name = path.section(QLatin1Char('/'), -1);
        item.handle = handle;
        return item;
    }

    // Looks at the fake tool's host-side storage only, never at the simulated MTP phone.
    bool existsOnPhone(const QString& relativePath) const
    {
        return QFileInfo::exists(fake.storageFilePath(relativePath));
    }

    FakeADB fake;
    // The locator is given only the fake's path, so the service finds that binary and no other.
    DeviceFileService service { dependencies(ADBToolLocator(QStringList { fake.adbPath() })) };
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
    // Both are 0 until SetUp fills them with the ids the simulated phone assigns.
    std::uint32_t storage = 0, dcim = 0;
};

using Invocations = QList<QStringList>;

// The rename command line for two paths already quoted for the phone's shell.
QString guardedMove(const QString& from, const QString& to)
{
    // Exit 17 when the destination exists and is not the same file as the source (-ef), so
    // renaming onto its own name still reaches mv. The tests expect exit 17 to surface as "already
    // exists" without an MTP retry.
    return "[ -e " + to + " ] && ! [ " + from + " -ef " + to + " ] && exit 17; mv " + from + " " + to;
}

TEST_F(DeviceFileServiceADBTest, ToolLocatorAndChecksAreTheInjectedOnes)
{
    // "FAKE0001" is the serial the fake reports as connected; any other serial counts as not
    // connected, and killConflictingAgents is only required not to throw.
    EXPECT_EQ(service.findAdbBinary(), fake.adbPath());
    EXPECT_TRUE(service.isAdbDeviceConnected(QStringLiteral("FAKE0001")));
    EXPECT_FALSE(service.isAdbDeviceConnected(QStringLiteral("OTHER")));
    EXPECT_FALSE(service.isConflictingAppRunning());
    service.killConflictingAgents();

    // With no usable binary, the service finds no tool and reports no device even when no serial
    // is given.
    const DeviceFileService withoutTool(dependencies(ADBToolLocator(QStringList { "/nonexistent/adb" })));
    EXPECT_FALSE(withoutTool.findAdbBinary());
    EXPECT_FALSE(withoutTool.isAdbDeviceConnected(std::nullopt));
}

// Each path becomes a single-quoted argument with a trailing slash, and "/" maps to '/sdcard/'. A
// quote in a name is closed, escaped and reopened ('\''), and TZ=UTC is set in front of ls.
TEST_F(DeviceFileServiceADBTest, ListingGoesThroughTheToolAndNotMTP)
{
    ASSERT_TRUE(fake.writeFile("DCIM/photo.jpg", "jpeg"));
    ASSERT_TRUE(fake.writeFile("it's here/x.txt", "x"));
    const struct {
        QString path;
        QString commandLine;
        QStringList entries;
    } cases[] = {
        { "/", "TZ=UTC ls -la '/sdcard/'", { "/sdcard/DCIM", "/sdcard/it's here" } },
        { "/sdcard/DCIM", "TZ=UTC ls -la '/sdcard/DCIM/'", { "/sdcard/DCIM/photo.jpg" } },
        { "/sdcard/it's here", "TZ=UTC ls -la '/sdcard/it'\\''s here/'", { "/sdcard/it's here/x.txt" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        // Cleared per row so each row sees only its own single shell call.
        fake.clearInvocations();
        const QList<FileItem> items = off([&] { return service.listDirectory(row.path, turbo); });
        EXPECT_EQ(pathsOf(items), row.entries);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        // Tool listings carry no MTP handle.
        for (const FileItem& item : items)
            EXPECT_FALSE(item.handle);
    }
    // Three listings and not one MTP transport.
    EXPECT_EQ(transportsMade, 0);
}

// An empty tool listing is not taken as final: the same call lists over MTP, and the item comes
// back with an MTP handle.
TEST_F(DeviceFileServiceADBTest, EmptyToolListingIsListedOverMTPInTheSameCall)
{
    phone.addFile(storage, dcim, "IMG_1.jpg", bytes(10));
    ASSERT_TRUE(fake.makeFolder("DCIM")); // empty to the tool
    const QList<FileItem> items = off([&] { return service.listDirectory("/sdcard/DCIM", turbo); });
    EXPECT_EQ(pathsOf(items), QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].handle);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", "TZ=UTC ls -la '/sdcard/DCIM/'" } }));
    EXPECT_EQ(transportsMade, 1);
}

// When the MTP fallback for an empty tool listing fails to open a session, the call still returns
// the empty listing without throwing and logs the MTP failure as a notice.
TEST_F(DeviceFileServiceADBTest, EmptyFolderListedByTheToolStaysEmptyWhenMTPFails)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    phone.injectFault(MTPOperationCode::openSession, Fault::errorResponse);
    MessageCapture capture;
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { EXPECT_TRUE(service.listDirectory("/sdcard/DCIM", turbo).isEmpty()); })),
        "(no failure)");
    EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp"),
        QStringList { "MTP fetch notice: MTP Transport error: OpenSession failed with code 0x2002" });
    EXPECT_EQ(transportsMade, 1);
}

// Nonzero status, output that is not UTF-8, empty output with status 0, and a bare "total 0" with
// status 1 all count as a failed listing. With MTP also failing, the error names the folder and
// wraps the MTP error.
TEST_F(DeviceFileServiceADBTest, FailedToolListingWithMTPFailingIsAnError)
{
    const struct {
        const char* name;
        QByteArray output;
        int exitStatus;
    } cases[] = {
        { "ls failed", "", 1 },
        { "not UTF-8", "\xff\xfe not text", 0 },
        { "no output at all", "", 0 },
        { "only errors, status 1", "total 0\n", 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/DCIM/'" }, row.output, row.exitStatus);
        // Set again for each row before the call, so every row meets the same MTP fault.
        phone.injectFault(MTPOperationCode::getStorageIDs, Fault::errorResponse);
        EXPECT_EQ(descriptionOf(failureOf([&] { service.listDirectory("/sdcard/DCIM", turbo); })),
            "File I/O error: Could not read the folder /sdcard/DCIM: MTP Transport error: Expected data "
            "packet for GetStorageIDs (got type response, code 0x2002)");
    }
    // A folder that the tool cannot find and MTP does not have either.
    EXPECT_EQ(descriptionOf(failureOf([&] { service.listDirectory("/sdcard/Nope", turbo); })),
        "File I/O error: Folder not found: /sdcard/Nope");
}

// The first entry's name holds a NUL byte; it is dropped and logged once under the adb category
// while ok.txt is kept, and nothing goes to MTP.
TEST_F(DeviceFileServiceADBTest, ToolEntriesWithUnusableNamesAreLeftOut)
{
    static const char output[] = "total 8\n-rw-r--r-- 1 root root 5 2024-03-01 09:15 a\0b\n"
                                 "-rw-r--r-- 1 root root 5 2024-03-01 09:15 ok.txt\n";
    // sizeof - 1 keeps the embedded NUL and drops only the terminator; building from the bare
    // pointer would stop at the first NUL.
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/DCIM/'" }, QByteArray(output, sizeof(output) - 1), 0);
    MessageCapture capture;
    EXPECT_EQ(pathsOf(off([&] { return service.listDirectory("/sdcard/DCIM", turbo); })),
        QStringList({ "/sdcard/DCIM/ok.txt" }));
    ASSERT_EQ(capture.texts("com.brantholm.velmora.adb").size(), 1);
    EXPECT_TRUE(
        capture.texts("com.brantholm.velmora.adb")[0].startsWith("Skipped an entry with an unusable name: "));
    EXPECT_EQ(transportsMade, 0);
}

// Both failure forms, undecodable output with status 0 and status 1 with no output, fall back to
// the MTP listing.
TEST_F(DeviceFileServiceADBTest, FailingToolListingIsListedOverMTP)
{
    phone.addFile(storage, dcim, "IMG_1.jpg", bytes(10));
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/DCIM/'" }, "\xff\xfe not text", 0);
    EXPECT_EQ(pathsOf(off([&] { return service.listDirectory("/sdcard/DCIM", turbo); })),
        QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/DCIM/'" }, {}, 1);
    EXPECT_EQ(pathsOf(off([&] { return service.listDirectory("/sdcard/DCIM", turbo); })),
        QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
}

// In plain MTP mode the fake records no call at all, and the new folder exists only on the MTP
// side.
TEST_F(DeviceFileServiceADBTest, MTPModeNeverRunsTheTool)
{
    ASSERT_TRUE(fake.writeFile("DCIM/photo.jpg", "jpeg"));
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    off([&] { return service.listDirectory("/sdcard/DCIM", mtp); });
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", mtp); }), nullptr);
    off([&] { return service.fetchLiveDeviceInfo(mtp); });
    EXPECT_TRUE(fake.invocations().isEmpty());
    EXPECT_TRUE(phone.find(storage, "DCIM/New"));
    EXPECT_FALSE(existsOnPhone("DCIM/New"));
}

// Each command checks that the parent is a folder ([ -d ] || exit 20) before mkdir -p. A trailing
// slash on the parent is kept, giving "DCIM//Deep". Shell metacharacters stay literal inside the
// single quotes, and a /storage/emulated/0 parent is passed unchanged yet lands in the same
// storage.
TEST_F(DeviceFileServiceADBTest, CreatesFoldersWithQuotedCommandLines)
{
    const struct {
        QString name;
        QString parent;
        QString commandLine;
        QString created;
    } cases[] = {
        { "New", "/", "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/New'", "New" },
        { "New", "/sdcard/DCIM", "[ -d '/sdcard/DCIM' ] || exit 20; mkdir -p '/sdcard/DCIM/New'",
            "DCIM/New" },
        { "Deep", "/sdcard/DCIM/", "[ -d '/sdcard/DCIM/' ] || exit 20; mkdir -p '/sdcard/DCIM//Deep'",
            "DCIM/Deep" },
        { "it's", "/sdcard", "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/it'\\''s'", "it's" },
        { "a b; rm -rf x", "/sdcard", "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/a b; rm -rf x'",
            "a b; rm -rf x" },
        { "$(reboot)", "/sdcard", "[ -d '/sdcard' ] || exit 20; mkdir -p '/sdcard/$(reboot)'", "$(reboot)" },
        { "New", "/storage/emulated/0/DCIM",
            "[ -d '/storage/emulated/0/DCIM' ] || exit 20; mkdir -p '/storage/emulated/0/DCIM/New'",
            "DCIM/New" },
    };
    // Needed because every row's command checks its parent first.
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service.createFolder(row.name, row.parent, turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_TRUE(QFileInfo(fake.storageFilePath(row.created)).isDir());
    }
    EXPECT_EQ(transportsMade, 0);
}

// A failed mkdir falls back to MTP, and the session opened for it is closed again afterwards.
TEST_F(DeviceFileServiceADBTest, FailedMkdirCreatesTheFolderOverMTP)
{
    const QString commandLine = "[ -d '/sdcard/DCIM' ] || exit 20; mkdir -p '/sdcard/DCIM/New'";
    fake.setResponse({ "shell", commandLine }, {}, 1);
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", turbo); }), nullptr);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", commandLine } }));
    EXPECT_TRUE(phone.find(storage, "DCIM/New"));
    EXPECT_FALSE(phone.isSessionOpen());
}

// The error from the MTP fallback is rethrown to the caller as a MissingFolder that carries the
// parent's path.
TEST_F(DeviceFileServiceADBTest, FallbackFailureReachesTheCaller)
{
    fake.setResponse({ "shell", "[ -d '/sdcard/Nope' ] || exit 20; mkdir -p '/sdcard/Nope/New'" }, {}, 1);
    const std::exception_ptr failure = failureOf([&] { service.createFolder("New", "/sdcard/Nope", turbo); });
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const MissingFolder& error) {
        EXPECT_EQ(error.description(), "File I/O error: Folder not found: /sdcard/Nope");
        EXPECT_EQ(error.path(), "/sdcard/Nope");
    }
}

TEST_F(DeviceFileServiceADBTest, AFolderIsNeverMadeInAParentThatIsGone)
{
    // mkdir -p alone would make Trips and Rome again on the way.
    const std::exception_ptr failure
        = failureOf([&] { service.createFolder("Ghost", "/sdcard/Trips/Rome", turbo); });
    // The exit-20 guard is final: the service reports the missing parent itself, nothing is
    // created on the tool's side, and MTP is not tried.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const MissingFolder& error) {
        EXPECT_EQ(error.path(), "/sdcard/Trips/Rome");
        EXPECT_EQ(error.description(), "File I/O error: Folder not found: /sdcard/Trips/Rome");
    }
    EXPECT_FALSE(QFileInfo::exists(fake.storageFilePath("Trips")));
    EXPECT_EQ(transportsMade, 0);
}

// The guard [ -e ] || [ -L ] || exit 2 lets a dangling symlink still be deleted; on the tool path
// the item's handle (1234) plays no part.
TEST_F(DeviceFileServiceADBTest, DeletesWithRmRf)
{
    ASSERT_TRUE(fake.writeFile("DCIM/Camera/a.jpg", "a"));
    ASSERT_TRUE(fake.writeFile("it's.txt", "b"));
    const struct {
        QString path;
        QString commandLine;
        QString gone;
    } cases[] = {
        { "/sdcard/DCIM", "[ -e '/sdcard/DCIM' ] || [ -L '/sdcard/DCIM' ] || exit 2; rm -rf '/sdcard/DCIM'",
            "DCIM" },
        { "/sdcard/it's.txt",
            "[ -e '/sdcard/it'\\''s.txt' ] || [ -L '/sdcard/it'\\''s.txt' ] || exit 2; "
            "rm -rf '/sdcard/it'\\''s.txt'",
            "it's.txt" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt(row.path, 1234), turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_FALSE(existsOnPhone(row.gone));
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, FailedRmDeletesOverMTPFindingAnItemWithoutHandleByItsPath)
{
    const std::uint32_t music = phone.addFolder(storage, root, "Music");
    fake.setResponse({ "shell", DeviceFileService::deleteCommandLine("/sdcard/DCIM") }, {}, 1);
    fake.setResponse({ "shell", DeviceFileService::deleteCommandLine("/sdcard/Music") }, {}, 1);
    // With no handle, the MTP fallback finds DCIM by its path; each fallback opens one transport,
    // so the count goes from 1 to 2.
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM"), turbo); }), nullptr);
    EXPECT_FALSE(phone.object(dcim)) << "an item listed by the tool is found by its path";
    EXPECT_EQ(transportsMade, 1);

    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/Music", music), turbo); }), nullptr);
    EXPECT_FALSE(phone.object(music));
    EXPECT_EQ(transportsMade, 2);

    // When neither the tool nor MTP finds the item, the caller gets "Not found" with the path.
    fake.setResponse({ "shell", DeviceFileService::deleteCommandLine("/sdcard/Gone") }, {}, 1);
    EXPECT_EQ(descriptionOf(failureOf([&] { service.deleteFile(itemAt("/sdcard/Gone"), turbo); })),
        "File I/O error: Not found: /sdcard/Gone");
}

// The destination is the source's parent plus the new name, so a trailing slash stays on the
// source but not on the target. Each row renames the previous row's result, and the last row
// renames onto its own name, which the -ef test lets through to mv.
TEST_F(DeviceFileServiceADBTest, RenamesWithMv)
{
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    ASSERT_TRUE(fake.writeFile("Music/it's.mp3", "m"));
    ASSERT_TRUE(fake.writeFile("Music/song.mp3", "m"));
    const struct {
        QString path;
        QString newName;
        QString commandLine;
        QString renamed;
    } cases[] = {
        { "/sdcard/DCIM", "Camera",
            "[ -e '/sdcard/Camera' ] && ! [ '/sdcard/DCIM' -ef '/sdcard/Camera' ] && exit 17; "
            "mv '/sdcard/DCIM' '/sdcard/Camera'",
            "Camera" },
        { "/sdcard/Music/it's.mp3", "that's.mp3",
            guardedMove("'/sdcard/Music/it'\\''s.mp3'", "'/sdcard/Music/that'\\''s.mp3'"),
            "Music/that's.mp3" },
        { "/sdcard/Music/song.mp3/", "tune.mp3",
            guardedMove("'/sdcard/Music/song.mp3/'", "'/sdcard/Music/tune.mp3'"), "Music/tune.mp3" },
        { "/sdcard/Music/tune.mp3", "a `b` $c",
            guardedMove("'/sdcard/Music/tune.mp3'", "'/sdcard/Music/a `b` $c'"), "Music/a `b` $c" },
        { "/sdcard/Music/a `b` $c", "x && y; z",
            guardedMove("'/sdcard/Music/a `b` $c'", "'/sdcard/Music/x && y; z'"), "Music/x && y; z" },
        { "/sdcard/Music/x && y; z", "x && y; z",
            guardedMove("'/sdcard/Music/x && y; z'", "'/sdcard/Music/x && y; z'"), "Music/x && y; z" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service.renameItem(itemAt(row.path), row.newName, turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_TRUE(existsOnPhone(row.renamed));
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, MovesWithMvIntoTheWholeDestinationPath)
{
    ASSERT_TRUE(fake.writeFile("Music/it's.mp3", "m"));
    ASSERT_TRUE(fake.writeFile("Music/Albums/it's.mp3", "older"));
    ASSERT_TRUE(fake.makeFolder("Archive $x"));

    EXPECT_EQ(
        failureOf([&] { service.moveItem(itemAt("/sdcard/Music/it's.mp3"), "/sdcard/Archive $x", turbo); }),
        nullptr);
    EXPECT_EQ(fake.invocations(),
        Invocations({ { "shell",
            guardedMove("'/sdcard/Music/it'\\''s.mp3'", "'/sdcard/Archive $x/it'\\''s.mp3'") } }));
    EXPECT_TRUE(existsOnPhone("Archive $x/it's.mp3"));

    // Into the storage's top level, given as "/".
    fake.clearInvocations();
    EXPECT_EQ(
        failureOf([&] { service.moveItem(itemAt("/sdcard/Archive $x/it's.mp3"), "/", turbo); }), nullptr);
    EXPECT_EQ(fake.invocations(),
        Invocations(
            { { "shell", guardedMove("'/sdcard/Archive $x/it'\\''s.mp3'", "'/sdcard/it'\\''s.mp3'") } }));
    EXPECT_TRUE(existsOnPhone("it's.mp3"));
    // Into the folder it is in: nothing to do.
    fake.clearInvocations();
    EXPECT_EQ(failureOf([&] { service.moveItem(itemAt("/sdcard/it's.mp3"), "/sdcard/", turbo); }), nullptr);
    EXPECT_TRUE(fake.invocations().isEmpty());

    // A taken name is refused by the command line itself, and MTP is not tried.
    ASSERT_TRUE(fake.writeFile("Music/it's.mp3", "newer"));
    EXPECT_EQ(descriptionOf(failureOf([&] {
        service.moveItem(itemAt("/sdcard/Music/it's.mp3"), "/sdcard/Music/Albums", turbo);
    })),
        "File I/O error: An item named \"it's.mp3\" already exists");
    EXPECT_TRUE(existsOnPhone("Music/it's.mp3"));
    EXPECT_EQ(transportsMade, 0);
}

// The item's handle (dcim) is what lets the MTP fallback rename the folder after mv fails on
// "/DCIM".
TEST_F(DeviceFileServiceADBTest, TopLevelRenameTargetsOneSlashAndFallsBackToMTP)
{
    // "/DCIM" is no path of the phone's file system, so mv fails there and MTP renames the folder.
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/DCIM", dcim), "Camera", turbo); }), nullptr);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", guardedMove("'/DCIM'", "'/Camera'") } }));
    EXPECT_EQ(phone.object(dcim)->name, "Camera");
}

// The second row guards against mv's habit of moving a file into a folder of the target name.
TEST_F(DeviceFileServiceADBTest, RenamingOntoAnExistingNameIsRefusedWithoutMTP)
{
    ASSERT_TRUE(fake.writeFile("Music/song.mp3", "song"));
    ASSERT_TRUE(fake.writeFile("Music/tune.mp3", "tune"));
    ASSERT_TRUE(fake.makeFolder("Music/Albums"));
    const struct {
        QString path;
        QString newName;
    } cases[] = {
        { "/sdcard/Music/song.mp3", "tune.mp3" },
        { "/sdcard/Music/song.mp3", "Albums" }, // mv would move it into the folder
        { "/sdcard/Music/Albums", "song.mp3" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.newName.toStdString());
        EXPECT_EQ(descriptionOf(failureOf([&] { service.renameItem(itemAt(row.path), row.newName, turbo); })),
            "File I/O error: An item named \"" + row.newName + "\" already exists");
    }
    EXPECT_EQ(transportsMade, 0) << "the refusal is final; MTP is not asked to try again";
    // One rename each; a refusal lists the folder to name what holds the name.
    QList<QStringList> renames = fake.invocations();
    // Drops the listing calls, recognised by their second argument, and keeps only the shell lines
    // that tried to rename.
    renames.removeIf([](const QStringList& arguments) { return arguments.value(1).startsWith("TZ=UTC ls"); });
    EXPECT_EQ(renames.size(), 3);
    // Both files keep their own contents, and Albums stays empty, so no refused rename overwrote
    // or moved anything.
    QFile song(fake.storageFilePath("Music/song.mp3"));
    ASSERT_TRUE(song.open(QIODevice::ReadOnly));
    EXPECT_EQ(song.readAll(), "song");
    QFile tune(fake.storageFilePath("Music/tune.mp3"));
    ASSERT_TRUE(tune.open(QIODevice::ReadOnly));
    EXPECT_EQ(tune.readAll(), "tune");
    EXPECT_TRUE(QDir(fake.storageFilePath("Music/Albums")).isEmpty());
}

// Here mv fails with status 1 rather than 17, so MTP is tried; it sees the taken name and refuses
// before sending any SetObjectPropValue.
TEST_F(DeviceFileServiceADBTest, FailedMvIsRefusedOverMTPWhenTheNameIsTaken)
{
    phone.addFolder(storage, root, "Camera");
    fake.setResponse({ "shell", guardedMove("'/sdcard/DCIM'", "'/sdcard/Camera'") }, {}, 1);
    EXPECT_EQ(descriptionOf(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "Camera", turbo); })),
        "File I/O error: An item named \"Camera\" already exists");
    EXPECT_EQ(phone.object(dcim)->name, "DCIM");
    EXPECT_EQ(countOf(phone, MTPOperationCode::setObjectPropValue), 0u);
}

// Two MTP listings fill the handle cache. A tool rename of DCIM must drop both the DCIM entry and
// its child Camera, and deleting by the /storage/emulated/0 form of the path must drop the /Music
// entry too.
TEST_F(DeviceFileServiceADBTest, ChangesThroughTheToolLeaveTheHandleCache)
{
    const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
    const std::uint32_t music = phone.addFolder(storage, root, "Music");
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    off([&] { return service.listDirectory("/sdcard/DCIM", mtp); });
    off([&] { return service.listDirectory("/sdcard", mtp); });
    const MTPHandleCache& cache = service.handleCache();
    ASSERT_EQ(cache.lookup(mtp.udid, storage, "/DCIM/Camera"), camera);
    ASSERT_EQ(cache.lookup(mtp.udid, storage, "/Music"), music);

    ASSERT_TRUE(fake.makeFolder("DCIM/Camera"));
    ASSERT_TRUE(fake.makeFolder("Music"));
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "Pictures", turbo); }), nullptr);
    EXPECT_FALSE(cache.lookup(mtp.udid, storage, "/DCIM"));
    EXPECT_FALSE(cache.lookup(mtp.udid, storage, "/DCIM/Camera"));
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/storage/emulated/0/Music"), turbo); }), nullptr);
    EXPECT_FALSE(cache.lookup(mtp.udid, storage, "/Music"));
    EXPECT_EQ(transportsMade, 2) << "only the two listings went over MTP";
}

// Names or paths with "..", empty names, and the storage root itself are refused before any shell
// command or MTP transport.
TEST_F(DeviceFileServiceADBTest, RefusedInputRunsNoCommand)
{
    EXPECT_TRUE(failureOf([&] { service.createFolder("../x", "/sdcard", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.createFolder("", "/sdcard/DCIM", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "..", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/.."), turbo); }));
    EXPECT_TRUE(failureOf([&] { service.deleteFile(itemAt("/sdcard"), turbo); }));
    EXPECT_TRUE(fake.invocations().isEmpty());
    EXPECT_EQ(transportsMade, 0);
}

// df reports 1K blocks: 1000 total gives 1'024'000 bytes and 250 available gives 256'000, in one
// volume with the id "internal".
TEST_F(DeviceFileServiceADBTest, DetailsFromDumpsysAndDfWithoutMTP)
{
    fake.setBatteryLevel(85);
    fake.setDiskFigures(1000, 750, 250);
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_EQ(details.battery, 85);
    EXPECT_EQ(details.volumes,
        (QList<StorageVolume> { { "internal", "Internal Storage", 1'024'000, 256'000, false } }));
    EXPECT_EQ(fake.invocations(),
        Invocations({ { "shell", "dumpsys", "battery" }, { "shell", "df", "-k", "/sdcard" } }));
    EXPECT_EQ(transportsMade, 0);
}

// A battery reply that cannot be read leaves the battery unset, but the volume from df alone is
// enough to skip MTP.
TEST_F(DeviceFileServiceADBTest, VolumeFromTheToolIsEnoughWithoutBattery)
{
    fake.setDiskFigures(1000, 750, 250);
    fake.setResponse({ "shell", "dumpsys", "battery" }, "Can't find service: battery\n", 0);
    phone.setBatteryLevel(40);
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_FALSE(details.battery);
    EXPECT_EQ(details.volumes.size(), 1);
    EXPECT_EQ(transportsMade, 0) << "no MTP session once the tool gave a volume";
}

// A df line wrapped after a long device name is not used, so the volumes come from MTP (storage id
// as text, MTP description and sizes) while the tool's battery level is kept.
TEST_F(DeviceFileServiceADBTest, WrappedDfLineFallsBackToMTPKeepingTheToolsBattery)
{
    fake.setBatteryLevel(85);
    phone.setBatteryLevel(40);
    fake.setResponse({ "shell", "df", "-k", "/sdcard" },
        "Filesystem 1K-blocks Used Available Use% Mounted on\n/dev/block/by-name/userdata-long-name\n"
        "  1000 750 250 75% /data\n",
        0);
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_EQ(details.battery, 85);
    EXPECT_EQ(details.volumes,
        (QList<StorageVolume> { { QString::number(storage), "Internal shared storage", 64'000'000'000,
            32'000'000'000, false } }));
    EXPECT_EQ(countOf(phone, MTPOperationCode::getDevicePropValue), 0u)
        << "the level read by the tool is kept";
}

// When both tool calls fail, the battery and the volume both come from MTP.
TEST_F(DeviceFileServiceADBTest, FailingToolGivesTheMTPDetails)
{
    phone.setBatteryLevel(40);
    fake.setResponse({ "shell", "dumpsys", "battery" }, {}, 1);
    fake.setResponse({ "shell", "df", "-k", "/sdcard" }, "\xff\xfe", 1);
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_EQ(details.battery, 40);
    EXPECT_EQ(details.volumes.size(), 1);
}

// Without a tool, Turbo Mode calls go straight to MTP and the fake is never run.
TEST_F(DeviceFileServiceADBTest, TurboModeWithoutToolGoesStraightToMTP)
{
    DeviceFileService withoutTool(dependencies(ADBToolLocator(QStringList { "/nonexistent/adb" })));
    EXPECT_EQ(failureOf([&] { withoutTool.createFolder("New", "/", turbo); }), nullptr);
    EXPECT_TRUE(phone.find(storage, "New"));
    EXPECT_TRUE(fake.invocations().isEmpty());
}

} // namespace
