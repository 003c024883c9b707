/*
 * Tests the two walks of LocalFileTree. collect lists every entry below a folder by relative path
 * with a folder flag, and stats counts the files and their bytes. Each test gets a fresh temporary
 * folder, and a helper writes a file after creating any folders above it.
 */
#include "Bridge/VelmoraError.h"
#include "Platform/LocalFileTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LocalFileTreeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Creates the missing parent folders first, so a test can write "a/inner/deep.txt" in one
    // call.
    void write(const QString& relativePath, const QByteArray& content)
    {
        const QString path = folder.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QTemporaryDir folder;
};

using Entry = LocalFileTree::Entry;

TEST_F(LocalFileTreeTest, CollectsEveryEntryFoldersBeforeTheirContents)
{
    write("b/z.txt", "z");
    write("a.txt", "a");
    write("B.txt", "B");
    write(".hidden", "h");
    write("a/inner/deep.txt", "d");
    ASSERT_TRUE(QDir().mkpath(folder.filePath("empty")));
    ASSERT_TRUE(QFile::link(folder.filePath("a"), folder.filePath("link-to-a")));
    // A named pipe is neither file, folder nor link, and the expected list shows it is left out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600), 0);

    // Uppercase sorts before lowercase, so "B.txt" comes ahead of "a". A link to a folder is
    // listed as a non-folder with nothing below it.
    EXPECT_EQ(LocalFileTree::collect(folder.path()),
        QList<Entry>({
            { ".hidden", false }, { "B.txt", false }, { "a", true }, { "a.txt", false }, { "a/inner", true },
            { "a/inner/deep.txt", false }, { "b", true }, { "b/z.txt", false }, { "empty", true },
            { "link-to-a", false }, // a link is not walked into
        }));
}

TEST_F(LocalFileTreeTest, FolderThatCannotBeWalkedFails)
{
    write("file.txt", "x");
    // A missing path and a path naming a file both fail with the same message, which carries the
    // path as given.
    for (const QString& path : { folder.filePath("missing"), folder.filePath("file.txt") }) {
        try {
            LocalFileTree::collect(path);
            ADD_FAILURE() << "no failure for " << path.toStdString();
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.description(), "File I/O error: Cannot enumerate " + path);
        }
    }
}

TEST_F(LocalFileTreeTest, StatsCountFilesAndTheirBytesBelowTheFolder)
{
    // An empty folder gives zero files and zero bytes.
    EXPECT_EQ(LocalFileTree::stats(folder.path()), LocalFileTree::Stats({ 0, 0 }));
    write("a.bin", QByteArray(10, 'a'));
    write(".hidden", QByteArray(5, 'h'));
    write("sub/deeper/b.bin", QByteArray(7, 'b'));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("empty")));
    // 10 + 5 + 7 = 22 bytes over 3 files. The hidden file and the one two folders down are
    // counted, and the empty folder adds nothing.
    EXPECT_EQ(LocalFileTree::stats(folder.path()), LocalFileTree::Stats({ 3, 22 }));
    // Unlike collect, a missing folder yields zeros instead of throwing.
    EXPECT_EQ(LocalFileTree::stats(folder.filePath("missing")), LocalFileTree::Stats({ 0, 0 }));
}

} // namespace
