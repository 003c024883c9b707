/*
 * Drives AFCFileInfo::fromList with null-terminated lists of key and value strings, as a device
 * reports a file's attributes, and checks the directory flag, size and modification date it
 * derives. Each table row pins one rule: how st_ifmt, st_size and st_mtime are read, what a
 * missing or unreadable value leaves, that a later duplicate key wins and that unknown keys are
 * skipped. A separate test covers a null list.
 */
#include "Bridge/AFCFileInfo.h"
#include "Fixtures/QtPrinters.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Builds a UTC date from milliseconds, so an expected date compares equal to one parsed from a
// nanosecond st_mtime value.
QDateTime atMilliseconds(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

struct InfoCase {
    const char* name;
    std::vector<const char*> strings; // the device's list, without its terminating null
    AFCFileInfo expected;

    // Lets gtest print a failing case by its name rather than by its raw bytes.
    friend void PrintTo(const InfoCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCFileInfoTest : public ::testing::TestWithParam<InfoCase> { };

TEST_P(AFCFileInfoTest, ReadsTheDevicesPairsWithTheirDefaults)
{
    std::vector<const char*> list = GetParam().strings;
    // fromList reads until a null pointer, so the terminator is added here and the rows keep only
    // the strings themselves.
    list.push_back(nullptr);
    const AFCFileInfo info = AFCFileInfo::fromList(list.data());
    // Only these three fields are compared, so any further field given in a row has no effect on
    // the outcome.
    EXPECT_EQ(info.isDirectory, GetParam().expected.isDirectory);
    EXPECT_EQ(info.size, GetParam().expected.size);
    EXPECT_EQ(info.modifiedDate, GetParam().expected.modifiedDate);
}

// The time rows drop digits below a millisecond: 1700000000123456789 ns becomes 1'700'000'000'123
// ms, and 1000000 ns becomes 1 ms. A size must be a whole signed 64-bit number with at most one
// leading sign, so 9223372036854775807 is kept and one more becomes 0.
const InfoCase infoCases[] = {
    { "RegularFile",
        { "st_size", "1024", "st_blocks", "8", "st_nlink", "1", "st_ifmt", "S_IFREG", "st_mtime",
            "1700000000000000000", "st_birthtime", "1600000000000000000" },
        { false, 1024, atMilliseconds(1'700'000'000'000) } },
    { "Folder", { "st_ifmt", "S_IFDIR", "st_size", "96" }, { true, 96, std::nullopt } },
    { "LinkCountsAsFile", { "st_ifmt", "S_IFLNK", "st_size", "12" }, { false, 12, std::nullopt, true } },
    { "NanosecondsKeepTheMilliseconds", { "st_mtime", "1700000000123456789" },
        { false, 0, atMilliseconds(1'700'000'000'123) } },
    { "ZeroTimeIsTheEpoch", { "st_mtime", "0" }, { false, 0, atMilliseconds(0) } },
    { "NonNumericSizeIsZero", { "st_size", "lots", "st_ifmt", "S_IFREG" }, { false, 0, std::nullopt } },
    { "SizeWithTrailingTextIsZero", { "st_size", "12kB" }, { false, 0, std::nullopt } },
    { "SizeWithSpacesIsZero", { "st_size", " 12" }, { false, 0, std::nullopt } },
    { "EmptySizeIsZero", { "st_size", "" }, { false, 0, std::nullopt } },
    { "SizeWithPlusSign", { "st_size", "+42" }, { false, 42, std::nullopt } },
    { "NegativeSize", { "st_size", "-5" }, { false, -5, std::nullopt } },
    { "PlusThenMinusIsNoNumber", { "st_size", "+-5" }, { false, 0, std::nullopt } },
    { "SizeBeyondSixtyFourBitsIsZero", { "st_size", "9223372036854775808" }, { false, 0, std::nullopt } },
    { "LargestSize", { "st_size", "9223372036854775807" },
        { false, 9'223'372'036'854'775'807, std::nullopt } },
    { "NonNumericTimeLeavesNoDate", { "st_mtime", "soon", "st_size", "3" }, { false, 3, std::nullopt } },
    { "NegativeTimeLeavesNoDate", { "st_mtime", "-1" }, { false, 0, std::nullopt } },
    { "MissingValueEndsTheList", { "st_ifmt", "S_IFDIR", "st_size" }, { true, 0, std::nullopt } },
    { "NothingAfterAMissingValueIsRead", { "st_size", "7", "st_ifmt" }, { false, 7, std::nullopt } },
    { "LaterDuplicateWins", { "st_size", "10", "st_ifmt", "S_IFDIR", "st_size", "20", "st_ifmt", "S_IFREG" },
        { false, 20, std::nullopt } },
    { "UnreadableLaterTimeKeepsTheEarlierOne", { "st_mtime", "1000000", "st_mtime", "later" },
        { false, 0, atMilliseconds(1) } },
    { "UnknownKeysAreIgnored", { "st_flags", "S_IFDIR", "st_ifmt", "S_IFREG" }, { false, 0, std::nullopt } },
    { "TypeIsCaseSensitive", { "st_ifmt", "s_ifdir" }, { false, 0, std::nullopt } },
    { "EmptyList", {}, { false, 0, std::nullopt } },
};

// Uses each row's name as the test name, so names must stay unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, AFCFileInfoTest, ::testing::ValuesIn(infoCases),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// A null list gives the same value as a default-constructed AFCFileInfo, compared through its own
// equality operator.
TEST(AFCFileInfoNullTest, NoListGivesAFileOfSizeZeroWithoutDate)
{
    EXPECT_EQ(AFCFileInfo::fromList(nullptr), AFCFileInfo());
}

} // namespace
