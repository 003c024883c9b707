#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ADBCommandRunnerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    FakeADB fake;
    ADBCommandRunner runner { fake.adbPath() };
};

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
        fake.clearInvocations();
        const QString commandLine
            = "stat -c %s " + ADBCommandRunner::quotePhonePath("/sdcard/Quoting/" + names[i]);
        const ADBCommandRunner::Result result
            = runner.runShell(commandLine, ADBCommandRunner::Output::captured);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, QByteArray::number(i + 1) + '\n');
        EXPECT_EQ(fake.invocations(), QList<QStringList>({ { "shell", commandLine } }));
    }
}

TEST_F(ADBCommandRunnerTest, UnquotedOperatorsWouldReachTheShell)
{
    // The fake phone refuses what a real shell would run as a second command; this guards the
    // quoting tests above against a fake that accepts anything.
    const ADBCommandRunner::Result result
        = runner.runShell("stat -c %s /sdcard/a;reboot", ADBCommandRunner::Output::captured);
    EXPECT_TRUE(result.started);
    EXPECT_NE(result.exitStatus, 0);
}

TEST_F(ADBCommandRunnerTest, ArgumentsReachTheToolAsGiven)
{
    const QString local = fake.writeScratchFile("it's a \"file\" $(x)", "content");
    ASSERT_FALSE(local.isEmpty());
    ASSERT_TRUE(fake.makeFolder("Up load"));

    const QStringList arguments { "push", local, "/sdcard/Up load/" };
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
        EXPECT_EQ(result.standardOutput,
            row.output == ADBCommandRunner::Output::captured ? QByteArray("printed\n") : QByteArray());
    }
}

TEST_F(ADBCommandRunnerTest, ToolThatCannotStart)
{
    const QString notExecutable = fake.writeScratchFile("adb");
    ASSERT_FALSE(notExecutable.isEmpty());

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
    result.standardOutput = "caf\xe9\n";
    EXPECT_EQ(ADBCommandRunner::outputText(result), std::nullopt);
    result.standardOutput.clear();
    EXPECT_EQ(ADBCommandRunner::outputText(result), QString());
}

} // namespace
