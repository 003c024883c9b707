// The fake adb tool lists names exactly as a phone's toybox does, blanks at their ends and line breaks in
// them included, and its test builtin tells a link apart from what it leads to.

#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class FakeADBNameEndsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    ADBCommandRunner::Result shell(const QString& commandLine)
    {
        return runner.runShell(commandLine, ADBCommandRunner::Output::captured);
    }

    FakeADB fake;
    ADBCommandRunner runner { fake.adbPath() };
};

TEST_F(FakeADBNameEndsTest, ListsNamesAsTheyAreAfterOneSpace)
{
    ASSERT_TRUE(fake.writeFile("Notes/notes.txt", "abc"));
    ASSERT_TRUE(fake.writeFile("Notes/notes.txt ", "abcde"));
    ASSERT_TRUE(fake.writeFile("Notes/ lead.txt", "x"));
    const ADBCommandRunner::Result result = shell("ls -la '/sdcard/Notes/'");
    EXPECT_EQ(result.exitStatus, 0);
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    ASSERT_EQ(lines.size(), 7) << result.standardOutput.toStdString();
    const QString date = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    const QStringList rows = { "^-rw\\S+ +1 root +everybody +1 " + date + "  lead\\.txt$",
        "^-rw\\S+ +1 root +everybody +3 " + date + " notes\\.txt$",
        "^-rw\\S+ +1 root +everybody +5 " + date + " notes\\.txt $" };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QRegularExpression(rows[i]).match(QString::fromUtf8(lines[3 + i])).hasMatch())
            << '"' << lines[3 + i].toStdString() << '"';
    }
    EXPECT_EQ(lines[6], "");
}

// toybox prints a name's bytes as they are when its output is no terminal: a CR in a name stays a CR, and
// only LF ends a line.
TEST_F(FakeADBNameEndsTest, ListsLineBreaksInNamesAsTheyAre)
{
    ASSERT_TRUE(fake.writeFile("Notes/notes.txt", "abc"));
    ASSERT_TRUE(fake.writeFile("Notes/notes.txt\rold", "abcde"));
    ASSERT_TRUE(fake.writeFile("Notes/two\nlines", "x"));
    const ADBCommandRunner::Result result = shell("ls -la '/sdcard/Notes/'");
    EXPECT_EQ(result.exitStatus, 0);
    const QByteArray& output = result.standardOutput;
    EXPECT_TRUE(output.contains(" notes.txt\n")) << output.toStdString();
    EXPECT_TRUE(output.contains(" notes.txt\rold\n")) << output.toStdString();
    EXPECT_TRUE(output.contains(" two\nlines\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("\r\n"));

    // stat names the path in its error, line break and all.
    const ADBCommandRunner::Result missing = shell("stat -c %s '/sdcard/Notes/gone\nnotes.txt' 2>&1");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardOutput, "stat: '/sdcard/Notes/gone\nnotes.txt': No such file or directory\n");
}

TEST_F(FakeADBNameEndsTest, TestsForLinksAndRemovalsOfNothing)
{
    ASSERT_TRUE(fake.writeFile("a.txt", "a"));
    ASSERT_TRUE(QFile::link(fake.storageFilePath("gone"), fake.storageFilePath("dangling")));
    ASSERT_TRUE(QFile::link(fake.storageFilePath("a.txt"), fake.storageFilePath("to-a")));
    const struct {
        QString line;
        int exitStatus;
    } cases[] = {
        { "[ -L '/sdcard/dangling' ]", 0 },
        { "[ -h '/sdcard/to-a' ]", 0 },
        { "[ -e '/sdcard/dangling' ]", 1 },
        { "[ -L '/sdcard/a.txt' ]", 1 },
        { "[ -L '/sdcard/none' ]", 1 },
        // As toybox's rm: with -f a path that holds nothing is no failure.
        { "rm -rf '/sdcard/none'", 0 },
        { "rm -r '/sdcard/none'", 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line.toStdString());
        EXPECT_EQ(shell(row.line).exitStatus, row.exitStatus);
    }
}

} // namespace
