#include "Services/Android/MTPHandleCache.h"

#include <gtest/gtest.h>

TEST(MTPHandleCacheAttachment, OnlyTheLastAttachmentsSessionsFindAndKeepHandles)
{
    MTPHandleCache cache;
    cache.sessionOpened("PHONE1", "1.5");
    cache.insert("PHONE1", "1.5", 1, "/DCIM", 7);
    EXPECT_EQ(cache.lookup("PHONE1", "1.5", 1, "/DCIM"), 7u);
    EXPECT_FALSE(cache.lookup("PHONE1", "1.4", 1, "/DCIM")) << "a session still running over an earlier one";

    // Plugged in again: a session of the earlier attachment that takes in what it read only now keeps
    // nothing, and finds nothing of the new attachment's.
    cache.sessionOpened("PHONE1", "1.6");
    cache.insert("PHONE1", "1.5", 1, "/DCIM/Camera", 8);
    cache.insert("PHONE1", "1.6", 1, "/DCIM", 20);
    EXPECT_FALSE(cache.lookup("PHONE1", "1.6", 1, "/DCIM/Camera"));
    EXPECT_FALSE(cache.lookup("PHONE1", "1.5", 1, "/DCIM"));
    EXPECT_EQ(cache.lookup("PHONE1", "1.6", 1, "/DCIM"), 20u);
    EXPECT_EQ(cache.size(), 1);
}

TEST(MTPHandleCacheAttachment, APhoneWhoseTransportsCannotTellIsOneAttachment)
{
    MTPHandleCache cache;
    cache.insert("PHONE1", "", 1, "/DCIM", 7);
    cache.sessionOpened("PHONE1", "");
    EXPECT_EQ(cache.lookup("PHONE1", "", 1, "/DCIM"), 7u);
    EXPECT_FALSE(cache.lookup("PHONE2", "", 1, "/DCIM"));
}
