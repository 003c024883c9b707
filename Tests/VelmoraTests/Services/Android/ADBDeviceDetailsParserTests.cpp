/*
 * Tests two parsers of command output from a phone: the battery level from a battery dump and the
 * internal storage figures from a df-style table. Each test walks a table of inputs and the
 * optional result expected for each, with nullopt where nothing usable is found.
 */
#include "Fixtures/QtPrinters.h"
#include "Services/Android/ADBDeviceDetailsParser.h"

#include <gtest/gtest.h>

namespace {

TEST(ADBDeviceDetailsParser, BatteryLevel)
{
    // Per the rows, a line counts when, after leading blanks, it splits on ':' into exactly two
    // non-empty pieces: the word "level" (lowercase) and a signed integer that fits an int.
    // Otherwise the next line is tried, so "level: 5:6" and "level: abc" fall through to later
    // lines, while "level:: 9" gives 9.
    const struct {
        const char* output;
        std::optional<int> level;
    } cases[] = {
        { "Current Battery Service state:\n  AC powered: false\n  level: 85\n  scale: 100\n", 85 },
        { "\t level:\t42 \n", 42 },
        { "level: 85\r\nscale: 100\r\n", 85 },
        { "level:\nlevel: 60\n", 60 }, // an empty value is skipped
        { "level: abc\nlevel: 61\n", 61 },
        { "level: 5:6\nlevel: 7\n", 7 }, // three pieces
        { "level:: 9\n", 9 }, // empty pieces dropped
        { "level: +12\n", 12 },
        { "level: -1\n", -1 },
        { "  scale: 100\n", std::nullopt },
        { "battery level: 85\n", std::nullopt },
        { "Level: 85\n", std::nullopt },
        { "level: 99999999999\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(ADBDeviceDetailsParser::batteryLevel(QString::fromUtf8(row.output)), row.level)
            << row.output;
}

TEST(ADBDeviceDetailsParser, InternalVolume)
{
    const struct {
        const char* output;
        // The figures are the total and available bytes: the 1K-blocks and Available columns times
        // 1024, so 1000 and 250 give 1,024,000 and 256,000. Lines whose columns are not numbers,
        // such as the header or "/dev/a x y z", are skipped. A row split over two lines, fewer
        // than four columns, a negative count or a product past 64 bits give nullopt: 2^54 KiB is
        // 2^64 bytes, one past the largest value.
        std::optional<std::pair<quint64, quint64>> figures;
    } cases[] = {
        { "Filesystem     1K-blocks    Used Available Use% Mounted on\n"
          "/dev/fuse           1000     750       250  75% /storage/emulated\n",
            std::pair<quint64, quint64> { 1'024'000, 256'000 } },
        { "/dev/fuse 1000 750 250\r\n", std::pair<quint64, quint64> { 1'024'000, 256'000 } },
        { "Filesystem 1K-blocks Used Available Use% Mounted on\n/dev/block/userdata-long\n 1000 750 250 75% "
          "/data\n",
            std::nullopt },
        { "/dev/fuse 1000 750\n", std::nullopt },
        { "/dev/fuse -1000 750 250 75% /x\n", std::nullopt },
        { "/dev/fuse 1000 750 -250 75% /x\n", std::nullopt },
        { "/dev/fuse 18014398509481984 0 0 0% /x\n", std::nullopt }, // 2^54 KiB: past 64 bits in bytes
        { "/dev/fuse 18014398509481983 0 0 0% /x\n",
            std::pair<quint64, quint64> { 18014398509481983ull * 1024, 0 } },
        { "/dev/a x y z\n/dev/b 10 5 5 50% /y\n", std::pair<quint64, quint64> { 10'240, 5'120 } },
        { "/dev/fuse\t1000\t750\t250\n", std::nullopt }, // tabs do not separate columns
        { "", std::nullopt },
    };
    for (const auto& row : cases) {
        const std::optional<StorageVolume> volume
            = ADBDeviceDetailsParser::internalVolume(QString::fromUtf8(row.output));
        ASSERT_EQ(volume.has_value(), row.figures.has_value()) << row.output;
        if (!volume)
            continue;
        // Parsed figures are compared as a whole StorageVolume with the fixed identifier
        // "internal" and name "Internal Storage".
        EXPECT_EQ(*volume,
            (StorageVolume {
                "internal", "Internal Storage", row.figures->first, row.figures->second, false }));
    }
}

} // namespace
