/*
 * Tests PartialDownload. It stages a download as an entry named "item" in a private folder it
 * creates inside a given folder. It then either moves that file into place or merges an item
 * folder into a destination. Destroying the object removes the private folder and anything left in
 * it. The fixture checks results by reading files back, listing every entry below the temporary
 * folder and reading mode bits with lstat.
 */
#include "Bridge/VelmoraError.h"
#include "Platform/PartialDownload.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

class PartialDownloadTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    static void write(const QString& path, const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // An unreadable or missing file reads as "<missing>", so it never matches expected
        // content, empty content included.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList entries() const
    {
        QStringList found;
        // Hidden entries are listed and subfolders are walked, so a leftover private folder would
        // show up. Sorting gives a stable list to compare.
        QDirIterator iterator(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (iterator.hasNext())
            found.append(QDir(folder.path()).relativeFilePath(iterator.next()));
        found.sort();
        return found;
    }

    QString path(const QString& relative) const { return folder.filePath(relative); }

    // The entry's mode bits in octal ("640").
    QString modeOf(const QString& relative) const
    {
        struct stat status { };
        EXPECT_EQ(::lstat(QFile::encodeName(path(relative)).constData(), &status), 0);
        // Keeps the permission bits along with setuid, setgid and sticky, and prints them in
        // octal, so 0640 becomes "640".
        return QString::number(status.st_mode & 07777, 8);
    }

    QTemporaryDir folder;
};

TEST_F(PartialDownloadTest, WorksInAPrivateFolderThatGoesWithIt)
{
    QString privateFolder;
    {
        // Scoped so that the destructor has run before the checks after the block.
        const PartialDownload partial(folder.path());
        const QFileInfo item(partial.itemPath());
        privateFolder = item.path();
        EXPECT_EQ(item.fileName(), "item");
        EXPECT_FALSE(item.exists());
        EXPECT_TRUE(QFileInfo(privateFolder).fileName().startsWith(PartialDownload::folderPrefix));
        EXPECT_EQ(QFileInfo(privateFolder).path(), folder.path());
        // The private folder grants no read to group or others.
        EXPECT_EQ(QFile::permissions(privateFolder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        write(partial.itemPath(), "half");
        EXPECT_TRUE(partial.hasFile());
    }
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    // Nothing is left, so the private folder was the only thing the download created.
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(PartialDownloadTest, FolderThatCannotTakeItFails)
{
    write(path("file"), "x");
    // A missing folder and a path naming a file both fail to take the private folder, and the
    // message carries the path as given.
    for (const QString& where : { path("missing"), path("file") }) {
        try {
            PartialDownload partial(where);
            ADD_FAILURE() << "no failure in " << where.toStdString();
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.description(), "File I/O error: Cannot create a download folder in " + where);
        }
    }
}

TEST_F(PartialDownloadTest, FinishedFileReplacesTheDestinationOrItsLink)
{
    write(path("elsewhere.txt"), "keep");
    ASSERT_TRUE(QFile::link(path("elsewhere.txt"), path("link.txt")));
    write(path("old.txt"), "old");
    // A new name, an existing file and a link each end up as a regular file holding "fresh". Each
    // PartialDownload is destroyed at the end of its pass.
    for (const QString& destination : { path("new.txt"), path("old.txt"), path("link.txt") }) {
        SCOPED_TRACE(destination.toStdString());
        const PartialDownload partial(folder.path());
        write(partial.itemPath(), "fresh");
        partial.moveItemTo(destination);
        EXPECT_EQ(read(destination), "fresh");
        EXPECT_FALSE(QFileInfo(destination).isSymLink());
    }
    // Replacing link.txt removed the link itself, so its old target still reads "keep", and no
    // private folder remains.
    EXPECT_EQ(read(path("elsewhere.txt")), "keep");
    EXPECT_EQ(entries(), QStringList({ "elsewhere.txt", "link.txt", "new.txt", "old.txt" }));
}

TEST_F(PartialDownloadTest, FileCannotTakeThePlaceOfAFolder)
{
    write(path("taken/inside.txt"), "x");
    const PartialDownload partial(folder.path());
    write(partial.itemPath(), "fresh");
    try {
        partial.moveItemTo(path("taken"));
        ADD_FAILURE() << "no failure";
    } catch (const VelmoraError& error) {
        // The message ends with the system's error text in parentheses, and the folder and its
        // file stay untouched.
        EXPECT_EQ(error.description(),
            "File I/O error: Cannot move the download into place: " + path("taken") + " (Is a directory)");
    }
    EXPECT_EQ(read(path("taken/inside.txt")), "x");
}

TEST_F(PartialDownloadTest, MergeMovesFilesAndMergesFolders)
{
    write(path("dest/a.txt"), "old a");
    write(path("dest/mine.txt"), "mine");
    write(path("dest/sub/mine.txt"), "mine too");
    {
        const PartialDownload partial(path("dest"));
        partial.makeItemFolder();
        write(partial.itemPath() + "/a.txt", "new a");
        write(partial.itemPath() + "/.hidden", "h");
        write(partial.itemPath() + "/sub/b.txt", "b");
        write(partial.itemPath() + "/fresh/c.txt", "c");
        // Files from the item folder overwrite same-named ones, and new files and folders are
        // added. Entries only the destination had, such as both mine.txt files, stay.
        partial.mergeInto(path("dest"));
    }
    EXPECT_EQ(entries(),
        QStringList({ "dest", "dest/.hidden", "dest/a.txt", "dest/fresh", "dest/fresh/c.txt", "dest/mine.txt",
            "dest/sub", "dest/sub/b.txt", "dest/sub/mine.txt" }));
    EXPECT_EQ(read(path("dest/a.txt")), "new a");
    EXPECT_EQ(read(path("dest/sub/mine.txt")), "mine too");
}

TEST_F(PartialDownloadTest, MergeNeverFollowsALinkOrMixesKinds)
{
    write(path("outside/kept.txt"), "kept");
    ASSERT_TRUE(QDir().mkpath(path("dest")));
    ASSERT_TRUE(QFile::link(path("outside"), path("dest/linked")));
    write(path("dest/folder/x.txt"), "x");
    // Each row puts a folder or a file in the item folder at a name where dest already has a link
    // or a folder, and gives the message the merge must fail with.
    const struct {
        const char* name;
        QString entry;
        bool isFolder;
        QString description;
    } cases[] = {
        { "folder onto a link", "linked", true,
            "File I/O error: Cannot replace " + path("dest/linked") + " with a folder" },
        { "file onto a folder", "folder", false,
            "File I/O error: Cannot replace the folder " + path("dest/folder") + " with a file" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const PartialDownload partial(path("dest"));
        partial.makeItemFolder();
        const QString item = partial.itemPath() + "/" + row.entry;
        if (row.isFolder)
            write(item + "/inner.txt", "inner");
        else
            write(item, "file");
        try {
            partial.mergeInto(path("dest"));
            ADD_FAILURE() << "no failure";
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.description(), row.description);
        }
    }
    EXPECT_EQ(read(path("outside/kept.txt")), "kept");
    // The folder was not merged through the link, since nothing reached "outside".
    EXPECT_FALSE(QFileInfo::exists(path("outside/inner.txt")));
    EXPECT_EQ(read(path("dest/folder/x.txt")), "x");
    // A file replaces a link of its name instead of writing through it.
    {
        const PartialDownload partial(path("dest"));
        partial.makeItemFolder();
        write(partial.itemPath() + "/linked", "file now");
        partial.mergeInto(path("dest"));
    }
    // A file merged over a link replaces the link, and the link's target keeps its content.
    EXPECT_FALSE(QFileInfo(path("dest/linked")).isSymLink());
    EXPECT_EQ(read(path("dest/linked")), "file now");
    EXPECT_EQ(read(path("outside/kept.txt")), "kept");
}

// A download that replaces a file leaves it as private as it was, whether it goes into place by itself or
// with a folder; one under a new name has the mode the umask gives.
TEST_F(PartialDownloadTest, AFileThatReplacesAFileKeepsItsPermissions)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, so it is set to 0 and put straight back. A new
    // file then gets 0666 without the masked bits, for example 0644 under a mask of 022.
    const mode_t fresh = 0666 & ~mask;
    struct Case {
        const char* name;
        std::optional<mode_t> replaced; // none: a new name
        bool inFolder;
    };
    const Case cases[] = {
        { "a file replacing one of 0640", 0640, false },
        { "a file replacing one of 0600", 0600, false },
        { "a file under a new name", std::nullopt, false },
        { "a folder's file replacing one of 0640", 0640, true },
        { "a folder's file replacing one of 0600", 0600, true },
        { "a folder's file under a new name", std::nullopt, true },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row starts from an empty dest, so no earlier row's file counts as replaced.
        ASSERT_TRUE(QDir(path("dest")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path("dest")));
        if (row.replaced) {
            // Longer than "new", so any old bytes kept past the new end would show up in the
            // read-back.
            write(path("dest/notes.txt"), "an older and longer text");
            ASSERT_EQ(::chmod(QFile::encodeName(path("dest/notes.txt")).constData(), *row.replaced), 0);
        }
        const PartialDownload partial(path("dest"));
        if (row.inFolder) {
            partial.makeItemFolder();
            write(partial.itemPath() + "/notes.txt", "new");
            partial.mergeInto(path("dest"));
        } else {
            write(partial.itemPath(), "new");
            partial.moveItemTo(path("dest/notes.txt"));
        }
        EXPECT_EQ(read(path("dest/notes.txt")), "new");
        // A replaced file keeps its earlier mode (640 or 600), and a new name gets the umask mode.
        EXPECT_EQ(modeOf("dest/notes.txt"), QString::number(row.replaced.value_or(fresh), 8));
    }
}

} // namespace
