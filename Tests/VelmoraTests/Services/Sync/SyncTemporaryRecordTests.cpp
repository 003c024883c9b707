#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncTemporaryRecord.h"

#include <gtest/gtest.h>

namespace {

class SyncTemporaryRecordTest : public ::testing::Test {
protected:
    // A record as a run of the pair makes it, on a handle of its own.
    SyncTemporaryRecord record(const QString& pair = QStringLiteral("PAIR-1")) const
    {
        const std::unique_ptr<QSettings> settings = m_settings.open();
        return SyncTemporaryRecord(settings->fileName(), settings->format(), pair);
    }

    TemporarySettings m_settings;
};

TEST_F(SyncTemporaryRecordTest, ANameNotedBeforeAQuitIsStillThereAfterIt)
{
    record().note("/sdcard/Pair/.velmora-AbCd1234");
    record().note("/sdcard/Pair/Sub/.velmora-Zz99yY00");
    // Only what a scan met is a leftover; the other name is kept, being outside the scanned folder.
    EXPECT_EQ(record().leftBehind("/sdcard/Pair/Sub", { "/sdcard/Pair/Sub/.velmora-Zz99yY00" }),
        QStringList { "/sdcard/Pair/Sub/.velmora-Zz99yY00" });
    EXPECT_EQ(record().leftBehind("/sdcard/Pair", { "/sdcard/Pair/.velmora-AbCd1234" }),
        QStringList { "/sdcard/Pair/.velmora-AbCd1234" });
}

TEST_F(SyncTemporaryRecordTest, OnlyNamesOfTheSamePairThatTheScanMetAreLeftBehind)
{
    record().note("/Documents/.velmora-AbCd1234");
    record("PAIR-2").note("/Documents/.velmora-Pair2abc");
    const QStringList met { "/Documents/.velmora-AbCd1234", "/Documents/.velmora-Us3rF1le",
        "/Documents/.velmora-Pair2abc" };
    EXPECT_EQ(record().leftBehind("/Documents", met), QStringList { "/Documents/.velmora-AbCd1234" });
    EXPECT_EQ(
        record("PAIR-2").leftBehind("/Documents/", met), QStringList { "/Documents/.velmora-Pair2abc" });
}

TEST_F(SyncTemporaryRecordTest, ForgottenNamesAndNamesGoneFromTheScannedFolderAreDropped)
{
    record().note("/Documents/a/.velmora-Aaaaaaaa");
    record().note("/Documents/.velmora-Bbbbbbbb");
    record().note("/Other/.velmora-Cccccccc");
    record().forget("/Documents/a/.velmora-Aaaaaaaa");
    // Not met below /Documents: gone, so forgotten; /Other was not scanned.
    EXPECT_TRUE(record().leftBehind("/Documents", {}).isEmpty());
    EXPECT_TRUE(record().leftBehind("/Documents", { "/Documents/.velmora-Bbbbbbbb" }).isEmpty());
    EXPECT_EQ(record().leftBehind("/Other", { "/Other/.velmora-Cccccccc" }),
        QStringList { "/Other/.velmora-Cccccccc" });
    record().forget("/Other/.velmora-Cccccccc");
    EXPECT_FALSE(m_settings.open()->contains(SyncTemporaryRecord::key));
}

TEST_F(SyncTemporaryRecordTest, LeftBehindNamesAreRemovedAndForgottenOnlyWhenTheDeletionWorks)
{
    record().note("/Documents/.velmora-Gone1234");
    record().note("/Documents/.velmora-Stays123");
    QStringList deleted;
    record().removeLeftBehind("/Documents",
        { "/Documents/.velmora-Gone1234", "/Documents/.velmora-Stays123", "/Documents/.velmora-Us3rF1le" },
        [&](const QString& path) {
            if (path.endsWith("Stays123"))
                throw std::runtime_error("the phone refused");
            deleted.append(path);
        });
    EXPECT_EQ(deleted, QStringList { "/Documents/.velmora-Gone1234" });
    EXPECT_EQ(record().leftBehind("/Documents", { "/Documents/.velmora-Stays123" }),
        QStringList { "/Documents/.velmora-Stays123" });
}

} // namespace
