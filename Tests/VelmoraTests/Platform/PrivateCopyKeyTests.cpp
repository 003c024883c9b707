/*
 * Checks that privateCopyKey keeps its parts apart, repeats for equal input and gives 32 lowercase
 * hex characters even for path-like parts.
 */
#include "Platform/PrivateCopyKey.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(PrivateCopyKeyTest, PartsNeverRunIntoEachOther)
{
    // Shifting "/ab" from one part to the next must change the key.
    EXPECT_NE(privateCopyKey({ "PHONE1", "/ab/c" }), privateCopyKey({ "PHONE1/ab", "/c" }));
    EXPECT_NE(privateCopyKey({ "PHONE1", "com.a", "/x" }), privateCopyKey({ "PHONE1", "com.b", "/x" }));
    EXPECT_EQ(privateCopyKey({ "PHONE1", "/x" }), privateCopyKey({ "PHONE1", "/x" }));
}

TEST(PrivateCopyKeyTest, NothingTheDeviceNamesShapesTheKey)
{
    const QString key = privateCopyKey({ "../..", "/../../etc/passwd" });
    EXPECT_EQ(key.size(), 32);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]+$").match(key).hasMatch());
}
