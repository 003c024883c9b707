#include "Services/Devices/ConflictingAppChecker.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stand-ins for pgrep and pkill: each run appends its arguments (one per line, then "--") to a log
// and ends with the status written in a file beside it.
class ConflictingAppCheckerWithFakeTools : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(writeScript(pgrep()));
        ASSERT_TRUE(writeScript(pkill()));
    }

    QString pgrep() const { return root.filePath("pgrep"); }
    QString pkill() const { return root.filePath("pkill"); }

    void setStatus(const QString& tool, int status)
    {
        QFile file(tool + ".status");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(status));
    }

    QList<QStringList> runs(const QString& tool) const
    {
        QFile file(tool + ".log");
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly)) return result;
        QStringList arguments;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line == "--") {
                result.append(arguments);
                arguments.clear();
            } else if (!line.isEmpty()) {
                arguments.append(QString::fromUtf8(line));
            }
        }
        return result;
    }

    static bool writeScript(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("#!/bin/sh\n"
                   "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"$0.log\"; done\n"
                   "echo -- >> \"$0.log\"\n"
                   "echo 'matched 1234'\n"
                   "exit $(cat \"$0.status\" 2>/dev/null || echo 0)\n");
        file.close();
        return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir root;
};

TEST_F(ConflictingAppCheckerWithFakeTools, ConflictCheckFollowsTheExitStatus)
{
    const ConflictingAppChecker checker(pgrep(), pkill());
    const struct {
        int status;
        bool expected;
    } cases[] = { { 0, true }, { 1, false }, { 2, false }, { 3, false } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.status);
        setStatus(pgrep(), row.status);
        EXPECT_EQ(checker.isConflictingAppRunning(), row.expected);
    }
    EXPECT_EQ(runs(pgrep()), QList<QStringList>(4, { "-if", "Android File Transfer|OpenMTP" }));
    EXPECT_TRUE(runs(pkill()).isEmpty());
}

TEST_F(ConflictingAppCheckerWithFakeTools, ConflictCheckThatCannotRunIsFalse)
{
    const ConflictingAppChecker checker(root.filePath("missing/pgrep"), pkill());
    EXPECT_FALSE(checker.isConflictingAppRunning());
}

TEST_F(ConflictingAppCheckerWithFakeTools, KillEndsTheAppsAndTheMTPDaemonInOrder)
{
    const QList<QStringList> expected {
        { "-9", "-if", "Android File Transfer" },
        { "-9", "-if", "OpenMTP" },
        { "-9", "-x", "gvfsd-mtp" },
    };
    // The statuses are not looked at: pkill ends with 1 when nothing matched, and all three still run.
    for (int status : { 0, 1 }) {
        SCOPED_TRACE(status);
        QFile::remove(pkill() + ".log");
        setStatus(pkill(), status);
        ConflictingAppChecker(pgrep(), pkill()).killConflictingAgents();
        EXPECT_EQ(runs(pkill()), expected);
    }
    EXPECT_TRUE(runs(pgrep()).isEmpty());
}

TEST_F(ConflictingAppCheckerWithFakeTools, KillWithoutPkillDoesNothing)
{
    ConflictingAppChecker(pgrep(), root.filePath("missing/pkill")).killConflictingAgents();
    EXPECT_TRUE(runs(pkill()).isEmpty());
}

TEST(ConflictingAppChecker, UsesTheSystemTools)
{
    EXPECT_STREQ(ConflictingAppChecker::defaultPgrepPath, "/usr/bin/pgrep");
    EXPECT_STREQ(ConflictingAppChecker::defaultPkillPath, "/usr/bin/pkill");
}

// The system's pgrep against processes whose command lines name the applications. Only a positive
// answer is asserted here: a negative one would depend on everything else running on the machine.
TEST(ConflictingAppChecker, SystemPgrepFindsTheAppsInAnyCase)
{
    if (!QFileInfo(ConflictingAppChecker::defaultPgrepPath).isExecutable())
        GTEST_SKIP() << "no pgrep on this machine";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const QString& name : { QString("Android File Transfer"), QString("oPENmtp helper") }) {
        SCOPED_TRACE(name.toStdString());
        // A copy of sleep under the application's name stands in for the running application.
        const QString program = root.filePath(name);
        ASSERT_TRUE(QFile::copy("/bin/sleep", program));
        ASSERT_TRUE(QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QProcess app;
        app.start(program, { "30" });
        ASSERT_TRUE(app.waitForStarted(5000));

        EXPECT_TRUE(ConflictingAppChecker().isConflictingAppRunning());

        app.kill();
        app.waitForFinished(5000);
    }
}

} // namespace
