/*
 * Tests a writer that stages bytes in a hidden temporary file beside its destination and moves
 * them into place only on commit. Each test opens a ReplacingFile on a path inside its own
 * temporary folder. It then writes, and either commits, discards or lets the object go out of
 * scope. Finally it checks the folder's entries, the bytes and the permission bits through the
 * fixture's helpers. After a discard or a failed open, both write and commit report false.
 */
#include "Fixtures/QtPrinters.h"
#include "Platform/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// Each test gets a fresh QTemporaryDir, which removes itself with the fixture, so no test sees
// another's files.
class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Returns nullopt when the file cannot be opened, so a missing file is told apart from an
    // empty one.
    std::optional<QByteArray> readFile(const QString& name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // Hidden and system entries are included and sorted by name, so a leftover dot-prefixed
    // temporary file would show up and break the comparison.
    QStringList entries() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    // Uses lstat, so a symlink's own mode is read rather than its target's. The 07777 mask keeps
    // the permission, setuid, setgid and sticky bits and drops the file-type bits.
    mode_t modeOf(const QString& name) const
    {
        struct stat status { };
        EXPECT_EQ(::lstat(QFile::encodeName(path(name)).constData(), &status), 0);
        return status.st_mode & 07777;
    }

    QTemporaryDir m_folder;
};

TEST_F(ReplacingFileTest, ANewFileAppearsWholeOnlyOnCommit)
{
    ReplacingFile file(path(QStringLiteral("new.txt")));
    ASSERT_TRUE(file.open());
    const QString temporary = file.temporaryPath();
    EXPECT_TRUE(temporary.startsWith(path(QStringLiteral(".velmora-"))));
    // The prefix ".velmora-" is 9 characters and the pattern 17, so the name must carry exactly 8
    // more characters after the prefix.
    EXPECT_EQ(QFileInfo(temporary).fileName().size(), QStringLiteral(".velmora-XXXXXXXX").size());
    EXPECT_TRUE(file.write("hello ", 6));
    EXPECT_TRUE(file.write("world", 5));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.txt"))));

    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(QStringLiteral("new.txt")), std::optional<QByteArray>("hello world"));
    EXPECT_EQ(entries(), QStringList { QStringLiteral("new.txt") });
    EXPECT_TRUE(file.temporaryPath().isEmpty());
    // The umask can only be read by setting it, so it is set to 0 and put back at once; under a
    // mask of 022 a new file is expected as 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(QStringLiteral("new.txt")), mode_t(0666 & ~mask));
}

TEST_F(ReplacingFileTest, AReplacedFileKeepsItsPermissions)
{
    writeFile(QStringLiteral("notes.txt"), "an older and longer text");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("notes.txt"))).constData(), 0640), 0);
    ReplacingFile file(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open());
    // The temporary already has the old file's mode 0640 before anything is written, so the mode
    // holds from the moment the file is swapped in.
    EXPECT_EQ(modeOf(QFileInfo(file.temporaryPath()).fileName()), mode_t(0640));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(QStringLiteral("notes.txt")), std::optional<QByteArray>("new"));
    EXPECT_EQ(modeOf(QStringLiteral("notes.txt")), mode_t(0640));
    EXPECT_EQ(entries(), QStringList { QStringLiteral("notes.txt") });
}

TEST_F(ReplacingFileTest, AFileGivenUpLeavesTheOldOneAndNoTrace)
{
    writeFile(QStringLiteral("a.txt"), "old");
    {
        ReplacingFile file(path(QStringLiteral("a.txt")));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
        // Once discarded, the object refuses further writes and commits.
        file.discard();
        EXPECT_FALSE(file.write("more", 4));
        EXPECT_FALSE(file.commit());
    }
    {
        // Never committed: going out of scope discards it.
        ReplacingFile file(path(QStringLiteral("a.txt")));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
    }
    // Both the discarded and the dropped file leave the old bytes and no temporary entry behind.
    EXPECT_EQ(readFile(QStringLiteral("a.txt")), std::optional<QByteArray>("old"));
    EXPECT_EQ(entries(), QStringList { QStringLiteral("a.txt") });
}

TEST_F(ReplacingFileTest, ALinkAtTheDestinationIsReplacedNotWrittenThrough)
{
    writeFile(QStringLiteral("target.txt"), "target");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.txt")), path(QStringLiteral("link.txt"))));
    ReplacingFile file(path(QStringLiteral("link.txt")));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    // The commit replaces the link itself with a regular file; the file the link pointed at keeps
    // its bytes.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(readFile(QStringLiteral("link.txt")), std::optional<QByteArray>("new"));
    EXPECT_EQ(readFile(QStringLiteral("target.txt")), std::optional<QByteArray>("target"));
}

TEST_F(ReplacingFileTest, AMissingFolderFailsToOpenAndMakesNothing)
{
    ReplacingFile file(path(QStringLiteral("missing/a.txt")));
    // With no folder to hold it, open fails before any temporary is made, so the path stays empty
    // and nothing appears in the test folder.
    EXPECT_FALSE(file.open());
    EXPECT_TRUE(file.temporaryPath().isEmpty());
    EXPECT_FALSE(file.write("a", 1));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ReplacingFileTest, ACommitOverAFolderFailsAndLeavesTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder"))));
    writeFile(QStringLiteral("folder/inside.txt"), "inside");
    ReplacingFile file(path(QStringLiteral("folder")));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new", 3));
    // A commit onto a directory fails; afterwards only "folder" is listed, so the temporary is
    // gone as well, and the folder's content is untouched.
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(entries(), QStringList { QStringLiteral("folder") });
    EXPECT_EQ(readFile(QStringLiteral("folder/inside.txt")), std::optional<QByteArray>("inside"));
}

} // namespace
