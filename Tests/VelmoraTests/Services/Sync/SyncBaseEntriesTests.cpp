#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/SyncBaseEntries.h"

#include <gtest/gtest.h>

namespace {

SyncPair pairOf(const QString& udid, const QString& remote, const QString& local)
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = udid;
    pair.remoteFolderPath = remote;
    pair.localFolderPath = local;
    return pair;
}

SyncManifest manifestWith(
    const QString& host, const QString& udid, const QString& remote, const QString& local)
{
    SyncHostEntry entry;
    entry.macName = "Studio";
    entry.deviceUDID = udid;
    entry.remoteFolderPath = remote;
    entry.localFolderPath = local;
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
    entry.files.insert("a.txt", SyncFileEntry { 3, entry.lastSynced });
    SyncManifest manifest;
    manifest.hosts.insert(host, entry);
    return manifest;
}

TEST(SyncBaseEntriesTest, TheHostEntryCountsOnlyWhenItWasWrittenForThisPair)
{
    const SyncManifest manifest = manifestWith("HOST", "UDID", "/Documents", "/home/anna/Docs");
    EXPECT_EQ(
        SyncBaseEntries::forPair(manifest, "HOST", pairOf("UDID", "/Documents", "/home/anna/Docs")).size(),
        1);
    EXPECT_TRUE(SyncBaseEntries::forPair(manifest, "OTHER", pairOf("UDID", "/Documents", "/home/anna/Docs"))
                    .isEmpty());
    EXPECT_TRUE(SyncBaseEntries::forPair(manifest, "HOST", pairOf("UDID2", "/Documents", "/home/anna/Docs"))
                    .isEmpty());
    EXPECT_TRUE(
        SyncBaseEntries::forPair(manifest, "HOST", pairOf("UDID", "/Documents/Sub", "/home/anna/Docs"))
            .isEmpty());
    EXPECT_TRUE(SyncBaseEntries::forPair(manifest, "HOST", pairOf("UDID", "/Documents", "/home/anna/Other"))
                    .isEmpty());
}

} // namespace
