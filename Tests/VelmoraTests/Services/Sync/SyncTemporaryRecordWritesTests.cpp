/*
 * Counts the writes to one run's record file: SetUp makes a record of PAIR-1 and starts its run
 * over /sdcard/Pair, then each test gives out names, forgets or notes paths, and reads the single
 * file in the state folder's record folder as another process would. writes() is the record's own
 * count of those writes, so it shows how many times the file was rewritten.
 */
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the record of temporaries writes, and when: each name is on disk before it is given out, with
// a few writes per run rather than one per file.
class SyncTemporaryRecordWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_record = std::make_unique<SyncTemporaryRecord>(m_private.filePath("private"),
            m_private.filePath("state"), m_settings.filePath(), QSettings::IniFormat, "PAIR-1");
        // The run scans its root with nothing met before any name is given out.
        m_record->removeLeftBehind("/sdcard/Pair", {}, [](const QString&) {});
    }

    // What the run's record file holds now, as another process would read it.
    QByteArray onDisk() const
    {
        const QDir folder(SyncTemporaryRecord::folderIn(m_private.filePath("state")));
        const QStringList files = folder.entryList(QDir::Files);
        // Anything but exactly one record file reads as empty, so a missing file fails the
        // contains checks below.
        if (files.size() != 1)
            return {};
        QFile file(folder.filePath(files[0]));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TemporarySettings m_settings;
    QTemporaryDir m_private;
    std::unique_ptr<SyncTemporaryRecord> m_record;
};

TEST_F(SyncTemporaryRecordWritesTest, ARunOfThousandsOfUploadsWritesItsRecordAFewTimes)
{
    for (int index = 0; index < 5000; ++index) {
        const QString name = m_record->newName();
        // Every 250th name and the last must already be in the file, ended by a newline, when
        // newName returns.
        if (index % 250 == 0 || index == 4999) {
            ASSERT_TRUE(onDisk().contains(name.toUtf8() + '\n')) << index;
        }
        m_record->forget("/sdcard/Pair/Sub/" + name);
    }
    const int writes = m_record->writes();
    // 5000 names written in at most 5 writes, not one write per name.
    EXPECT_LE(writes, 5);
    m_record->end();
    // With every name forgotten, end() removes the file without another write, and nothing is put
    // in the settings.
    EXPECT_EQ(m_record->writes(), writes); // every upload ended: the file goes
    EXPECT_TRUE(QDir(SyncTemporaryRecord::folderIn(m_private.filePath("state"))).isEmpty());
    EXPECT_TRUE(m_settings.fileContents().isEmpty());
}

TEST_F(SyncTemporaryRecordWritesTest, AFileRenamedAsideIsWrittenOnItsOwnAndAGivenNameIsNot)
{
    const QString given = m_record->newName();
    const int afterFirstName = m_record->writes();
    // A path whose name the record gave out is already written, so noting it costs no write.
    m_record->note("/sdcard/Pair/" + given);
    EXPECT_EQ(m_record->writes(), afterFirstName);
    // A name the record never gave out is written at once, in one write of its own.
    m_record->note("/sdcard/Pair/.velmora-Aside123");
    EXPECT_EQ(m_record->writes(), afterFirstName + 1);
    EXPECT_TRUE(onDisk().contains(".velmora-Aside123\n"));
}

TEST_F(SyncTemporaryRecordWritesTest, AtTheEndOnlyTheNamesNotForgottenStay)
{
    const QString ended = m_record->newName();
    const QString cutShort = m_record->newName();
    m_record->forget("/sdcard/Pair/" + ended);
    m_record->end();
    // The final file is a JSON array holding the root on the first line, then each name not
    // forgotten on a line of its own.
    EXPECT_EQ(onDisk(), "[\"/sdcard/Pair\"]\n" + cutShort.toUtf8() + "\n");
}

} // namespace
