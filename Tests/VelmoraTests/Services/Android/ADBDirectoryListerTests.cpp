/*
 * Tests listing a phone folder through the fake adb tool. The lister runs "TZ=UTC ls -la" on a
 * quoted folder path and turns the lines into FileItems. fetchViaAdb returns just the items;
 * listFolder also says whether the listing is complete. Every call is made through offMainThread,
 * and a tool that cannot start leaves one message in the adb logging category.
 */
#include "Fixtures/FakeADB.h"
#include "Fixtures/MessageCapture.h"
#include "Fixtures/OffMainThread.h"
#include "Services/Android/ADBDirectoryLister.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

class ADBDirectoryListerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    // Runs fetchViaAdb through offMainThread with the runner's default time limit unless a test
    // passes a shorter one.
    QList<FileItem> list(
        const QString& path, std::chrono::milliseconds timeLimit = ADBCommandRunner::defaultTimeLimit)
    {
        return offMainThread(
            [&] { return ADBDirectoryLister::fetchViaAdb(fake.adbPath(), path, timeLimit); });
    }

    // Sorted so that checks do not depend on the order in which ls prints entries.
    static QStringList paths(const QList<FileItem>& items)
    {
        QStringList result;
        for (const FileItem& item : items)
            result.append(item.path);
        result.sort();
        return result;
    }

    FakeADB fake;
};

TEST_F(ADBDirectoryListerTest, CommandLinesAndEntryPaths)
{
    ASSERT_TRUE(fake.writeFile("top.txt", "top"));
    ASSERT_TRUE(fake.writeFile("DCIM/photo.jpg", "jpeg"));
    const struct {
        QString path;
        QString commandLine;
        QStringList entries;
    } cases[] = {
        { "/", "TZ=UTC ls -la '/sdcard/'", { "/sdcard/DCIM", "/sdcard/top.txt" } },
        { "", "TZ=UTC ls -la '/sdcard/'", { "/sdcard/DCIM", "/sdcard/top.txt" } },
        { "/sdcard", "TZ=UTC ls -la '/sdcard/'", { "/sdcard/DCIM", "/sdcard/top.txt" } },
        { "/sdcard/DCIM", "TZ=UTC ls -la '/sdcard/DCIM/'", { "/sdcard/DCIM/photo.jpg" } },
        { "/sdcard/DCIM/", "TZ=UTC ls -la '/sdcard/DCIM/'", { "/sdcard/DCIM/photo.jpg" } },
        { "/storage/emulated/0/DCIM", "TZ=UTC ls -la '/storage/emulated/0/DCIM/'",
            { "/storage/emulated/0/DCIM/photo.jpg" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        fake.clearInvocations();
        const QList<FileItem> items = list(row.path);
        EXPECT_EQ(fake.invocations(), QList<QStringList>({ { "shell", row.commandLine } }));
        EXPECT_EQ(paths(items), row.entries);
    }
}

TEST_F(ADBDirectoryListerTest, ListsWhatThePhoneHolds)
{
    ASSERT_TRUE(fake.writeFile("Music/song one.mp3", QByteArray(1234, 'm')));
    ASSERT_TRUE(fake.writeFile("Music/empty", {}));
    ASSERT_TRUE(fake.makeFolder("Music/Albums"));
    // The symbolic link to a folder is expected to come back as a directory, like the folder
    // itself.
    ASSERT_TRUE(QFile::link(fake.storageFilePath("Music/Albums"), fake.storageFilePath("Music/shortcut")));

    QList<FileItem> items = list("/sdcard/Music");
    std::sort(
        items.begin(), items.end(), [](const FileItem& a, const FileItem& b) { return a.name < b.name; });

    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].name, "Albums");
    EXPECT_TRUE(items[0].isDirectory);
    EXPECT_EQ(items[0].size, 0);
    EXPECT_EQ(items[1].name, "empty");
    EXPECT_FALSE(items[1].isDirectory);
    EXPECT_EQ(items[1].size, 0);
    EXPECT_EQ(items[2].name, "shortcut");
    EXPECT_TRUE(items[2].isDirectory);
    EXPECT_EQ(items[3].name, "song one.mp3");
    EXPECT_EQ(items[3].path, "/sdcard/Music/song one.mp3");
    EXPECT_EQ(items[3].size, 1234);
    EXPECT_FALSE(items[3].isDirectory);
    for (const FileItem& item : items) {
        // For adb entries the identifier is the path and no handle is set.
        EXPECT_EQ(item.customId, item.path);
        EXPECT_EQ(item.handle, std::nullopt);
        ASSERT_TRUE(item.modifiedDate.has_value());
        // ls prints minutes, so the date is at most a minute before the file was written.
        EXPECT_LE(item.modifiedDate->secsTo(QDateTime::currentDateTimeUtc()), 120);
    }
}

TEST_F(ADBDirectoryListerTest, FoldersWithQuotesAndSpacesAreQuotedAndListed)
{
    const QString folder = "it's \"my\" $(folder)";
    ASSERT_TRUE(fake.writeFile(folder + "/a b.txt", "ab"));
    ASSERT_TRUE(fake.writeFile(folder + "/o'neil.txt", "o"));

    const QList<FileItem> items = list("/sdcard/" + folder);

    EXPECT_EQ(fake.invocations(),
        QList<QStringList>({ { "shell", "TZ=UTC ls -la '/sdcard/it'\\''s \"my\" $(folder)/'" } }));
    EXPECT_EQ(
        paths(items), QStringList({ "/sdcard/" + folder + "/a b.txt", "/sdcard/" + folder + "/o'neil.txt" }));
}

