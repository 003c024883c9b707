/*
 * Tests localizedCaseInsensitiveCompare, which returns a negative, zero or positive int, and
 * localizedCaseInsensitiveSortKey, whose keys must order exactly as that comparison does. Case is
 * ignored, runs of digits compare by value, and accented letters sort with their base letter.
 */
#include "Platform/LocalizedCompare.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Reduces a result to -1, 0 or 1, because the checks depend only on the sign.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(LocalizedCompareTest, IgnoresCaseAndComparesNumbersByValue)
{
    EXPECT_EQ(localizedCaseInsensitiveCompare(QStringLiteral("Alpha"), QStringLiteral("alpha")), 0);
    EXPECT_EQ(sign(localizedCaseInsensitiveCompare(QStringLiteral("a"), QStringLiteral("B"))), -1);
    EXPECT_EQ(sign(localizedCaseInsensitiveCompare(QStringLiteral("Y"), QStringLiteral("z"))), -1);
    // 9 sorts before 10 by value, although "1" would come before "9" character by character.
    EXPECT_EQ(sign(localizedCaseInsensitiveCompare(QStringLiteral("file9"), QStringLiteral("file10"))), -1);
    EXPECT_EQ(sign(localizedCaseInsensitiveCompare(QStringLiteral("b"), QStringLiteral("A"))), 1);
}

TEST(LocalizedCompareTest, AccentedLettersSortWithTheirBaseLetter)
{
    QStringList names { QStringLiteral("f"), QStringLiteral("é"), QStringLiteral("d") };
    std::stable_sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        return localizedCaseInsensitiveCompare(left, right) < 0;
    });
    EXPECT_EQ(names, (QStringList { QStringLiteral("d"), QStringLiteral("é"), QStringLiteral("f") }));
}

TEST(LocalizedCompareTest, GivesTheSameAnswerOnEveryThread)
{
    int fromOtherThread = 0;
    // Runs the comparison on a thread other than the test's, so the result is checked off the main
    // thread.
    std::thread([&] {
        fromOtherThread = localizedCaseInsensitiveCompare(QStringLiteral("file9"), QStringLiteral("file10"));
    }).join();
    EXPECT_EQ(sign(fromOtherThread), -1);
}

TEST(LocalizedCompareTest, SortKeysOrderAsTheComparisonDoes)
{
    const QStringList names { "file10", "File9", "file9", "Éclair", "eclair", "zebra", "Zebra", "αβ", "яблоко",
        "日本", "", "a b", "a-b", "IMG_0001", "IMG_1" };
    for (const QString& left : names) {
        for (const QString& right : names) {
            // Every ordered pair of the fifteen names (225 pairs, including a name with itself and
            // the empty string) must give the same sign by key as by direct comparison.
            EXPECT_EQ(sign(localizedCaseInsensitiveSortKey(left).compare(localizedCaseInsensitiveSortKey(right))),
                sign(localizedCaseInsensitiveCompare(left, right)))
                << left.toStdString() << " / " << right.toStdString();
        }
    }
}

} // namespace
