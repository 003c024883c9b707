#include "Services/Android/MTPHandleCache.h"

#include <gtest/gtest.h>

namespace {

// Whether a use that began after `sessionsBefore` sessions of PHONE1 finds /DCIM confirmed.
std::optional<bool> confirmedFor(const MTPHandleCache& cache, quint64 sessionsBefore)
{
    const auto entry = cache.lookupForUse("PHONE1", "1.5", 1, "/DCIM", sessionsBefore);
    return entry ? std::optional(entry->confirmed) : std::nullopt;
}

} // namespace

// An entry counts as confirmed for a use only when the phone showed it in a session since the use
// began: what an earlier session saw is asked about again.
TEST(MTPHandleCacheSession, AnEntryCountsAsConfirmedForUsesBegunBeforeTheSessionThatShowedIt)
{
    MTPHandleCache cache;
    cache.sessionOpened("PHONE1", "1.5");
    ASSERT_EQ(cache.sessionsOpened("PHONE1"), 1u);
    cache.insert("PHONE1", "1.5", 1, "/DCIM", 7);
    EXPECT_EQ(confirmedFor(cache, 0), true) << "kept in the running session";

    cache.sessionOpened("PHONE1", "1.5");
    EXPECT_EQ(confirmedFor(cache, 1), false) << "a call of the next session";
    EXPECT_EQ(confirmedFor(cache, 0), true) << "a work begun before the session that kept it";
    cache.confirm("PHONE1", "1.5", 1, "/DCIM", 8);
    EXPECT_EQ(confirmedFor(cache, 1), false) << "a confirmation of another handle";
    cache.confirm("PHONE1", "1.5", 1, "/DCIM", 7);
    EXPECT_EQ(confirmedFor(cache, 1), true);
    EXPECT_FALSE(cache.lookupForUse("PHONE1", "1.4", 1, "/DCIM", 0)) << "another attachment finds nothing";

    // The phone leaves the device list and comes back on the same attachment: its sessions are counted on,
    // so nothing confirmed before counts for its next ones.
    cache.removeDevice("PHONE1");
    cache.sessionOpened("PHONE1", "1.5");
    EXPECT_EQ(cache.sessionsOpened("PHONE1"), 3u);
    cache.insert("PHONE1", "1.5", 1, "/DCIM", 7);
    cache.sessionOpened("PHONE1", "1.5");
    EXPECT_EQ(confirmedFor(cache, 3), false);
}
