/*
 * Checks how records of temporary names are shared between runs: runs of one pair at once keep one
 * record file each in the state folder, and a new run's first scan of a root deletes, through its
 * callback, only names that a run of the same pair gave out, that ended or was killed without
 * forgetting them, and that the scan met. A run still alive, in this process or another, keeps its
 * names from that scan. An older record kept as JSON in the settings under
 * SyncTemporaryRecord::key is honoured in the same way and dropped once handled. firstScan stands
 * for a run that ends right after its scan.
 */
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Records that several runs keep at once, runs killed midway, and the record of earlier versions in
// the settings.
class SyncTemporaryRecordSharingTest : public ::testing::Test {
protected:
    // The record reads the settings file by path, in IniFormat, rather than through an open
    // settings object.
    std::unique_ptr<SyncTemporaryRecord> record(const QString& pair = QStringLiteral("PAIR-1")) const
    {
        return std::make_unique<SyncTemporaryRecord>(
            privateFolder(), stateFolder(), m_settings.filePath(), QSettings::IniFormat, pair);
    }

    // A run of the pair's first scan of root: what it deletes of met.
    QStringList firstScan(const QString& root, const QStringList& met) const
    {
        QStringList deleted;
        // The record here is a temporary destroyed at the end of this statement, so each firstScan
        // is a whole run that ends right after its scan.
        record()->removeLeftBehind(root, met, [&](const QString& path) { deleted.append(path); });
        return deleted;
    }

    QString privateFolder() const { return m_private.filePath("private"); }
    QString stateFolder() const { return m_private.filePath("state"); }
    QStringList recordFiles() const
    {
        // Hidden is included so that hidden record files are counted too.
        return QDir(SyncTemporaryRecord::folderIn(stateFolder())).entryList(QDir::Files | QDir::Hidden);
    }

    // For example below("/Documents", { "a" }) gives { "/Documents/a" }.
    static QStringList below(const QString& folder, const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(folder + "/" + name);
        return paths;
    }

    TemporarySettings m_settings;
    QTemporaryDir m_private;
};

TEST_F(SyncTemporaryRecordSharingTest, ARunInProgressKeepsItsTemporariesFromTheCleanUpOfAnother)
{
    const std::unique_ptr<SyncTemporaryRecord> running = record();
    // The run scans its root before giving out names, as every run in these tests does.
    running->removeLeftBehind("/Documents", {}, [](const QString&) {});
    const QString inProgress = running->newName();
    // This record is destroyed at once, like a run that ended with its upload cut short; its name
    // is a leftover.
    const QString cutShort = record()->newName(); // a run that ended with the upload cut short

    // Only the ended run's name is deleted; the name of the run still alive is met but kept.
    EXPECT_EQ(firstScan("/Documents", below("/Documents", { inProgress, cutShort })),
        below("/Documents", { cutShort }));

    // The upload ends, so its name leaves the record before the run does.
    running->forget("/Documents/" + inProgress);
}