TEST_F(ADBDirectoryListerTest, NothingUsableGivesAnEmptyList)
{
    const QByteArray line = "-rw-r--r-- 1 root root 5 2024-03-01 09:15 ok.txt\n";
    const struct {
        const char* name;
        QByteArray output;
        int exitStatus;
    } cases[] = {
        { "empty output", "", 0 },
        { "not UTF-8", line + "-rw-r--r-- 1 root root 5 2024-03-01 09:15 caf\xe9\n", 0 },
        { "only a total", "total 0\n", 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/X/'" }, row.output, row.exitStatus);
        EXPECT_TRUE(list("/sdcard/X").isEmpty());
    }
    EXPECT_TRUE(list("/sdcard/does not exist").isEmpty());
}

TEST_F(ADBDirectoryListerTest, ExitStatusIsNotLookedAt)
{
    // ls reports unreadable entries on standard error and ends with 1, yet lists the rest.
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/Android/'" },
        "total 8\nd????????? ? ? ? ? ? data\ndrwxrwx--x 2 root root 3488 2024-03-01 09:15 media\n", 1);

    // The status 1 does not matter: the unreadable "data" row still yields an entry beside
    // "media".
    EXPECT_EQ(
        paths(list("/sdcard/Android")), QStringList({ "/sdcard/Android/data", "/sdcard/Android/media" }));
}

TEST_F(ADBDirectoryListerTest, CompleteOnlyWhenTheToolEndedWellAndPrintedText)
{
    ASSERT_TRUE(fake.makeFolder("Empty"));
    ASSERT_TRUE(fake.writeFile("Full/a.txt", "a"));
    const QByteArray line = "-rw-r--r-- 1 root root 5 2024-03-01 09:15 ok.txt\n";
    const struct {
        const char* name;
        QString path;
        std::optional<std::pair<QByteArray, int>> canned;
        qsizetype entries;
        bool complete;
    } cases[] = {
        { "an empty folder", "/sdcard/Empty", std::nullopt, 0, true },
        { "a folder with entries", "/sdcard/Full", std::nullopt, 1, true },
        { "a missing folder", "/sdcard/None", std::nullopt, 0, false },
        { "entries, status 1", "/sdcard/X", std::pair { "total 8\n" + line, 1 }, 1, false },
        { "no output, status 0", "/sdcard/X", std::pair { QByteArray(), 0 }, 0, false },
        { "not UTF-8, status 0", "/sdcard/X", std::pair { QByteArray("total 0\n\xff"), 0 }, 0, false },
        { "only a total, status 0", "/sdcard/X", std::pair { QByteArray("total 0\n"), 0 }, 0, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Canned answers replace only /sdcard/X; the other rows list the fake's real storage.
        if (row.canned)
            fake.setResponse(
                { "shell", "TZ=UTC ls -la '/sdcard/X/'" }, row.canned->first, row.canned->second);
        const ADBDirectoryLister::Listing listing
            = offMainThread([&] { return ADBDirectoryLister::listFolder(fake.adbPath(), row.path); });
        EXPECT_EQ(listing.items.size(), row.entries);
        EXPECT_EQ(listing.complete, row.complete);
    }

    const ADBDirectoryLister::Listing notStarted = offMainThread(
        [&] { return ADBDirectoryLister::listFolder(fake.scratchPath() + "/no-such-adb", "/sdcard"); });
    EXPECT_FALSE(notStarted.complete);
    // The answer comes long after the 200 ms limit, so the listing times out and is incomplete.
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/'" }, "total 0\n", 0, 60);
    const ADBDirectoryLister::Listing timedOut
        = offMainThread([&] { return ADBDirectoryLister::listFolder(fake.adbPath(), "/sdcard", 200ms); });
    EXPECT_FALSE(timedOut.complete);
}

TEST_F(ADBDirectoryListerTest, ToolThatCannotStartIsLogged)
{
    MessageCapture capture;
    const QList<FileItem> items = offMainThread(
        [&] { return ADBDirectoryLister::fetchViaAdb(fake.scratchPath() + "/no-such-adb", "/sdcard"); });

    EXPECT_TRUE(items.isEmpty());
    const QStringList logged = capture.texts("com.brantholm.velmora.adb");
    // Exactly one message is logged, starting with the fixed prefix and carrying the runner's
    // error text after it.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Failed to execute adb shell ls: ")) << logged[0].toStdString();
    EXPECT_GT(logged[0].size(), QString("Failed to execute adb shell ls: ").size());
}

TEST_F(ADBDirectoryListerTest, ToolThatHangsGivesAnEmptyList)
{
    fake.setResponse({ "shell", "TZ=UTC ls -la '/sdcard/'" },
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 late.txt\n", 0, 60);

    // The late answer is dropped, so the listing is empty rather than holding late.txt.
    EXPECT_TRUE(list("/sdcard", 200ms).isEmpty());
}

} // namespace
