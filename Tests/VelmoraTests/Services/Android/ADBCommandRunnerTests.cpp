/*
 * Tests a runner that starts an adb tool at a given path, here a FakeADB fixture that plays both
 * the tool and the phone's storage and shell. The tests cover quoting paths for the phone's shell
 * and passing arguments as given. They also cover reading large output while waiting, and exit
 * statuses, including the status line that shell commands are wrapped to print. The rest cover
 * tools that cannot start, time limits, a polled whileRunning callback and stop tokens. Each run
 * returns a Result whose flags and optional exit status tell how the tool ended; the tests expect
 * succeeded() to be true just for a zero status.
 */
#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// fake must stay declared before runner: members are built in declaration order, and runner's
// initializer reads fake.adbPath().
class ADBCommandRunnerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    FakeADB fake;
    ADBCommandRunner runner { fake.adbPath() };
};

// The path is wrapped in single quotes and each inner quote becomes '\'' (close, escaped quote,
// reopen): "it's" gives 'it'\''s', and "''" gives ' + '\'' + '\'' + '. Every other character, $,
// backticks and newlines included, is left as it is, since a POSIX shell expands nothing inside
// single quotes; an empty path becomes ''.
TEST(ADBCommandRunnerQuoting, QuotesPathsForThePhoneShell)
{
    const struct {
        QString path;
        QString quoted;
    } cases[] = {
        { "/sdcard", "'/sdcard'" },
        { "/sdcard/", "'/sdcard/'" },
        { "", "''" },
        { "/sdcard/it's", "'/sdcard/it'\\''s'" },
        { "''", "''\\'''\\'''" },
        { "/sdcard/my  photos", "'/sdcard/my  photos'" },
        { "/sdcard/$(reboot);`id` \"x\" \\ & | > <", "'/sdcard/$(reboot);`id` \"x\" \\ & | > <'" },
        { QString::fromUtf8("/sdcard/F\xc3\xbcr Oma \xf0\x9f\x98\x80"),
            QString::fromUtf8("'/sdcard/F\xc3\xbcr Oma \xf0\x9f\x98\x80'") },
        { "/sdcard/new\nline", "'/sdcard/new\nline'" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(ADBCommandRunner::quotePhonePath(row.path), row.quoted);
    }
}

// The quoted path must reach the phone's shell as the very same path: each file's size, read with
// "stat -c %s" through the shell, tells which file the shell opened.
TEST_F(ADBCommandRunnerTest, PhoneShellReadsQuotedPathsBackUnchanged)
{
    // Each name holds characters a shell treats specially; file i gets i + 1 bytes, so the size
    // that stat prints names the file the shell opened.
    const QStringList names {
        "it's",
        "'leading and trailing'",
        "a  b   c",
        "say \"hi\"",
        "$(touch pwned)",
        "`id`",
        "semi;colon & pipe | more",
        "back\\slash",
        "tab\tname",
        "new\nline",
        "-dash",
        "*",
        QString::fromUtf8("F\xc3\xbcr Oma \xf0\x9f\x98\x80"),
    };
    for (qsizetype i = 0; i < names.size(); ++i)
        ASSERT_TRUE(fake.writeFile("Quoting/" + names[i], QByteArray(int(i + 1), 'x')));

    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Cleared on each pass, so the check below sees only this call.
        fake.clearInvocations();
        const QString commandLine
            = "stat -c %s " + ADBCommandRunner::quotePhonePath("/sdcard/Quoting/" + names[i]);
        const ADBCommandRunner::Result result
            = runner.runShell(commandLine, ADBCommandRunner::Output::captured);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, QByteArray::number(i + 1) + '\n');
        // invocations() records the command line as given to runShell, without the
        // status-reporting wrapper that invocationsAsRun shows further down.
        EXPECT_EQ(fake.invocations(), QList<QStringList>({ { "shell", commandLine } }));
    }
}

