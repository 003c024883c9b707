/*
 * Tests a store that maps folder paths to file listings, drops entries older than a time-to-live
 * and keeps at most 200 of them. It runs on the real clock or on ManualClock, which lets a test
 * set an entry's age exactly. Each test writes with set, reads with get (nullopt is a miss) and
 * removes with invalidate or clearAll. Together they pin down exact key matching, the age
 * boundary, how a second store replaces the first, eviction by store order, and reads from several
 * threads at once.
 */
#include "Services/Transfers/DirectoryCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A clock that stands still until the test moves it.
class ManualClock {
public:
    // Time lives behind a shared atomic, so any copy of this clock, including one the cache may
    // hold, sees advances made through the test's copy; it starts at a default-constructed time
    // point.
    std::chrono::steady_clock::time_point operator()() const { return m_now->load(); }
    void advance(std::chrono::steady_clock::duration step) { m_now->store(m_now->load() + step); }

private:
    std::shared_ptr<std::atomic<std::chrono::steady_clock::time_point>> m_now
        = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>();
};

// Builds count items named file0.txt, file1.txt and so on under folder, with a false flag and size
// i * 100; for example, listing("/DCIM") gives file0.txt of size 0 and file1.txt of size 100. The
// same arguments always build equal lists, so tests compare against a fresh call.
QList<FileItem> listing(const QString& folder, int count = 2)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("file%1.txt").arg(i);
        items.append(FileItem { name, folder + QLatin1Char('/') + name, false, i * 100 });
    }
    return items;
}

} // namespace

TEST(DirectoryCache, KeyNeverStoredMisses)
{
    DirectoryCache cache(30);
    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), std::nullopt);
}

TEST(DirectoryCache, ReadRightAfterStoreHitsEvenForAnEmptyListing)
{
    ManualClock clock;
    DirectoryCache cache(30, clock);
    cache.set(QStringLiteral("/DCIM"), listing(QStringLiteral("/DCIM")));
    cache.set(QStringLiteral("/Empty"), {});

    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), listing(QStringLiteral("/DCIM")));
    // A stored empty list is a hit that returns an empty list, which is not the same as the
    // nullopt of a miss.
    EXPECT_EQ(cache.get(QStringLiteral("/Empty")), QList<FileItem>());
}

TEST(DirectoryCache, KeysAreComparedExactly)
{
    DirectoryCache cache(30);
    cache.set(QStringLiteral("/DCIM"), listing(QStringLiteral("/DCIM")));
    // Keys are matched without case folding and without trailing-slash normalisation.
    EXPECT_EQ(cache.get(QStringLiteral("/dcim")), std::nullopt);
    EXPECT_EQ(cache.get(QStringLiteral("/DCIM/")), std::nullopt);
}

TEST(DirectoryCache, ListingAsOldAsTheTimeToLiveHitsAndOneAMomentOlderIsRemoved)
{
    ManualClock clock;
    // A time-to-live of 2.5 that still hits at 2500 ms shows the first argument is in seconds and
    // may be fractional.
    DirectoryCache cache(2.5, clock);
    cache.set(QStringLiteral("/DCIM"), listing(QStringLiteral("/DCIM")));

    // An age exactly equal to the time-to-live still counts as fresh; a single nanosecond more
    // expires the entry.
    clock.advance(2500ms);
    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), listing(QStringLiteral("/DCIM")));

    clock.advance(1ns);
    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), std::nullopt);
    // The expired listing went with the first miss.
    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), std::nullopt);
}

TEST(DirectoryCache, StoringAgainReplacesTheListingAndRestartsItsAge)
{
    ManualClock clock;
    DirectoryCache cache(10, clock);
    cache.set(QStringLiteral("/DCIM"), listing(QStringLiteral("/DCIM"), 1));
    clock.advance(8s);
    // The second store happens at 8 s, so at 16 s the listing is 8 s old and under the limit of
    // 10, although the first store would be 16 s old.
    cache.set(QStringLiteral("/DCIM"), listing(QStringLiteral("/DCIM"), 3));
    clock.advance(8s);

    EXPECT_EQ(cache.get(QStringLiteral("/DCIM")), listing(QStringLiteral("/DCIM"), 3));
}

