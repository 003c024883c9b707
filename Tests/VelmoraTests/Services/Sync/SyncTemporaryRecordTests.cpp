#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/SyncTemporaryRecordFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class SyncTemporaryRecordTest : public ::testing::Test {
protected:
    // A record as a run of the pair makes it.
    std::unique_ptr<SyncTemporaryRecord> record(const QString& pair = QStringLiteral("PAIR-1")) const
    {
        const std::unique_ptr<QSettings> settings = m_settings.open();
        return std::make_unique<SyncTemporaryRecord>(
            privateFolder(), stateFolder(), settings->fileName(), settings->format(), pair);
    }

    // A run of the pair that copies into root: what its first scan met, and what it deletes of that.
    QStringList firstScan(
        const QString& root, const QStringList& met, const QString& pair = QStringLiteral("PAIR-1"))
    {
        QStringList deleted;
        record(pair)->removeLeftBehind(root, met, [&](const QString& path) { deleted.append(path); });
        return deleted;
    }

    // A run of the pair that copies into root and gives out count names for its uploads: the first
    // `ended` of them end and leave no file behind, the others are cut short.
    QStringList uploads(
        const QString& root, int count, int ended = 0, const QString& pair = QStringLiteral("PAIR-1"))
    {
        const std::unique_ptr<SyncTemporaryRecord> run = record(pair);
        run->removeLeftBehind(root, {}, [](const QString&) {});
        QStringList names;
        for (int index = 0; index < count; ++index)
            names.append(run->newName());
        for (int index = 0; index < ended; ++index)
            run->forget(root + "/" + names[index]);
        return names;
    }

    QString privateFolder() const { return m_private.filePath("private"); }
    QString stateFolder() const { return m_private.filePath("state"); }
    QStringList recordFiles() const
    {
        return QDir(SyncTemporaryRecord::folderIn(stateFolder())).entryList(QDir::Files | QDir::Hidden);
    }

    TemporarySettings m_settings;
    QTemporaryDir m_private;
};

TEST_F(SyncTemporaryRecordTest, ANameGivenOutBeforeAnUploadCutShortIsStillThereForTheNextRun)
{
    const QString name = uploads("/sdcard/Pair", 1)[0];
    EXPECT_TRUE(name.startsWith(".velmora-"));
    EXPECT_EQ(recordFiles().size(), 1);
    // Only what a scan met is a leftover.
    EXPECT_EQ(firstScan("/sdcard/Pair", { "/sdcard/Pair/Sub/" + name, "/sdcard/Pair/.velmora-Us3rF1le" }),
        QStringList { "/sdcard/Pair/Sub/" + name });
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SyncTemporaryRecordTest, OnlyNamesOfTheSamePairThatTheScanMetAreRemoved)
{
    const QString first = uploads("/Documents", 1)[0];
    const QString second = uploads("/Documents", 1, 0, "PAIR-2")[0];
    const QStringList met { "/Documents/" + first, "/Documents/.velmora-Us3rF1le", "/Documents/" + second };
    EXPECT_EQ(firstScan("/Documents", met), QStringList { "/Documents/" + first });
    EXPECT_EQ(firstScan("/Documents/", met, "PAIR-2"), QStringList { "/Documents/" + second });
}

TEST_F(SyncTemporaryRecordTest, ForgottenNamesAndNamesGoneFromTheScannedFolderAreDropped)
{
    const QStringList documents = uploads("/Documents", 2, 1);
    const QString other = uploads("/Other", 1)[0];
    // The second name is not met below /Documents: gone, so dropped; /Other was not scanned.
    EXPECT_TRUE(firstScan("/Documents", {}).isEmpty());
    EXPECT_EQ(recordFiles().size(), 1);
    EXPECT_TRUE(
        firstScan("/Documents", { "/Documents/" + documents[0], "/Documents/" + documents[1] }).isEmpty());
    EXPECT_EQ(firstScan("/Other", { "/Other/" + other }), QStringList { "/Other/" + other });
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SyncTemporaryRecordTest, LeftBehindNamesAreDroppedOnlyWhenTheDeletionWorks)
{
    const QStringList names = uploads("/Documents", 2);
    QStringList deleted;
    record()->removeLeftBehind("/Documents",
        { "/Documents/" + names[0], "/Documents/" + names[1], "/Documents/.velmora-Us3rF1le" },
        [&](const QString& path) {
            if (path.endsWith(names[1]))
                throw std::runtime_error("the phone refused");
            deleted.append(path);
        });
    EXPECT_EQ(deleted, QStringList { "/Documents/" + names[0] });
    EXPECT_EQ(
        firstScan("/Documents", { "/Documents/" + names[1] }), QStringList { "/Documents/" + names[1] });
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SyncTemporaryRecordTest, ARecordAnEarlierVersionLeftInTheTemporaryFolderIsStillHonoured)
{
    // Earlier versions kept their runs' records in the private folder under the temporary directory.
    const QString earlierPlace = QDir(privateFolder()).filePath("sync-temporaries");
    ASSERT_TRUE(QDir().mkpath(earlierPlace));
    ASSERT_TRUE(
        SyncTemporaryRecordFile::create(earlierPlace, "PAIR-1", "/Documents", { ".velmora-AbCd1234" }));

    EXPECT_EQ(firstScan("/Documents", { "/Documents/.velmora-AbCd1234", "/Documents/.velmora-Us3rF1le" }),
        QStringList { "/Documents/.velmora-AbCd1234" });
    EXPECT_EQ(QDir(earlierPlace).entryList({ "*.names" }, QDir::Files), QStringList());
    EXPECT_TRUE(recordFiles().isEmpty());
}

} // namespace
