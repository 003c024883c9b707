/*
 * Tests SyncBaseEntries. forPair uses a manifest's file entries as the base for a sync pair only
 * when the host entry under this computer's key matches the pair's device and both of its folder
 * paths. recordable drops entries whose dates the manifest cannot hold, so the rest can still be
 * encoded.
 */
#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/SyncBaseEntries.h"

#include <gtest/gtest.h>

namespace {

// The id is fresh each time, so matching goes by device and folders and never by the pair's id.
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
    // Another host key, another device, a subfolder of the remote folder or another local folder
    // each give an empty base.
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

TEST(SyncBaseEntriesTest, AnEntryWhoseDateTheManifestCannotHoldIsLeftOutAndTheRestKept)
{
    const QDateTime fine(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    // A year past 9999, a negative year and a null date are the dates expected to be dropped.
    const SyncFileMap entries { { "fine.txt", SyncFileEntry { 1, fine } },
        { "far.txt", SyncFileEntry { 2, QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC) } },
        { "early.txt", SyncFileEntry { 3, QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC) } },
        { "none.txt", SyncFileEntry { 4, QDateTime() } } };

    const SyncFileMap kept = SyncBaseEntries::recordable(entries);

    EXPECT_EQ(kept, (SyncFileMap { { "fine.txt", SyncFileEntry { 1, fine } } }));
    SyncManifest manifest = manifestWith("H", "udid", "/Documents", "/home/anna/Pair");
    manifest.hosts["H"].files = kept;
    // With only the kept entry left, the manifest encodes.
    EXPECT_TRUE(manifest.encode());
}

} // namespace
