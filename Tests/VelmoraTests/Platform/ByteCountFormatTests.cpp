/*
 * Checks formatByteCount against a table, one parameterized test per row. Units are decimal, with
 * 1000 bytes to a KB. Zero reads "Zero KB" and one reads "1 byte". KB rows round to whole numbers,
 * MB rows keep one decimal and larger units two, with halves rounding up (1500 gives 2 KB,
 * 1,250,000 gives 1.3 MB).
 */
#include "Platform/ByteCountFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ByteCountCase {
    qint64 bytes;
    const char* text;
};

// Names each parameter by its byte count in test output; otherwise gtest would print the struct's
// raw bytes.
void PrintTo(const ByteCountCase& testCase, std::ostream* out)
{
    *out << testCase.bytes;
}

class ByteCountFormatTest : public ::testing::TestWithParam<ByteCountCase> { };

TEST_P(ByteCountFormatTest, FormatsInFileStyle)
{
    EXPECT_EQ(formatByteCount(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

// The qint64 extremes check that both ends format with the sign kept, as ±9.22 EB.
INSTANTIATE_TEST_SUITE_P(Table, ByteCountFormatTest,
    ::testing::Values(ByteCountCase { 0, "Zero KB" }, ByteCountCase { 1, "1 byte" }, ByteCountCase { 2, "2 bytes" },
        ByteCountCase { 999, "999 bytes" }, ByteCountCase { 1000, "1 KB" }, ByteCountCase { 1499, "1 KB" },
        ByteCountCase { 1500, "2 KB" }, ByteCountCase { 123'000, "123 KB" }, ByteCountCase { 999'499, "999 KB" },
        // Rounds up into the next unit rather than showing "1000 KB".
        ByteCountCase { 999'999, "1 MB" }, ByteCountCase { 1'000'000, "1 MB" },
        ByteCountCase { 1'200'000, "1.2 MB" }, ByteCountCase { 1'250'000, "1.3 MB" },
        ByteCountCase { 999'960'000, "1 GB" }, ByteCountCase { 1'230'000'000, "1.23 GB" },
        ByteCountCase { 1'500'000'000, "1.5 GB" }, ByteCountCase { 2'000'000'000'000, "2 TB" },
        ByteCountCase { -1, "-1 byte" }, ByteCountCase { -1500, "-2 KB" },
        ByteCountCase { std::numeric_limits<qint64>::max(), "9.22 EB" },
        ByteCountCase { std::numeric_limits<qint64>::min(), "-9.22 EB" }));

} // namespace
