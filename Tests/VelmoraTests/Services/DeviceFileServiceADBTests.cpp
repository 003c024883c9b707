/*
 * Tests of the file service in Turbo Mode, where a fake adb tool plays the phone's shell. Each
 * test runs service calls off the main thread and compares the shell command lines the fake
 * recorded. It also counts the MTP transports made, to tell whether a call fell back to the
 * simulated MTP phone. A fallback happens when the tool is missing, exits with a failure, gives
 * unreadable output or lists nothing. Paths have the "/sdcard" storage root, and each path is
 * single-quoted on the command line. Input refused by the service runs no command at all.
 */
#include "DeviceFileServiceTestSupport.h"

#include "Bridge/VelmoraError.h"
#include "Fixtures/FakeADB.h"

#include <QDir>
#include <QFileInfo>

using namespace DeviceFileServiceTesting;

namespace {

// The service in Turbo Mode: the fake adb tool plays the phone's shell, and the simulated responder is
// the same phone over MTP for the calls that fall back to it.
class DeviceFileServiceADBTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        // The storage and DCIM are added only to the simulated MTP phone. Tests that need folders
        // on the fake tool's side make them there themselves.
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, root, "DCIM");
    }

    void TearDown() override
    {
        // Every MTP transport a test made must have been released by its end, and the simulated
        // phone must have seen no protocol violation.
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    template <typename Fn> auto off(Fn fn) { return offMainThread(fn); }

    // Returns the exception that fn threw off the main thread, or nullptr when fn returned.
    // Success can then be checked against nullptr, and a failure rethrown to inspect it.
    std::exception_ptr failureOf(const std::function<void()>& fn)
    {
        return offMainThread([&]() -> std::exception_ptr {
            try {
                fn();
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
    }

    // The name is the path's last section, e.g. "it's.txt" for "/sdcard/it's.txt". The handle is
    // empty by default, like an item the tool listed.
    static FileItem itemAt(const QString& path, std::optional<quint32> handle = std::nullopt)
    {
        FileItem item;
        item.path = path;
        item.name = path.section(QLatin1Char('/'), -1);
        item.handle = handle;
        return item;
    }

    bool existsOnPhone(const QString& relativePath) const
    {
        return QFileInfo::exists(fake.storageFilePath(relativePath));
    }

    FakeADB fake;
    // The service finds adb only at the fake's path, so every tool call reaches the fake.
    DeviceFileService service { dependencies(ADBToolLocator(QStringList { fake.adbPath() })) };
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
    std::uint32_t storage = 0, dcim = 0;
};

using Invocations = QList<QStringList>;

TEST_F(DeviceFileServiceADBTest, ToolLocatorAndChecksAreTheInjectedOnes)
{
    EXPECT_EQ(service.findAdbBinary(), fake.adbPath());
    EXPECT_TRUE(service.isAdbDeviceConnected(QStringLiteral("FAKE0001")));
    EXPECT_FALSE(service.isAdbDeviceConnected(QStringLiteral("OTHER")));
    EXPECT_FALSE(service.isConflictingAppRunning());
    service.killConflictingAgents();

    // A locator pointing nowhere finds no tool, and then no device counts as connected.
    const DeviceFileService withoutTool(dependencies(ADBToolLocator(QStringList { "/nonexistent/adb" })));
    EXPECT_FALSE(withoutTool.findAdbBinary());
    EXPECT_FALSE(withoutTool.isAdbDeviceConnected(std::nullopt));
}

TEST_F(DeviceFileServiceADBTest, ListingGoesThroughTheToolAndNotMTP)
{
    ASSERT_TRUE(fake.writeFile("DCIM/photo.jpg", "jpeg"));
    ASSERT_TRUE(fake.writeFile("it's here/x.txt", "x"));
    const struct {
        QString path;
        QString commandLine;
        QStringList entries;
    } cases[] = {
        { "/", "ls -la '/sdcard/'", { "/sdcard/DCIM", "/sdcard/it's here" } },
        { "/sdcard/DCIM", "ls -la '/sdcard/DCIM/'", { "/sdcard/DCIM/photo.jpg" } },
        { "/sdcard/it's here", "ls -la '/sdcard/it'\\''s here/'", { "/sdcard/it's here/x.txt" } },
    };
    // "/" is listed as "/sdcard/". A single quote in a path becomes '\'' (close the quote, an
    // escaped quote, reopen), so "it's here" reaches the shell as 'it'\''s here/'.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        fake.clearInvocations();
        const QList<FileItem> items = off([&] { return service.listDirectory(row.path, turbo); });
        EXPECT_EQ(pathsOf(items), row.entries);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        // Items listed by the tool carry no MTP handle.
        for (const FileItem& item : items)
            EXPECT_FALSE(item.handle);
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, EmptyToolListingIsListedOverMTPInTheSameCall)
{
    phone.addFile(storage, dcim, "IMG_1.jpg", bytes(10));
    ASSERT_TRUE(fake.makeFolder("DCIM")); // empty to the tool
    const QList<FileItem> items = off([&] { return service.listDirectory("/sdcard/DCIM", turbo); });
    EXPECT_EQ(pathsOf(items), QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
    ASSERT_EQ(items.size(), 1);
    // The tool ran once and listed nothing, so the same call listed over MTP through one
    // transport. That is why the item has a handle.
    EXPECT_TRUE(items[0].handle);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", "ls -la '/sdcard/DCIM/'" } }));
    EXPECT_EQ(transportsMade, 1);
}

TEST_F(DeviceFileServiceADBTest, FailingToolListingIsListedOverMTP)
{
    phone.addFile(storage, dcim, "IMG_1.jpg", bytes(10));
    // Output that is not text counts as a failure even with exit status 0, just like exit status 1
    // below.
    fake.setResponse({ "shell", "ls -la '/sdcard/DCIM/'" }, "\xff\xfe not text", 0);
    EXPECT_EQ(pathsOf(off([&] { return service.listDirectory("/sdcard/DCIM", turbo); })),
        QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
    fake.setResponse({ "shell", "ls -la '/sdcard/DCIM/'" }, {}, 1);
    EXPECT_EQ(pathsOf(off([&] { return service.listDirectory("/sdcard/DCIM", turbo); })),
        QStringList({ "/sdcard/DCIM/IMG_1.jpg" }));
}

TEST_F(DeviceFileServiceADBTest, MTPModeNeverRunsTheTool)
{
    ASSERT_TRUE(fake.writeFile("DCIM/photo.jpg", "jpeg"));
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    off([&] { return service.listDirectory("/sdcard/DCIM", mtp); });
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", mtp); }), nullptr);
    off([&] { return service.fetchLiveDeviceInfo(mtp); });
    EXPECT_TRUE(fake.invocations().isEmpty());
    // In MTP mode the folder exists on the MTP phone only, and nothing reaches the fake's storage.
    EXPECT_TRUE(phone.find(storage, "DCIM/New"));
    EXPECT_FALSE(existsOnPhone("DCIM/New"));
}

TEST_F(DeviceFileServiceADBTest, CreatesFoldersWithQuotedCommandLines)
{
    const struct {
        QString name;
        QString parent;
        QString commandLine;
        QString created;
    } cases[] = {
        { "New", "/", "mkdir -p '/sdcard/New'", "New" },
        { "New", "/sdcard/DCIM", "mkdir -p '/sdcard/DCIM/New'", "DCIM/New" },
        { "Deep", "/sdcard/DCIM/", "mkdir -p '/sdcard/DCIM//Deep'", "DCIM/Deep" },
        { "it's", "/sdcard", "mkdir -p '/sdcard/it'\\''s'", "it's" },
        { "a b; rm -rf x", "/sdcard", "mkdir -p '/sdcard/a b; rm -rf x'", "a b; rm -rf x" },
        { "$(reboot)", "/sdcard", "mkdir -p '/sdcard/$(reboot)'", "$(reboot)" },
        { "New", "/storage/emulated/0/DCIM", "mkdir -p '/storage/emulated/0/DCIM/New'", "DCIM/New" },
    };
    ASSERT_TRUE(fake.makeFolder("DCIM"));
    // A parent of "/" becomes "/sdcard", and a trailing slash on the parent gives a double slash.
    // The "/storage/emulated/0" form is passed as given and lands in the same DCIM. Shell
    // characters inside the quotes reach mkdir literally, so "a b; rm -rf x" and "$(reboot)" are
    // made as folder names.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service.createFolder(row.name, row.parent, turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_TRUE(QFileInfo(fake.storageFilePath(row.created)).isDir());
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, FailedMkdirCreatesTheFolderOverMTP)
{
    // mkdir fails, so the folder is made over MTP, and the MTP session is closed again by the time
    // the call returns.
    fake.setResponse({ "shell", "mkdir -p '/sdcard/DCIM/New'" }, {}, 1);
    EXPECT_EQ(failureOf([&] { service.createFolder("New", "/sdcard/DCIM", turbo); }), nullptr);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", "mkdir -p '/sdcard/DCIM/New'" } }));
    EXPECT_TRUE(phone.find(storage, "DCIM/New"));
    EXPECT_FALSE(phone.isSessionOpen());
}

TEST_F(DeviceFileServiceADBTest, FallbackFailureReachesTheCaller)
{
    // Nope is missing on the MTP phone too. The fallback's error reaches the caller as a
    // VelmoraError, and another exception type would fail the test by escaping the catch.
    fake.setResponse({ "shell", "mkdir -p '/sdcard/Nope/New'" }, {}, 1);
    const std::exception_ptr failure = failureOf([&] { service.createFolder("New", "/sdcard/Nope", turbo); });
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.description(), "File I/O error: Folder not found: /sdcard/Nope");
    }
}

TEST_F(DeviceFileServiceADBTest, DeletesWithRmRf)
{
    ASSERT_TRUE(fake.writeFile("DCIM/Camera/a.jpg", "a"));
    ASSERT_TRUE(fake.writeFile("it's.txt", "b"));
    const struct {
        QString path;
        QString commandLine;
        QString gone;
    } cases[] = {
        { "/sdcard/DCIM", "rm -rf '/sdcard/DCIM'", "DCIM" },
        { "/sdcard/it's.txt", "rm -rf '/sdcard/it'\\''s.txt'", "it's.txt" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        // rm -rf runs even for an item with a handle, and with the tool succeeding no transport is
        // made.
        EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt(row.path, 1234), turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_FALSE(existsOnPhone(row.gone));
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, FailedRmDeletesOverMTPOrLeavesAnItemWithoutHandle)
{
    fake.setResponse({ "shell", "rm -rf '/sdcard/DCIM'" }, {}, 1);
    // With no handle there is nothing to delete over MTP. The call still reports no failure, and
    // DCIM stays on the phone.
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM"), turbo); }), nullptr);
    EXPECT_EQ(transportsMade, 0) << "an item listed by the tool has no handle to delete over MTP";
    EXPECT_TRUE(phone.object(dcim));

    // With DCIM's handle the failed rm falls back, and the delete goes through one transport.
    EXPECT_EQ(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM", dcim), turbo); }), nullptr);
    EXPECT_FALSE(phone.object(dcim));
    EXPECT_EQ(transportsMade, 1);
}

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
        { "/sdcard/DCIM", "Camera", "mv '/sdcard/DCIM' '/sdcard/Camera'", "Camera" },
        { "/sdcard/Music/it's.mp3", "that's.mp3",
            "mv '/sdcard/Music/it'\\''s.mp3' '/sdcard/Music/that'\\''s.mp3'", "Music/that's.mp3" },
        { "/sdcard/Music/song.mp3/", "tune.mp3", "mv '/sdcard/Music/song.mp3/' '/sdcard/Music/tune.mp3'",
            "Music/tune.mp3" },
        { "/sdcard/Music/tune.mp3", "a `b` $c", "mv '/sdcard/Music/tune.mp3' '/sdcard/Music/a `b` $c'",
            "Music/a `b` $c" },
    };
    // The new path is the item's parent plus the new name. A trailing slash on the source stays in
    // mv's first argument, but the target drops it: "/sdcard/Music/song.mp3/" becomes
    // "/sdcard/Music/tune.mp3". The rows run in order, and the fourth renames the file the third
    // produced.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commandLine.toStdString());
        fake.clearInvocations();
        EXPECT_EQ(failureOf([&] { service.renameItem(itemAt(row.path), row.newName, turbo); }), nullptr);
        EXPECT_EQ(fake.invocations(), Invocations({ { "shell", row.commandLine } }));
        EXPECT_TRUE(existsOnPhone(row.renamed));
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, TopLevelRenameTargetsADoubleSlashAndFallsBackToMTP)
{
    // "/DCIM" has "/" as parent, so the target becomes "//Camera". The tool's mv does not do the
    // rename, which then goes over MTP by the item's handle.
    EXPECT_EQ(failureOf([&] { service.renameItem(itemAt("/DCIM", dcim), "Camera", turbo); }), nullptr);
    EXPECT_EQ(fake.invocations(), Invocations({ { "shell", "mv '/DCIM' '//Camera'" } }));
    EXPECT_EQ(phone.object(dcim)->name, "Camera");
}

TEST_F(DeviceFileServiceADBTest, RefusedInputRunsNoCommand)
{
    // Names of ".." or empty, a path that ends in "..", and the storage root "/sdcard" itself are
    // each refused before any command or transport.
    EXPECT_TRUE(failureOf([&] { service.createFolder("../x", "/sdcard", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.createFolder("", "/sdcard/DCIM", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "..", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.renameItem(itemAt("/sdcard/DCIM"), "", turbo); }));
    EXPECT_TRUE(failureOf([&] { service.deleteFile(itemAt("/sdcard/DCIM/.."), turbo); }));
    EXPECT_TRUE(failureOf([&] { service.deleteFile(itemAt("/sdcard"), turbo); }));
    EXPECT_TRUE(fake.invocations().isEmpty());
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, DetailsFromDumpsysAndDfWithoutMTP)
{
    fake.setBatteryLevel(85);
    fake.setDiskFigures(1000, 750, 250);
    // Battery comes from dumpsys and the volume from df in 1K blocks: 1000 total gives 1'024'000
    // bytes and 250 available gives 256'000.
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_EQ(details.battery, 85);
    EXPECT_EQ(details.volumes,
        (QList<StorageVolume> { { "internal", "Internal Storage", 1'024'000, 256'000, false } }));
    EXPECT_EQ(fake.invocations(),
        Invocations({ { "shell", "dumpsys", "battery" }, { "shell", "df", "-k", "/sdcard" } }));
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceADBTest, VolumeFromTheToolIsEnoughWithoutBattery)
{
    fake.setDiskFigures(1000, 750, 250);
    fake.setResponse({ "shell", "dumpsys", "battery" }, "Can't find service: battery\n", 0);
    phone.setBatteryLevel(40);
    // dumpsys names no battery, so battery stays empty. The volume from df is enough, and the MTP
    // phone's level of 40 is not asked for.
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_FALSE(details.battery);
    EXPECT_EQ(details.volumes.size(), 1);
    EXPECT_EQ(transportsMade, 0) << "no MTP session once the tool gave a volume";
}

TEST_F(DeviceFileServiceADBTest, WrappedDfLineFallsBackToMTPKeepingTheToolsBattery)
{
    fake.setBatteryLevel(85);
    phone.setBatteryLevel(40);
    // df's line wrapped after the filesystem name, so its figures are not read. The volume comes
    // from the MTP storage, with its id as name and its description, capacity and free space.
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

TEST_F(DeviceFileServiceADBTest, FailingToolGivesTheMTPDetails)
{
    phone.setBatteryLevel(40);
    // Both tool calls fail, so battery and volume both come over MTP.
    fake.setResponse({ "shell", "dumpsys", "battery" }, {}, 1);
    fake.setResponse({ "shell", "df", "-k", "/sdcard" }, "\xff\xfe", 1);
    const LiveDeviceInfo details = off([&] { return service.fetchLiveDeviceInfo(turbo); });
    EXPECT_EQ(details.battery, 40);
    EXPECT_EQ(details.volumes.size(), 1);
}

TEST_F(DeviceFileServiceADBTest, TurboModeWithoutToolGoesStraightToMTP)
{
    DeviceFileService withoutTool(dependencies(ADBToolLocator(QStringList { "/nonexistent/adb" })));
    // The tool path does not exist, so the folder is made over MTP and no command runs.
    EXPECT_EQ(failureOf([&] { withoutTool.createFolder("New", "/", turbo); }), nullptr);
    EXPECT_TRUE(phone.find(storage, "New"));
    EXPECT_TRUE(fake.invocations().isEmpty());
}

} // namespace
