/*
 * Checks that VersionOrder compares version texts part by part by numeric value, where an extra
 * part or a trailing suffix counts as later, and that isNewer holds only for a strictly later
 * version.
 */
#include "Services/Updates/VersionOrder.h"

#include <gtest/gtest.h>

TEST(VersionOrderTests, ordersVersionTextsByTheirNumbers)
{
    struct Case {
        const char16_t* left;
        const char16_t* right;
        int expected;
    };
    // Only the sign of compare matters. For example, 1.2.10 is above 1.2.9 because 10 > 9 as
    // numbers, 1.02 equals 1.2 because leading zeros are ignored, and 1 is above the empty text.
    const Case cases[] = {
        { u"1.2.10", u"1.2.9", 1 },
        { u"1.2.9", u"1.2.10", -1 },
        { u"2.0.0", u"2.0", 1 },
        { u"2.0", u"2.0.0", -1 },
        { u"1.2.1", u"1.2.1", 0 },
        { u"1.10", u"1.9.9", 1 },
        { u"10.0", u"9.99", 1 },
        // A number longer than any integer type still compares by value.
        { u"1.123456789012345678901234567890", u"1.123456789012345678901234567889", 1 },
        { u"1.02", u"1.2", 0 },
        { u"1.2.1b", u"1.2.1a", 1 },
        { u"1.2.1", u"1.2.1-beta", -1 },
        { u"", u"", 0 },
        { u"1", u"", 1 },
    };
    for (const Case& c : cases) {
        const int order = VersionOrder::compare(QStringView(c.left), QStringView(c.right));
        // Folds any result to -1, 0 or 1 before comparing it with the expected sign.
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << QString::fromUtf16(c.left).toStdString() << " vs "
                                                         << QString::fromUtf16(c.right).toStdString();
    }
}

TEST(VersionOrderTests, onlyALaterVersionIsNewer)
{
    // isNewer takes the candidate first and the version it is compared against second.
    EXPECT_TRUE(VersionOrder::isNewer(u"1.2.10", u"1.2.9"));
    EXPECT_FALSE(VersionOrder::isNewer(u"1.2.1", u"1.2.1"));
    EXPECT_FALSE(VersionOrder::isNewer(u"1.1", u"1.2.1"));
}
