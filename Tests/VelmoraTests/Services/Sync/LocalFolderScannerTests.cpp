/*
 * Tests the folder scan that feeds sync planning: LocalFolderScanner::scan and its SyncManager
 * entry points, run on a temporary folder. Scans key regular files by their path relative to the
 * chosen folder. They leave out dotted names, links, pipes and names that are not UTF-8. They fail
 * with a VelmoraError that names the folder that could not be read. getLocalFileEntry gives the
 * entry of a single regular file and nullopt for anything else.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/LocalFolderScanner.h"
#include "Services/Sync/SyncManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LocalFolderScannerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& relativePath) const { return m_folder.filePath(relativePath); }

    void write(const QString& relativePath, const QByteArray& bytes = "x") const
    {
        QDir().mkpath(QFileInfo(path(relativePath)).absolutePath());
        QFile file(path(relativePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Returns the error's description, or "(no error)" when the scan succeeds, so a missing error
    // shows up in the comparison.
    QString errorOfScan(const QString& folder) const
    {
        try {
            LocalFolderScanner::scan(folder);
        } catch (const VelmoraError& error) {
            return error.description();
        }
        return QStringLiteral("(no error)");
    }

    // 0 when the scan fails on a folder below "a" with only two more files allowed open.
    int scanWithTwoMoreFiles() const
    {
        // The third free descriptor number becomes the limit: the pair's folder and "a" take the two
        // below it.
        int free = 0;
        int fd = 0;
        // Probes descriptor numbers upward with fcntl, which fails on a closed one; the loop ends
        // with fd one past the third free number. Example: with 0 to 2 open, the free numbers are
        // 3, 4 and 5, fd ends at 6 and the limit is 5, so only 3 and 4 can still be opened.
        for (; free < 3; ++fd) {
            if (::fcntl(fd, F_GETFD) == -1)
                ++free;
        }
        const rlimit limit { rlim_t(fd - 1), rlim_t(fd - 1) };
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const QString error = errorOfScan(m_folder.path());
        // Returns an exit code. The "a/" prefix matches any folder below "a", whichever one the
        // scan reached first.
        return error.startsWith("File I/O error: Cannot read the folder " + path("a/")) ? 0 : 1;
    }

    QTemporaryDir m_folder;
};

TEST_F(LocalFolderScannerTest, ScanKeysRegularFilesByRelativePathAndLeavesHiddenNamesOut)
{
    write("a.txt", "alpha");
    write("sub/b.txt", "beta!");
    // Names starting with a dot are left out, whether files or folders, in the root or in a
    // subfolder. sub2 is empty and gives no key.
    write(".hidden.txt");
    write(".git/config");
    write(".velmora.sync", "{}");
    write("sub/.velmora-AbCd1234", "partial");
    ASSERT_TRUE(QDir().mkpath(path("sub2")));

    const SyncFileMap files = SyncManager::scanLocalDirectory(m_folder.path());

    QStringList keys = files.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList { "a.txt", "sub/b.txt" }));
    // size is the byte count, and the date is the file's modification time converted to UTC.
    EXPECT_EQ(files.value("a.txt").size, 5);
    EXPECT_EQ(files.value("a.txt").modifiedDate, QFileInfo(path("a.txt")).lastModified().toUTC());
    EXPECT_EQ(files.value("a.txt").modifiedDate.timeSpec(), Qt::UTC);
}

TEST_F(LocalFolderScannerTest, ATrailingSlashOnTheFolderChangesNoKey)
{
    write("a/b/c.txt");
    EXPECT_EQ(LocalFolderScanner::scan(m_folder.path() + "/").keys(), QStringList { "a/b/c.txt" });
}

TEST_F(LocalFolderScannerTest, LinksAreNeverFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile secret(outside.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("s");
    secret.close();
    write("a.txt");
    // A link to an outside folder, a link to an outside file and a named pipe: none of them
    // becomes a key.
    ASSERT_TRUE(QFile::link(outside.path(), path("out")));
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), path("secret-link.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);

    EXPECT_EQ(LocalFolderScanner::scan(m_folder.path()).keys(), QStringList { "a.txt" });
}

TEST_F(LocalFolderScannerTest, ANameThatIsNotUTF8IsLeftOut)
{
    write("a.txt");
    // A raw byte that is not valid UTF-8. It is created through open because a name passed as a
    // QString would be encoded.
    const QByteArray badName = QFile::encodeName(m_folder.path()) + "/caf\xe9.txt";
    const int descriptor = ::open(badName.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    EXPECT_EQ(LocalFolderScanner::scan(m_folder.path()).keys(), QStringList { "a.txt" });
}

TEST_F(LocalFolderScannerTest, TheChosenFolderMayItselfBeALink)
{
    write("real/a.txt");
    ASSERT_TRUE(QFile::link(path("real"), path("chosen")));
    // The link is resolved for the root itself, and the keys stay relative to it.
    EXPECT_EQ(LocalFolderScanner::scan(path("chosen")).keys(), QStringList { "a.txt" });
}

TEST_F(LocalFolderScannerTest, AFolderThatCannotBeReadFailsTheScanWithItsPath)
{
    // The superuser can read a folder with no permissions, so the scan would see no error.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not keep the superuser out";
    write("a.txt");
    write("locked/b.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0), 0);
    const QString error = errorOfScan(m_folder.path());
    ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
    EXPECT_TRUE(error.startsWith("File I/O error: Cannot read the folder " + path("locked") + ": "))
        << error.toStdString();
}

// The same for the superuser, whom no permission keeps out: a child process may open only two more
// files, so the third folder on the way down cannot be opened.
TEST_F(LocalFolderScannerTest, AFolderThatCannotBeOpenedFailsTheScanWithItsPath)
{
    // The file sits eight levels deep, so the scan must go past the folders it is allowed to open.
    write("a/b/c/d/e/f/g/h.txt");
    // The lowered file limit applies only in the death test's child process; the threadsafe style
    // starts that child afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(::_exit(scanWithTwoMoreFiles()), ::testing::ExitedWithCode(0), "");
}

TEST_F(LocalFolderScannerTest, AMissingFolderFailsTheScan)
{
    // A missing path and a regular file both fail as folders that cannot be read.
    EXPECT_TRUE(errorOfScan(path("missing")).contains("Cannot read the folder " + path("missing")));
    write("file.txt");
    EXPECT_TRUE(errorOfScan(path("file.txt")).contains("Cannot read the folder " + path("file.txt")));
}

TEST_F(LocalFolderScannerTest, EntryOfOneFile)
{
    write("a.txt", "abc");
    ASSERT_TRUE(QFile::link(path("a.txt"), path("link.txt")));
    const std::optional<SyncFileEntry> entry = SyncManager::getLocalFileEntry(path("a.txt"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size, 3);
    EXPECT_EQ(entry->modifiedDate, QFileInfo(path("a.txt")).lastModified().toUTC());
    EXPECT_EQ(SyncManager::getLocalFileEntry(path("missing.txt")), std::nullopt);
    // A link to a regular file gives no entry, and neither does a folder.
    EXPECT_EQ(SyncManager::getLocalFileEntry(path("link.txt")), std::nullopt);
    EXPECT_EQ(SyncManager::getLocalFileEntry(m_folder.path()), std::nullopt);
}

} // namespace