TEST_F(ADBCommandRunnerTest, UnquotedOperatorsWouldReachTheShell)
{
    // The fake phone refuses what a real shell would run as a second command; this guards the
    // quoting tests above against a fake that accepts anything.
    const ADBCommandRunner::Result result
        = runner.runShell("stat -c %s /sdcard/a;reboot", ADBCommandRunner::Output::captured);
    // The tool did start, so the non-zero status comes from the fake phone's refusal, not from a
    // failed launch.
    EXPECT_TRUE(result.started);
    EXPECT_NE(result.exitStatus, 0);
}

TEST_F(ADBCommandRunnerTest, ArgumentsReachTheToolAsGiven)
{
    const QString local = fake.writeScratchFile("it's a \"file\" $(x)", "content");
    ASSERT_FALSE(local.isEmpty());
    ASSERT_TRUE(fake.makeFolder("Up load"));

    const QStringList arguments { "push", local, "/sdcard/Up load/" };
    // run passes the list straight to the tool, so the quotes and $(x) in the local name arrive
    // unchanged, as the recorded invocation shows.
    const ADBCommandRunner::Result result = runner.run(arguments, ADBCommandRunner::Output::discarded);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fake.invocations(), QList<QStringList>({ arguments }));
    QFile pushed(fake.storageFilePath("Up load/it's a \"file\" $(x)"));
    ASSERT_TRUE(pushed.open(QIODevice::ReadOnly));
    EXPECT_EQ(pushed.readAll(), "content");
}

TEST_F(ADBCommandRunnerTest, CapturedOutputIsReadToItsEnd)
{
    // Far more than a pipe holds: the runner must keep reading while it waits.
    QByteArray content(3 * 1024 * 1024, '\0');
    // Bytes cycle through 0 to 250 (i * 7 mod 251), so a lost or reordered chunk changes the
    // content. head asks for 4,000,000 bytes, more than the 3 MiB file, so the whole file comes
    // back.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    ASSERT_TRUE(fake.writeFile("big.bin", content));

    const ADBCommandRunner::Result result
        = runner.runShell("head -c 4000000 " + ADBCommandRunner::quotePhonePath("/sdcard/big.bin"),
            ADBCommandRunner::Output::captured);

    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, content);
}

TEST_F(ADBCommandRunnerTest, StandardErrorIsDiscardedAndNeverBlocks)
{
    // The fake writes 2 MiB to standard error; the result must finish and hold only the standard
    // output.
    fake.setResponse({ "shell", "noisy" }, "out\n", 0, 0, QByteArray(2 * 1024 * 1024, 'e'));

    const ADBCommandRunner::Result result = runner.runShell("noisy", ADBCommandRunner::Output::captured);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "out\n");
}

TEST_F(ADBCommandRunnerTest, ExitStatuses)
{
    const struct {
        int status;
        ADBCommandRunner::Output output;
    } cases[] = {
        { 0, ADBCommandRunner::Output::discarded },
        { 1, ADBCommandRunner::Output::discarded },
        { 3, ADBCommandRunner::Output::captured },
        { 255, ADBCommandRunner::Output::captured },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.status);
        fake.setResponse({ "shell", "exit" }, "printed\n", row.status);
        const ADBCommandRunner::Result result = runner.runShell("exit", row.output);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitStatus, row.status);
        EXPECT_EQ(result.succeeded(), row.status == 0);
        // With discarded output, standardOutput stays empty even though the tool printed a line.
        EXPECT_EQ(result.standardOutput,
            row.output == ADBCommandRunner::Output::captured ? QByteArray("printed\n") : QByteArray());
    }
}

