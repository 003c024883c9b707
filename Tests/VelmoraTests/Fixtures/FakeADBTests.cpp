// The fake adb tool plays a phone for every adb command that the application runs; these tests pin
// what it answers so that tests built on it can trust it.

#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each test gets its own FakeADB and a runner pointed at that fake's executable.
class FakeADBTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    // run passes its arguments to adb as they are, while shell sends one command line for the
    // phone's shell; both capture standard output.
    ADBCommandRunner::Result run(const QStringList& arguments)
    {
        return runner.run(arguments, ADBCommandRunner::Output::captured);
    }
    ADBCommandRunner::Result shell(const QString& commandLine)
    {
        return runner.runShell(commandLine, ADBCommandRunner::Output::captured);
    }
    // Returns the marker <missing> when the file cannot be opened, so a missing file fails an
    // equality check with readable output.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    FakeADB fake;
    ADBCommandRunner runner { fake.adbPath() };
};

// The listing ends with an empty line after the last device.
TEST_F(FakeADBTest, ListsDevices)
{
    fake.setDevices({ { "A1", "device" }, { "B2", "unauthorized" } });
    const ADBCommandRunner::Result result = run({ "devices" });
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "List of devices attached\nA1\tdevice\nB2\tunauthorized\n\n");
}

// A phone command succeeds only when exactly one device is in state device: an unauthorized device
// alone is not usable, two ready ones fail, and an offline one is left out of the count.
TEST_F(FakeADBTest, PhoneCommandsNeedExactlyOneReadyPhone)
{
    const struct {
        const char* name;
        QList<FakeADB::Device> devices;
        int exitStatus;
    } cases[] = {
        { "none", {}, 1 },
        { "unauthorized", { { "A1", "unauthorized" } }, 1 },
        { "two", { { "A1", "device" }, { "B2", "device" } }, 1 },
        { "one ready, one offline", { { "A1", "device" }, { "B2", "offline" } }, 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake.setDevices(row.devices);
        EXPECT_EQ(shell("ls -la '/sdcard/'").exitStatus, row.exitStatus);
    }
}

TEST_F(FakeADBTest, CannedResponsesComeFirst)
{
    // A canned response for this exact argument list takes the place of the played ls: its bytes,
    // which are not valid UTF-8, and its status 7 come back unchanged.
    fake.setResponse({ "shell", "ls -la '/sdcard/'" }, QByteArray("\xff\xfe", 2), 7);
    const ADBCommandRunner::Result result = shell("ls -la '/sdcard/'");
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_EQ(result.standardOutput, QByteArray("\xff\xfe", 2));
}

TEST_F(FakeADBTest, ListsLikeToybox)
{
    ASSERT_TRUE(fake.writeFile("a.txt", "12345"));
    const ADBCommandRunner::Result result = shell("ls -la '/sdcard/'");
    EXPECT_EQ(result.exitStatus, 0);
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    // At least four lines are needed: the total, the folder itself, its parent and the one entry,
    // each in toybox's long format.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("total "));
    EXPECT_TRUE(lines[1].startsWith("drwx") && lines[1].endsWith(" ."));
    EXPECT_TRUE(lines[2].endsWith(" .."));
    const QRegularExpression row(
        "^-rw\\S+ +1 root +everybody +5 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d a\\.txt$");
    EXPECT_TRUE(row.match(QString::fromUtf8(lines[3])).hasMatch()) << lines[3].toStdString();

    // A missing folder fails with 1 and puts nothing in standard output.
    const ADBCommandRunner::Result missing = shell("ls -la '/sdcard/none/'");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(missing.standardOutput.isEmpty());
}

TEST_F(FakeADBTest, PathsStayInsideTheStorage)
{
    // A path that climbs above the storage with .. or lies outside it fails, whether it is given
    // under /sdcard or under /storage/emulated/0.
    for (const char* path : { "/sdcard/../..", "/etc", "/storage/emulated/0/../../../etc" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(shell("ls -la " + ADBCommandRunner::quotePhonePath(path)).exitStatus, 1);
    }
    // Removing the storage's own root is refused, and the next line checks that the folder is
    // still there.
    EXPECT_EQ(shell("rm -rf '/sdcard/'").exitStatus, 1);
    EXPECT_TRUE(QDir(fake.storagePath()).exists());
}

TEST_F(FakeADBTest, FolderCommands)
{
    EXPECT_EQ(shell("mkdir -p '/sdcard/New Folder/inner'").exitStatus, 0);
    EXPECT_TRUE(QDir(fake.storageFilePath("New Folder/inner")).exists());

    EXPECT_EQ(shell("mv '/sdcard/New Folder' '/sdcard/Renamed'").exitStatus, 0);
    EXPECT_TRUE(QDir(fake.storageFilePath("Renamed/inner")).exists());
    EXPECT_EQ(shell("mv '/sdcard/nothing' '/sdcard/x'").exitStatus, 1);

    EXPECT_EQ(shell("rm -rf '/sdcard/Renamed'").exitStatus, 0);
    EXPECT_FALSE(QDir(fake.storageFilePath("Renamed")).exists());
    // A second rm -rf of the folder, now gone, still succeeds, as -f allows.
    EXPECT_EQ(shell("rm -rf '/sdcard/Renamed'").exitStatus, 0);
}

TEST_F(FakeADBTest, CommandListsTestsAndExit)
{
    ASSERT_TRUE(fake.writeFile("a.txt", "a"));
    ASSERT_TRUE(fake.makeFolder("Folder"));
    // Exit 0 is true and 1 is false for the test builtins, and /sdcard and /storage/emulated/0
    // name the same file for -ef. The && and || operators chain as in sh, while an unbalanced
    // bracket or an unplayed flag such as -x gives 2.
    const struct {
        QString line;
        int exitStatus;
    } cases[] = {
        { "[ -e '/sdcard/a.txt' ]", 0 },
        { "[ -e '/sdcard/none' ]", 1 },
        { "[ -e '/elsewhere' ]", 1 },
        { "[ -d '/sdcard/Folder' ]", 0 },
        { "[ -f '/sdcard/Folder' ]", 1 },
        { "test -f '/sdcard/a.txt'", 0 },
        { "[ '/sdcard/a.txt' -ef '/storage/emulated/0/a.txt' ]", 0 },
        { "[ '/sdcard/a.txt' -ef '/sdcard/Folder' ]", 1 },
        { "! [ -e '/sdcard/a.txt' ]", 1 },
        { "[ -e '/sdcard/a.txt' ] && exit 17; exit 3", 17 },
        { "[ -e '/sdcard/none' ] && exit 17; exit 3", 3 },
        { "[ -e '/sdcard/none' ] || exit 5", 5 },
        { "[ -e '/sdcard/a.txt' ] || exit 5", 0 },
        { "[ -e '/sdcard/none' ] && exit 17 || exit 4", 4 },
        { "exit 9;", 9 },
        { "[ -e '/sdcard/a.txt' ", 2 },
        { "[ -x '/sdcard/a.txt' ]", 2 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line.toStdString());
        EXPECT_EQ(shell(row.line).exitStatus, row.exitStatus);
    }
}

TEST_F(FakeADBTest, OperatorsInsideQuotesAreText)
{
    EXPECT_EQ(shell("mkdir -p '/sdcard/a && b; c || d'").exitStatus, 0);
    EXPECT_TRUE(QDir(fake.storageFilePath("a && b; c || d")).exists());
    EXPECT_EQ(shell("mkdir -p \"/sdcard/e;f\"").exitStatus, 0);
    EXPECT_TRUE(QDir(fake.storageFilePath("e;f")).exists());
    // Background jobs, pipes, command substitution, variables even inside double quotes, and
    // redirection are refused with 2, and the checks of x and y below show no part of those lines
    // ran.
    for (const char* line : { "mkdir -p /sdcard/x & mkdir -p /sdcard/y", "ls -la '/sdcard/' | head -c 1 '/x'",
             "mkdir -p /sdcard/$(id)", "mkdir -p \"/sdcard/$x\"", "mkdir -p /sdcard/x > /sdcard/y" }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(shell(line).exitStatus, 2);
    }
    EXPECT_FALSE(QDir(fake.storageFilePath("x")).exists());
    EXPECT_FALSE(QDir(fake.storageFilePath("y")).exists());
}

TEST_F(FakeADBTest, FileQueries)
{
    ASSERT_TRUE(fake.writeFile("Download/report.pdf", "0123456789"));

    // stat -c %s prints the size in bytes and a line end; head -c prints the first bytes with
    // nothing added.
    EXPECT_EQ(shell("stat -c %s '/sdcard/Download/report.pdf'").standardOutput, "10\n");
    EXPECT_EQ(shell("stat -c %s '/sdcard/Download/none'").exitStatus, 1);
    EXPECT_EQ(shell("head -c 4 '/sdcard/Download/report.pdf'").standardOutput, "0123");
}

TEST_F(FakeADBTest, BatteryAndDisk)
{
    fake.setBatteryLevel(42);
    fake.setDiskFigures(1000, 750, 250);

    EXPECT_TRUE(run({ "shell", "dumpsys", "battery" }).standardOutput.contains("\n  level: 42\n"));
    // Use% is Used over 1K-blocks, so 750 of 1000 gives 75%.
    EXPECT_EQ(run({ "shell", "df", "-k", "/sdcard" }).standardOutput,
        "Filesystem     1K-blocks    Used Available Use% Mounted on\n"
        "/dev/fuse           1000     750       250  75% /storage/emulated\n");
}

TEST_F(FakeADBTest, PushAndPull)
{
    const QString local = fake.writeScratchFile("photo one.jpg", "jpeg");
    ASSERT_FALSE(local.isEmpty());
    ASSERT_TRUE(fake.makeFolder("DCIM"));

    // A push into a folder keeps the source's file name, and a push into a missing folder fails
    // with 1.
    EXPECT_EQ(run({ "push", local, "/sdcard/DCIM" }).exitStatus, 0);
    EXPECT_EQ(read(fake.storageFilePath("DCIM/photo one.jpg")), "jpeg");
    EXPECT_EQ(run({ "push", local, "/sdcard/No Folder/x.jpg" }).exitStatus, 1);

    const QString back = fake.scratchPath() + "/back";
    ASSERT_TRUE(QDir().mkpath(back));
    EXPECT_EQ(run({ "pull", "/sdcard/DCIM/photo one.jpg", back }).exitStatus, 0);
    EXPECT_EQ(read(back + "/photo one.jpg"), "jpeg");

    // A path ending in /. pulls the folder's contents into a new folder named by the target, while
    // a plain folder path makes a folder of its own name inside the target.
    EXPECT_EQ(run({ "pull", "/sdcard/DCIM/.", back + "/contents" }).exitStatus, 0);
    EXPECT_EQ(read(back + "/contents/photo one.jpg"), "jpeg");
    EXPECT_EQ(run({ "pull", "/sdcard/DCIM", back }).exitStatus, 0);
    EXPECT_EQ(read(back + "/DCIM/photo one.jpg"), "jpeg");

    EXPECT_EQ(run({ "pull", "/sdcard/none", back }).exitStatus, 1);
}

TEST_F(FakeADBTest, InterruptedPullsLeaveWhatTheyWrote)
{
    const QByteArray content(200'000, 'p');
    ASSERT_TRUE(fake.writeFile("big.bin", content));
    // The pull stops with status 3 after 70,000 bytes and leaves those bytes in the target; once
    // the interruption is cleared, a new pull replaces them with the whole file.
    fake.setTransferInterruption(70'000, 0, 3);

    EXPECT_EQ(run({ "pull", "/sdcard/big.bin", fake.scratchPath() + "/back.bin" }).exitStatus, 3);
    EXPECT_EQ(read(fake.scratchPath() + "/back.bin"), content.left(70'000));

    fake.setTransferInterruption(std::nullopt);
    EXPECT_EQ(run({ "pull", "/sdcard/big.bin", fake.scratchPath() + "/back.bin" }).exitStatus, 0);
    EXPECT_EQ(read(fake.scratchPath() + "/back.bin"), content);
}

// An exit in parentheses ends only the subshell, so the line itself exits 0 and $? after it gives
// the subshell's status. That status is 127 for an unplayed command, and for a canned response it
// is its own status 4, printed after its output.
TEST_F(FakeADBTest, SubshellsEndOnTheirOwnAndTheirStatusIsEchoed)
{
    ASSERT_TRUE(fake.writeFile("a.txt", "a"));
    const struct {
        QString line;
        QByteArray output;
    } cases[] = {
        { "(exit 3); echo \"s=$?\"", "s=3\n" },
        { "([ -e '/sdcard/none' ] || exit 2; echo found); echo \"$?\"", "2\n" },
        { "([ -e '/sdcard/a.txt' ] || exit 2; echo found); echo \"$?\"", "found\n0\n" },
        { "(reboot); echo \"$?\"", "127\n" },
        { "(noisy); echo \"after $?\"", "out\nafter 4\n" },
    };
    fake.setResponse({ "shell", "noisy" }, "out\n", 4);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line.toStdString());
        const ADBCommandRunner::Result result = run({ "shell", row.line });
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, row.output);
    }
    // Text after a closing parenthesis that is not an operator is a syntax error with status 2.
    EXPECT_EQ(run({ "shell", "(exit 3) x" }).exitStatus, 2) << "only an operator follows a subshell";
}

// Android 6 and older: no shell protocol, so the tool ends with 0 and the command runs on a terminal,
// which writes its errors into its output and each LF as CR LF.
TEST_F(FakeADBTest, APhoneWithoutTheShellProtocolEndsWithZeroAndWritesCRLFErrorsIncluded)
{
    ASSERT_TRUE(fake.writeFile("a.txt", "a\nb"));
    fake.setShellProtocol(false);
    const ADBCommandRunner::Result failed = run({ "shell", "rm '/sdcard/none'" });
    EXPECT_EQ(failed.exitStatus, 0);
    EXPECT_EQ(failed.standardOutput, "rm: /sdcard/none: No such file or directory\r\n");
    const ADBCommandRunner::Result sample = run({ "shell", "head -c 3 '/sdcard/a.txt'" });
    EXPECT_EQ(sample.exitStatus, 0);
    EXPECT_EQ(sample.standardOutput, "a\r\nb");
    // The canned response's standard error follows its output in the one stream, each LF turned
    // into CR LF.
    fake.setResponse({ "shell", "noisy" }, "out\n", 4, 0, "err\n");
    EXPECT_EQ(run({ "shell", "noisy" }).standardOutput, "out\r\nerr\r\n");
    EXPECT_EQ(run({ "push", fake.writeScratchFile("b.txt", "b"), "/sdcard/none/b.txt" }).exitStatus, 1)
        << "adb's own transfers still tell their outcome";
    fake.setDevices({});
    EXPECT_EQ(run({ "shell", "rm '/sdcard/a.txt'" }).exitStatus, 1) << "as does adb's own failure";
}

TEST_F(FakeADBTest, AnEntryThatGoesWhileItsFolderIsListedIsNamedMissing)
{
    ASSERT_TRUE(fake.writeFile("Pair/a.txt", "a"));
    ASSERT_TRUE(fake.writeFile("Pair/b.txt", "b"));
    // b.txt goes away while its folder is listed. With the shell protocol this costs exit 1 and
    // keeps the error out of standard output; without the protocol the status is 0 and the error
    // is written into the output with CR LF.
    fake.makeVanishing("Pair/b.txt");
    for (const bool shellProtocol : { true, false }) {
        SCOPED_TRACE(shellProtocol);
        fake.setShellProtocol(shellProtocol);
        const ADBCommandRunner::Result result = run({ "shell", "ls -la '/sdcard/Pair/'" });
        EXPECT_EQ(result.exitStatus, shellProtocol ? 1 : 0);
        EXPECT_TRUE(result.standardOutput.contains(" a.txt"));
        EXPECT_FALSE(result.standardOutput.contains(" b.txt"));
        EXPECT_EQ(result.standardOutput.contains("ls: /sdcard/Pair/b.txt: No such file or directory\r\n"),
            !shellProtocol);
    }
}

TEST_F(FakeADBTest, UnplayedCommandsFail)
{
    // An unplayed adb command fails with 1, an unknown shell command with 127 as sh gives, and an
    // unterminated quote with 2.
    EXPECT_EQ(run({ "reboot" }).exitStatus, 1);
    EXPECT_EQ(shell("getprop ro.product.model").exitStatus, 127);
    EXPECT_EQ(shell("ls -la '/sdcard/unterminated").exitStatus, 2);
}

TEST_F(FakeADBTest, RecordsEveryInvocation)
{
    run({ "devices" });
    // The recorded arguments are exactly the ones given, with the '\'' sequence for a quote inside
    // the name kept as written.
    shell("ls -la '/sdcard/it'\\''s/'");
    EXPECT_EQ(
        fake.invocations(), QList<QStringList>({ { "devices" }, { "shell", "ls -la '/sdcard/it'\\''s/'" } }));
    fake.clearInvocations();
    EXPECT_TRUE(fake.invocations().isEmpty());
}

// The fake points HOME at its own folder for as long as it lives, so QDir::homePath follows it,
// and it restores the former value when destroyed; its adb path names an executable file.
TEST(FakeADB, SetsAndRestoresHome)
{
    const QByteArray before = qgetenv("HOME");
    {
        FakeADB fake;
        ASSERT_TRUE(fake.isValid());
        EXPECT_EQ(QDir::homePath(), fake.homePath());
        EXPECT_TRUE(QFileInfo(fake.adbPath()).isExecutable());
    }
    EXPECT_EQ(qgetenv("HOME"), before);
}

} // namespace
