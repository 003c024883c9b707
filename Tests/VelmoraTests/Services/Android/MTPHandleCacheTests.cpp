/*
 * Tests of the cache that maps a phone, a storage and a path to an MTP object handle. A lookup
 * finds an entry only under the same phone, storage and exact spelling of the path. A later insert
 * replaces an earlier one, and the root handle is never kept. removeTree and removeDevice drop
 * entries of one phone only. A session over a new attachment drops that phone's entries, while
 * sessions over the same attachment or an empty one keep them. Inserts and lookups may run from
 * many threads at once.
 */
#include "Services/Android/MTPHandleCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MTPHandleCache, EntriesBelongToOnePhoneAndStorage)
{
    MTPHandleCache cache;
    cache.insert("PHONE1", 0x10001, "/DCIM", 7);
    EXPECT_EQ(cache.lookup("PHONE1", 0x10001, "/DCIM"), 7u);
    EXPECT_FALSE(cache.lookup("PHONE2", 0x10001, "/DCIM"));
    EXPECT_FALSE(cache.lookup("PHONE1", 0x20001, "/DCIM"));
    // "/dcim" differs only in case and "/DCIM/" only by a trailing slash, yet neither finds the
    // entry: paths are compared exactly as spelled, neither folded nor trimmed.
    EXPECT_FALSE(cache.lookup("PHONE1", 0x10001, "/dcim"));
    EXPECT_FALSE(cache.lookup("PHONE1", 0x10001, "/DCIM/"));
}

TEST(MTPHandleCache, LaterEntriesReplaceEarlierOnes)
{
    MTPHandleCache cache;
    cache.insert("PHONE1", 1, "/DCIM", 7);
    cache.insert("PHONE1", 1, "/DCIM", 9);
    EXPECT_EQ(cache.lookup("PHONE1", 1, "/DCIM"), 9u);
    // The second insert overwrites the first under the same key, so the cache still holds one
    // entry, not two.
    EXPECT_EQ(cache.size(), 1);
}

TEST(MTPHandleCache, RootHandleCountsAsNoEntry)
{
    MTPHandleCache cache;
    // Inserting the root handle is accepted, but it leaves nothing that a lookup can find.
    cache.insert("PHONE1", 1, "/", MTPHandleCache::rootHandle);
    EXPECT_FALSE(cache.lookup("PHONE1", 1, "/"));
}

TEST(MTPHandleCache, RemoveTreeDropsAFolderAndEverythingBelowItOnOnePhone)
{
    MTPHandleCache cache;
    for (const quint32 storage : { 1u, 2u }) {
        cache.insert("PHONE1", storage, "/DCIM", 10);
        cache.insert("PHONE1", storage, "/DCIM/Camera", 11);
        cache.insert("PHONE1", storage, "/DCIM/Camera/Trip", 12);
        cache.insert("PHONE1", storage, "/DCIM2", 13);
        cache.insert("PHONE1", storage, "/Music", 14);
    }
    cache.insert("PHONE2", 1, "/DCIM/Camera", 21);

    // removeTree takes no storage, so the folder and everything below it go on both storage 1 and
    // storage 2 of PHONE1.
    cache.removeTree("PHONE1", "/DCIM/Camera");
    for (const quint32 storage : { 1u, 2u }) {
        SCOPED_TRACE(storage);
        EXPECT_EQ(cache.lookup("PHONE1", storage, "/DCIM"), 10u);
        EXPECT_FALSE(cache.lookup("PHONE1", storage, "/DCIM/Camera"));
        EXPECT_FALSE(cache.lookup("PHONE1", storage, "/DCIM/Camera/Trip"));
    }
    EXPECT_EQ(cache.lookup("PHONE2", 1, "/DCIM/Camera"), 21u) << "another phone's entries stay";

    cache.removeTree("PHONE1", "/DCIM");
    EXPECT_FALSE(cache.lookup("PHONE1", 1, "/DCIM"));
    // "/DCIM2" begins with "/DCIM" but is not below it: only the folder itself and paths under
    // "/DCIM/" go.
    EXPECT_EQ(cache.lookup("PHONE1", 1, "/DCIM2"), 13u) << "a name that only begins alike stays";
    EXPECT_EQ(cache.lookup("PHONE1", 2, "/Music"), 14u);

    // "/" clears the rest of PHONE1. Of the 11 entries inserted, 4 left with Camera and Trip, 2
    // with DCIM, and these 4 go now, leaving only PHONE2's one.
    cache.removeTree("PHONE1", "/");
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.lookup("PHONE2", 1, "/DCIM/Camera"), 21u);
}

TEST(MTPHandleCache, ManyThreadsAtOnce)
{
    MTPHandleCache cache;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            // Each thread inserts 500 paths under its own phone name and looks up the next
            // thread's, which may not be inserted yet. The keys never collide, so 4 × 500 gives
            // 2000 entries.
            for (quint32 i = 0; i < 500; ++i) {
                cache.insert(QString::number(t), 1, "/f" + QString::number(i), i);
                cache.lookup(QString::number((t + 1) % 4), 1, "/f" + QString::number(i));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.size(), 2000);
    EXPECT_EQ(cache.lookup("3", 1, "/f499"), 499u);
}

TEST(MTPHandleCache, APhoneThatLeavesTakesItsEntriesAlong)
{
    MTPHandleCache cache;
    cache.insert("PHONE1", 1, "/DCIM", 7);
    cache.insert("PHONE1", 2, "/Music", 8);
    cache.insert("PHONE2", 1, "/DCIM", 9);
    // removeDevice takes the entries of every storage of PHONE1 at once.
    cache.removeDevice("PHONE1");
    EXPECT_FALSE(cache.lookup("PHONE1", 1, "/DCIM"));
    EXPECT_FALSE(cache.lookup("PHONE1", 2, "/Music"));
    EXPECT_EQ(cache.lookup("PHONE2", 1, "/DCIM"), 9u);
}

TEST(MTPHandleCache, ASessionOverANewAttachmentDropsThePhonesEntries)
{
    MTPHandleCache cache;
    cache.sessionOpened("PHONE1", "1.5");
    cache.insert("PHONE1", 1, "/DCIM", 7);
    cache.insert("PHONE2", 1, "/DCIM", 9);

    // Sessions over the same attachment keep what was found: the phone still hands out those handles.
    cache.sessionOpened("PHONE1", "1.5");
    // An empty attachment is not taken for a new one, so the entry found over "1.5" stays.
    cache.sessionOpened("PHONE1", "");
    EXPECT_EQ(cache.lookup("PHONE1", 1, "/DCIM"), 7u);

    // Plugged in again, the phone has a new address and new handles.
    cache.sessionOpened("PHONE1", "1.6");
    // Only PHONE1's entries are dropped. What is inserted over "1.6" then survives a further
    // session over "1.6".
    EXPECT_FALSE(cache.lookup("PHONE1", 1, "/DCIM"));
    EXPECT_EQ(cache.lookup("PHONE2", 1, "/DCIM"), 9u);
    cache.insert("PHONE1", 1, "/DCIM", 20);
    cache.sessionOpened("PHONE1", "1.6");
    EXPECT_EQ(cache.lookup("PHONE1", 1, "/DCIM"), 20u);
}