TEST(DirectoryCache, InvalidateDropsOneKeyAndClearAllDropsEvery)
{
    DirectoryCache cache(30);
    const QStringList keys { QStringLiteral("/A"), QStringLiteral("/B"), QStringLiteral("/C") };
    for (const QString& key : keys)
        cache.set(key, listing(key));

    cache.invalidate(QStringLiteral("/B"));
    // Invalidating a key that was never stored is a no-op and must not disturb the other entries.
    cache.invalidate(QStringLiteral("/never stored"));
    EXPECT_EQ(cache.get(QStringLiteral("/A")), listing(QStringLiteral("/A")));
    EXPECT_EQ(cache.get(QStringLiteral("/B")), std::nullopt);
    EXPECT_EQ(cache.get(QStringLiteral("/C")), listing(QStringLiteral("/C")));

    cache.clearAll();
    for (const QString& key : keys)
        EXPECT_EQ(cache.get(key), std::nullopt) << key.toStdString();
    // After clearAll, the cache accepts and returns new entries as usual.
    cache.set(QStringLiteral("/A"), {});
    EXPECT_EQ(cache.get(QStringLiteral("/A")), QList<FileItem>());
}

TEST(DirectoryCache, HoldsAtMostTwoHundredListingsAndEvictsTheOneStoredLongestAgo)
{
    DirectoryCache cache(30);
    const auto key = [](int i) { return QStringLiteral("/folder%1").arg(i); };
    for (int i = 0; i < 200; ++i)
        cache.set(key(i), listing(key(i), 1));
    // Storing an existing key again is no new entry: nothing is evicted, and the key is now the newest.
    cache.set(key(0), listing(key(0), 1));
    // These reads go in key order, so a read-based order would make key 0 the oldest. Key 0
    // survives the two stores that follow while keys 1 and 2 go, which shows eviction follows
    // store order and not reads.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(cache.get(key(i))) << i;

    cache.set(key(200), listing(key(200), 1));
    cache.set(key(201), listing(key(201), 1));

    int held = 0;
    for (int i = 0; i < 202; ++i)
        held += cache.get(key(i)) ? 1 : 0;
    EXPECT_EQ(held, 200);
    EXPECT_EQ(cache.get(key(1)), std::nullopt);
    EXPECT_EQ(cache.get(key(2)), std::nullopt);
    EXPECT_TRUE(cache.get(key(0)));
    EXPECT_TRUE(cache.get(key(201)));
}

TEST(DirectoryCache, SeveralThreadsStoreReadAndInvalidateAtOnce)
{
    constexpr int threadCount = 8;
    constexpr int keysPerThread = 25; // 200 in all: no thread's listing is evicted by another's
    constexpr int rounds = 200;
    DirectoryCache cache(3600);
    const QString sharedKey = QStringLiteral("/shared");
    // Every thread blocks on the latch until all have arrived, so their sets, gets and invalidates
    // overlap.
    std::latch start(threadCount);
    std::atomic<int> wrongReads = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                const QString key = QStringLiteral("/t%1/k%2").arg(t).arg(round % keysPerThread);
                // With round % 4, this thread's listings hold 0 to 3 items, so successive stores
                // under one key usually differ.
                const QList<FileItem> own = listing(key, round % 4);
                cache.set(key, own);
                if (cache.get(key) != own)
                    ++wrongReads;
                // Every thread writes the shared key; a read gives one whole listing of some thread.
                cache.set(sharedKey, listing(sharedKey, t % 4));
                // A shared read is accepted only if it equals listing(sharedKey, n) for its own
                // size n, which fails on any read mixing parts of two listings.
                if (const auto shared = cache.get(sharedKey);
                    shared && *shared != listing(sharedKey, int(shared->size())))
                    ++wrongReads;
                if (round % 7 == 0) {
                    cache.invalidate(key);
                    // Only this thread writes its own keys, so right after its invalidate a hit
                    // cannot come from another writer.
                    if (cache.get(key))
                        ++wrongReads;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrongReads, 0);
    EXPECT_TRUE(cache.get(sharedKey));
}