// The phone's shell prints each command's status on a last line, which the runner reads and takes off:
// on a phone without the shell protocol, whose tool ends with 0 whatever the command did and whose
// terminal writes LF as CR LF, the outcome and the output are those of a phone with it.
TEST_F(ADBCommandRunnerTest, ThePhonesStatusLineTellsTheOutcomeWithOrWithoutTheShellProtocol)
{
    QByteArray binary;
    for (int byte = 0; byte < 256; ++byte)
        binary += char(byte);
    // The sample holds every byte value and ends in stray CR and LF bytes. In both modes the
    // output must equal the file byte for byte, so any undoing of CR LF must not touch bytes that
    // were in the file.
    binary += "\r\n\n\r"; // a sample ends where it ends, line breaks or not
    ASSERT_TRUE(fake.writeFile("bytes.bin", binary));
    ASSERT_TRUE(fake.writeFile("Docs/a.txt", "a"));
    const struct {
        const char* name;
        QString commandLine;
        int status;
        QByteArray output;
    } cases[] = {
        { "a sample of bytes", "head -c 4096 '/sdcard/bytes.bin'", 0, binary },
        { "a refusal with its own status", "[ -e '/sdcard/Docs' ] && exit 17; mkdir '/sdcard/Docs'", 17, {} },
        { "a failure", "rm '/sdcard/none.txt'", 1, {} },
        { "errors sent to the output", "stat -c %s '/sdcard/none.txt' 2>&1", 1,
            "stat: '/sdcard/none.txt': No such file or directory\n" },
        { "a listing", "ls -la '/sdcard/Docs/a.txt'", 0, {} },
    };
    // Each case runs with and without the shell protocol and must give the same status and output.
    for (const bool shellProtocol : { true, false }) {
        fake.setShellProtocol(shellProtocol);
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (shellProtocol ? "" : ", without the shell protocol"));
            const ADBCommandRunner::Result result
                = runner.runShell(row.commandLine, ADBCommandRunner::Output::captured);
            EXPECT_EQ(result.exitStatus, row.status);
            // The listing's other columns vary, so for it only the end of the line is checked.
            if (!row.output.isEmpty())
                EXPECT_EQ(result.standardOutput, row.output);
            else if (row.status == 0)
                EXPECT_TRUE(result.standardOutput.endsWith(" /sdcard/Docs/a.txt\n"))
                    << result.standardOutput.toStdString();
        }
    }
    // Without the status line, the tool's 0 says nothing of the command's end.
    fake.setShellProtocol(true);
    fake.clearInvocations();
    EXPECT_EQ(runner.runShell("rm '/sdcard/none.txt'", ADBCommandRunner::Output::discarded).exitStatus, 1);
    // The command runs in a subshell, and echo then prints a newline, the marker and $?. The
    // leading newline puts the marker on a line of its own even when the output lacked a final
    // line break.
    EXPECT_EQ(fake.invocationsAsRun(),
        QList<QStringList>({ { "shell", "(rm '/sdcard/none.txt'); echo \"\nvelmora-exit-status:$?\"" } }));
}

