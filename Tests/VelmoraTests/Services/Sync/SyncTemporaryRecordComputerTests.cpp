// What a sync run leaves on this computer when it is cut short, as its record holds it, and what the
// pair's next run removes of it: names held by the empty file a download made for them, hidden
// temporaries beside the user's files, and private copies of uploads.

#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// Each test makes records through record() over the same private folder, state folder and settings
// file, so a record made later sees what an earlier one left, as successive runs of pair PAIR-1
// do; m_pairFolder plays the user's folder.
class SyncTemporaryRecordComputerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist, since record() and local() build every path inside
        // them.
        ASSERT_TRUE(m_private.isValid());
        ASSERT_TRUE(m_pairFolder.isValid());
    }

    // Each call is a new run: the settings object only supplies its file name and format, and it
    // is destroyed when this returns, so the record works from the path rather than from this
    // object.
    std::unique_ptr<SyncTemporaryRecord> record() const
    {
        const std::unique_ptr<QSettings> settings = m_settings.open();
        return std::make_unique<SyncTemporaryRecord>(m_private.filePath("private"),
            m_private.filePath("state"), settings->fileName(), settings->format(), "PAIR-1");
    }

    QString local(const QString& name) const { return m_pairFolder.filePath(name); }

    // Truncate makes a second write to the same path replace the content, and an empty array
    // leaves an empty file; a failed ASSERT here returns from this helper only, not from the
    // calling test.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // An empty file reads as an empty array, but a missing or unopenable one reads as nullopt, so
    // tests can tell a removed file from one left empty.
    static std::optional<QByteArray> read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    TemporarySettings m_settings;
    QTemporaryDir m_private;
    QTemporaryDir m_pairFolder;
};