TEST_F(SyncTemporaryRecordSharingTest, RunsOfOnePairAtOnceKeepRecordsOfTheirOwn)
{
    std::unique_ptr<SyncTemporaryRecord> first = record();
    std::unique_ptr<SyncTemporaryRecord> second = record();
    first->removeLeftBehind("/Documents", {}, [](const QString&) {});
    second->removeLeftBehind("/Documents", {}, [](const QString&) {});
    QStringList names;
    // 400 names from two runs of one pair, given out in turns.
    for (int index = 0; index < 200; ++index)
        names << first->newName() << second->newName();
    // Two record files, one per run, not a single shared one.
    EXPECT_EQ(recordFiles().size(), 2);
    names.removeDuplicates();
    // No name is given out twice, even across the two runs.
    EXPECT_EQ(names.size(), 400);
    // names[0] came from the first run, so only that run can forget it.
    first->forget("/Documents/" + names[0]);
    first.reset();
    second.reset();

    // Every name given out and not forgotten stays, whichever run gave it.
    const QStringList left = names.mid(1);
    // All 399 names that were not forgotten are deleted, whichever run gave them, and names[0] is
    // kept though met.
    EXPECT_EQ(firstScan("/Documents", below("/Documents", names)), below("/Documents", left));
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SyncTemporaryRecordSharingTest, AKilledRunsTemporariesAreLeftAloneWhileItRunsAndRemovedAfter)
{
    QProcess instance;
    // The helper program gets the same folders, settings file and pair, the root /sdcard/Pair and
    // the count 3; the test reads its lines until "ready" and expects three names before that
    // line.
    instance.setProgram(QStringLiteral(VELMORA_SYNC_TEMPORARIES_INSTANCE_PROGRAM));
    instance.setArguments(
        { privateFolder(), stateFolder(), m_settings.filePath(), "PAIR-1", "/sdcard/Pair", "3" });
    instance.start();
    ASSERT_TRUE(instance.waitForStarted());
    QStringList names;
    while (names.isEmpty() || names.last() != "ready") {
        // waitForReadyRead(-1) waits with no time limit, and a failed wait ends the test.
        ASSERT_TRUE(instance.canReadLine() || instance.waitForReadyRead(-1));
        while (instance.canReadLine())
            names.append(QString::fromUtf8(instance.readLine()).trimmed());
    }
    names.removeLast();
    ASSERT_EQ(names.size(), 3);
    // Two of the three names, plus a prefixed name no run gave out; the third name is never met,
    // so it is never deleted.
    const QStringList met = below("/sdcard/Pair", { names[0], names[1], ".velmora-Us3rF1le" });

    // While the other process lives, its names are kept from this scan: nothing is deleted.
    EXPECT_TRUE(firstScan("/sdcard/Pair", met).isEmpty());

    // It ends with no destructor run, as a killed application does.
    instance.closeWriteChannel();
    ASSERT_TRUE(instance.waitForFinished(-1));
    // Once the process has finished, both met names are deleted, and its record file is dropped
    // with them.
    EXPECT_EQ(firstScan("/sdcard/Pair", met), below("/sdcard/Pair", { names[0], names[1] }));
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SyncTemporaryRecordSharingTest, WhatEarlierVersionsRecordedInTheSettingsIsRemovedAndDropped)
{
    {
        const std::unique_ptr<QSettings> settings = m_settings.open();
        QJsonObject record;
        // Full paths of one pair: one met and deleted, one whose deletion throws, one not met, and
        // one outside the scanned root.
        record.insert("PAIR-1",
            QJsonArray { "/Documents/.velmora-AbCd1234", "/Documents/Sub/.velmora-Refused1",
                "/Documents/.velmora-Gone0000", "/Other/.velmora-Kept0000" });
        record.insert("PAIR-2", QJsonArray { "/Documents/.velmora-Pair2abc" });
        // The record is written as compact JSON bytes under the record's own settings key.
        settings->setValue(SyncTemporaryRecord::key, QJsonDocument(record).toJson(QJsonDocument::Compact));
    }
    const QStringList met { "/Documents/.velmora-AbCd1234", "/Documents/Sub/.velmora-Refused1",
        "/Documents/.velmora-Pair2abc", "/Documents/.velmora-Us3rF1le" };
    QStringList deleted;
    std::unique_ptr<SyncTemporaryRecord> run = record();
    // The callback throws for the Refused path, like a phone that refuses the deletion.
    run->removeLeftBehind("/Documents", met, [&](const QString& path) {
        if (path.contains("Refused"))
            throw std::runtime_error("the phone refused");
        deleted.append(path);
    });
    // Traced: the Refused path threw, Gone0000 was not met, Pair2abc belongs to PAIR-2, and the
    // prefixed user's file was never recorded, so only AbCd1234 is deleted.
    EXPECT_EQ(deleted, QStringList { "/Documents/.velmora-AbCd1234" });
    const QJsonObject left
        = QJsonDocument::fromJson(m_settings.open()->value(SyncTemporaryRecord::key).toByteArray()).object();
    // Gone0000 and Refused1 leave the settings, and only the path outside the scanned root stays
    // there.
    EXPECT_EQ(left.value("PAIR-1").toArray(), QJsonArray { "/Other/.velmora-Kept0000" });
    // Another pair's entry is left untouched even though its path was met.
    EXPECT_EQ(left.value("PAIR-2").toArray(), QJsonArray { "/Documents/.velmora-Pair2abc" });
    EXPECT_EQ(recordFiles().size(), 1); // what the phone refused, kept by this run's record
    run.reset();

    // Once refused, it is tried again by the next run.
    EXPECT_EQ(firstScan("/Documents", met), QStringList { "/Documents/Sub/.velmora-Refused1" });
    EXPECT_EQ(
        firstScan("/Other", { "/Other/.velmora-Kept0000" }), QStringList { "/Other/.velmora-Kept0000" });
    // Once its last path is handled, the pair's entry is dropped from the settings.
    EXPECT_FALSE(m_settings.open()->value(SyncTemporaryRecord::key).toByteArray().contains("PAIR-1"));
    EXPECT_TRUE(recordFiles().isEmpty());
}

} // namespace