TEST_F(ADBCommandRunnerTest, AShellRunWithoutItsStatusLineFailed)
{
    // A missing status line, an empty answer or a marker that is not on the last line all give
    // lostStatus, while a non-zero status from the tool itself is passed on unchanged.
    const struct {
        const char* name;
        QByteArray output;
        int toolStatus;
        int status;
    } cases[] = {
        { "the answer cut short", "total 0\n", 0, ADBCommandRunner::lostStatus },
        { "no answer", "", 0, ADBCommandRunner::lostStatus },
        { "a status line in the middle", "velmora-exit-status:0\nmore\n", 0, ADBCommandRunner::lostStatus },
        { "the tool's own failure", "", 1, 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // statusReportingLine builds the wrapped line, so the canned answer stands in for the
        // whole wrapped run, with or without a marker.
        fake.setResponse({ "shell", ADBCommandRunner::statusReportingLine("ls -la '/sdcard/'") }, row.output,
            row.toolStatus);
        const ADBCommandRunner::Result result
            = runner.runShell("ls -la '/sdcard/'", ADBCommandRunner::Output::captured);
        EXPECT_EQ(result.exitStatus, row.status);
        EXPECT_FALSE(result.succeeded());
    }
}

TEST_F(ADBCommandRunnerTest, ToolThatCannotStart)
{
    const QString notExecutable = fake.writeScratchFile("adb");
    ASSERT_FALSE(notExecutable.isEmpty());

    // One path does not exist and the other names a file that is not executable; both give no exit
    // status, no output and some error text.
    for (const QString& path : { fake.scratchPath() + "/missing/adb", notExecutable }) {
        SCOPED_TRACE(path.toStdString());
        const ADBCommandRunner::Result result
            = ADBCommandRunner(path).run({ "devices" }, ADBCommandRunner::Output::captured);
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.exitStatus, std::nullopt);
        EXPECT_TRUE(result.standardOutput.isEmpty());
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST_F(ADBCommandRunnerTest, ToolThatOutlivesItsTimeLimitIsStopped)
{
    // The fake answers only long after the 200 ms limit, so the runner must stop the tool and
    // report timedOut without an exit status.
    fake.setResponse({ "shell", "hang" }, "late\n", 0, 60);

    const ADBCommandRunner::Result result
        = runner.runShell("hang", ADBCommandRunner::Output::captured, 200ms);

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, std::nullopt);
    EXPECT_FALSE(result.succeeded());
}

TEST_F(ADBCommandRunnerTest, WhileRunningIsCalledUntilTheToolExits)
{
    fake.setResponse({ "pull", "/sdcard/slow", "/tmp/x" }, "", 0, 0.4);
    int polls = 0;
    ProcessRunner::Options options;
    options.pollInterval = 20ms;
    // With a 0.4 second answer and 20 ms polling, the callback runs while the tool lives; only
    // that it ran at least once is asserted.
    options.whileRunning = [&polls] { ++polls; };

    const ADBCommandRunner::Result result = runner.run({ "pull", "/sdcard/slow", "/tmp/x" }, options);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_GT(polls, 0);
}

TEST_F(ADBCommandRunnerTest, StopRequestKillsTheTool)
{
    fake.setResponse({ "pull", "/sdcard/slow", "/tmp/x" }, "", 0, 60);
    std::stop_source stop;
    ProcessRunner::Options options;
    options.pollInterval = 20ms;
    options.stop = stop.get_token();
    // The first poll requests the stop; the tool must be killed long before its 60-second answer,
    // which the 30 s bound checks, and it counts as stopped, not timed out.
    options.whileRunning = [&stop] { stop.request_stop(); };
    const auto started = std::chrono::steady_clock::now();

    const ADBCommandRunner::Result result = runner.run({ "pull", "/sdcard/slow", "/tmp/x" }, options);

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(ADBCommandRunnerTest, StopRequestedBeforeTheStartEndsTheToolAtOnce)
{
    std::stop_source stop;
    // A stop that was already requested before run must end the tool at once and not count as a
    // success.
    stop.request_stop();
    ProcessRunner::Options options;
    options.stop = stop.get_token();
    fake.setResponse({ "pull", "/sdcard/slow", "/tmp/x" }, "", 0, 60);
    const ADBCommandRunner::Result result = runner.run({ "pull", "/sdcard/slow", "/tmp/x" }, options);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.succeeded());
}

TEST(ADBCommandRunnerOutput, TextOnlyWhenValidUTF8)
{
    ADBCommandRunner::Result result;
    result.standardOutput = "caf\xc3\xa9\n";
    EXPECT_EQ(ADBCommandRunner::outputText(result), QString::fromUtf8("caf\xc3\xa9\n"));
    // A lone 0xE9 byte is not valid UTF-8, so no text is given; empty output still gives an empty
    // QString rather than nullopt.
    result.standardOutput = "caf\xe9\n";
    EXPECT_EQ(ADBCommandRunner::outputText(result), std::nullopt);
    result.standardOutput.clear();
    EXPECT_EQ(ADBCommandRunner::outputText(result), QString());
}

} // namespace