TEST_F(SyncTemporaryRecordComputerTest, AReservedNameIsRemovedOnlyWhileItStillHoldsTheEmptyFileMadeForIt)
{
    const struct {
        const char* name;
        bool recordedWithTheFile; // false: the run was killed before it could record the file
        std::function<void(const QString& path)> meanwhile;
        // nullopt means the next run must have removed the file; any bytes mean the file must
        // still hold them.
        std::optional<QByteArray> left;
    } cases[] = {
        { "still the empty file", true, {}, std::nullopt },
        { "recorded before the file, still empty", false, {}, std::nullopt },
        { "written into", true, [](const QString& path) { write(path, "the user's"); }, "the user's" },
        { "recorded before the file, written into", false,
            [](const QString& path) { write(path, "the user's"); }, "the user's" },
        { "another file in its place", true,
            [](const QString& path) {
                // The name now leads to a new file with the user's content, not the empty file the
                // run made.
                QFile::remove(path);
                write(path, "the user's");
            },
            "the user's" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The same name serves every row; it is removed after each row's check so the next row
        // starts without it.
        const QString path = local("clip.mp4");
        {
            const std::unique_ptr<SyncTemporaryRecord> killed = record();
            // The name is reserved before the empty file exists, as a download does; rows with
            // recordedWithTheFile false keep only this reservation, with no device and inode.
            ASSERT_TRUE(killed->reserve(path));
            write(path, "");
            struct stat made { };
            // lstat describes the entry at the path itself, and its device and inode are what
            // reserved() records as the file made for the name.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &made), 0);
            if (row.recordedWithTheFile)
                killed->reserved(path, made.st_dev, made.st_ino);
        }
        if (row.meanwhile)
            row.meanwhile(path);

        const std::unique_ptr<SyncTemporaryRecord> next = record();
        next->takeEarlierRecords();
        // A next run: it takes the earlier records, scans with nothing met and a delete callback
        // that does nothing, then ends, so any local removal comes from the record and not from a
        // remote deletion.
        next->removeLeftBehind("/Documents", {}, [](const QString&) {});
        next->end();

        // Traced: an untouched empty file reads as nullopt whether or not its identity was
        // recorded, while a written or replaced file keeps "the user's".
        EXPECT_EQ(read(path), row.left);
        QFile::remove(path);
        // Whatever the row, no .names record is left in the state folder once the next run has
        // ended.
        EXPECT_TRUE(QDir(SyncTemporaryRecord::folderIn(m_private.filePath("state")))
                        .entryList({ "*.names" }, QDir::Files)
                        .isEmpty());
    }
}

TEST_F(SyncTemporaryRecordComputerTest, OnlyTheHiddenCopiesThatAnEndedRunRecordedAreRemoved)
{
    QString folderName;
    QString fileName;
    QString copyName;
    QString copyFolder;
    {
        // One ended run gives out three names and its private copy folder; the three names become
        // a hidden folder, a hidden file and a private copy.
        const std::unique_ptr<SyncTemporaryRecord> killed = record();
        folderName = killed->newName();
        fileName = killed->newName();
        copyName = killed->newName();
        copyFolder = killed->privateCopyFolder();
    }
    // The hidden folder holds a partial download inside it, and the expected listing below has no
    // folderName, so the whole folder goes.
    ASSERT_TRUE(QDir().mkpath(local(folderName + "/.velmora-partial-AbC123")));
    write(local(folderName + "/.velmora-partial-AbC123/item"), "part of a download");
    write(local(fileName), "a link beside the source");
    ASSERT_TRUE(QDir().mkpath(copyFolder));
    write(QDir(copyFolder).filePath(copyName), "a private copy");
    // A name with the record's prefix that no run gave out; it must stay.
    write(local(".velmora-Us3rF1le"), "the user's own");
    // A run still going on, in another instance.
    const std::unique_ptr<SyncTemporaryRecord> live = record();
    const QString liveName = live->newName();
    write(local(liveName), "being copied");
    // This copy is named by the live run; the count of 1 at the end expects it to be the only file
    // left in the copy folder.
    write(QDir(copyFolder).filePath(live->newName()), "being sent");

    const std::unique_ptr<SyncTemporaryRecord> next = record();
    next->takeEarlierRecords();
    // The user's file and the live name are passed as well, so what is removed rests on the
    // records and not on this list.
    next->removeLeftBehindOnComputer(
        { local(folderName), local(fileName), local(".velmora-Us3rF1le"), local(liveName) });

    // Only the live run's name and the user's file may remain; Hidden and NoDotAndDotDot make the
    // listing show hidden names without "." and "..".
    QStringList expected { liveName, ".velmora-Us3rF1le" };
    expected.sort();
    EXPECT_EQ(QDir(m_pairFolder.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    // The ended run's private copy is gone; the live run's copy remains.
    EXPECT_EQ(QDir(copyFolder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A private copy lives under the system's temporary directory, which a restart empties; its record, in
// the state folder, outlives it: the next run removes the hidden link beside the user's file that the
// record names, finds the copy gone, and drops the record.
TEST_F(SyncTemporaryRecordComputerTest, ARecordOutlivesARestartThatTookItsPrivateCopy)
{
    QString linkName;
    {
        const std::unique_ptr<SyncTemporaryRecord> killed = record();
        linkName = killed->newName();
        const QString copyFolder = killed->privateCopyFolder();
        ASSERT_TRUE(QDir().mkpath(copyFolder));
        // The copy is named by the same run, so that run's record holds both the link and the
        // copy.
        write(QDir(copyFolder).filePath(killed->newName()), "a private copy");
    }
    write(local(linkName), "a link beside the source");
    // The state folder lives outside the private folder, so the record survives this removal.
    ASSERT_TRUE(QDir(m_private.filePath("private")).removeRecursively()); // the restart

    const std::unique_ptr<SyncTemporaryRecord> next = record();
    next->takeEarlierRecords();
    next->removeLeftBehindOnComputer({ local(linkName) });
    next->removeLeftBehind("/Documents", {}, [](const QString&) {});
    next->end();

    // The link beside the source is removed even though its private copy was already gone.
    EXPECT_EQ(read(local(linkName)), std::nullopt);
    EXPECT_EQ(QDir(SyncTemporaryRecord::folderIn(m_private.filePath("state"))).entryList({ "*.names" }, QDir::Files),
        QStringList());
}

} // namespace
