/*
 * Checks that MTPPacketCodec reads the date strings a phone sends and writes a time point back as
 * compact wall-clock text. Two helpers build the expected time points: `local` reads its fields as
 * local time through `mktime`, and `utc` reads them as UTC through the chrono calendar. Each table
 * row pairs an input with the time point it should parse to, or with `nullopt` where it must be
 * refused. Formatting drops any fraction of a second, so the round trip holds only at whole-second
 * precision.
 */
#include <OstraMTP/MTPPacketCodec.h>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint local(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A value of -1 lets `mktime` decide whether daylight saving applies on that date; with 0,
    // summer dates in such zones would come out an hour off.
    fields.tm_isdst = -1;
    // `std::tm` has no field below seconds, so milliseconds are added after the conversion.
    return std::chrono::system_clock::from_time_t(std::mktime(&fields))
        + std::chrono::milliseconds(milliseconds);
}

TimePoint utc(int year, int month, int day, int hour, int minute, int second)
{
    using namespace std::chrono;
    // `sys_days` counts days from the epoch in UTC, so no time zone takes part, unlike in `local`.
    return sys_days(year_month_day { std::chrono::year(year), std::chrono::month(unsigned(month)),
               std::chrono::day(unsigned(day)) })
        + hours(hour) + minutes(minute) + seconds(second);
}

} // namespace

TEST(MTPPacketCodecDateTests, parsesThePhonesForms)
{
    struct Row {
        const char* text;
        std::optional<TimePoint> expected;
    };
    // An explicit offset is subtracted to reach UTC: 23:59:59-05:30 plus 5h30 gives 05:29:59 on 1
    // February. Fractions are cut to milliseconds, so ".1234" gives 123. A trailing "Z" on the
    // compact form, and an offset without a colon, are both refused.
    const Row rows[] = {
        { "20240131T235959", local(2024, 1, 31, 23, 59, 59) },
        { "  20240131T235959\n", local(2024, 1, 31, 23, 59, 59) },
        { "2024-01-31 23:59:59", local(2024, 1, 31, 23, 59, 59) },
        { "2024-01-31T23:59:59", local(2024, 1, 31, 23, 59, 59) },
        { "20240131T235959.5", local(2024, 1, 31, 23, 59, 59, 500) },
        { "20240131T235959.0", local(2024, 1, 31, 23, 59, 59) },
        { "2024-01-31T23:59:59.25", local(2024, 1, 31, 23, 59, 59, 250) },
        { "20240131T235959.1234", local(2024, 1, 31, 23, 59, 59, 123) },
        { "2024-01-31T23:59:59Z", utc(2024, 1, 31, 23, 59, 59) },
        { "2024-01-31T23:59:59+01:00", utc(2024, 1, 31, 22, 59, 59) },
        { "2024-01-31T23:59:59-05:30", utc(2024, 2, 1, 5, 29, 59) },
        { "\xC2\xA0"
          "20240229T120000\t",
            local(2024, 2, 29, 12, 0, 0) },
        { "20240131T235959Z", std::nullopt },
        { "", std::nullopt },
        { " \n ", std::nullopt },
        { "20240132T000000", std::nullopt },
        { "20230229T000000", std::nullopt },
        { "20241301T000000", std::nullopt },
        { "20240131T240000", std::nullopt },
        { "20240131T235960", std::nullopt },
        { "2024131T235959", std::nullopt },
        { "20240131T235959.", std::nullopt },
        { "20240131 235959", std::nullopt },
        { "2024-01-31T23:59:59+0100", std::nullopt },
        { "yesterday", std::nullopt },
        { "20240131T23595x", std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MTPPacketCodec::parseMTPDate(row.text), row.expected) << '"' << row.text << '"';
}

TEST(MTPPacketCodecDateTests, formatsLocalWallClockTime)
{
    EXPECT_EQ(MTPPacketCodec::formatMTPDate(local(2024, 1, 31, 23, 59, 59)), "20240131T235959");
    // 999 ms still gives second 59, so formatting truncates and does not round.
    EXPECT_EQ(MTPPacketCodec::formatMTPDate(local(2024, 1, 31, 23, 59, 59, 999)), "20240131T235959");
    EXPECT_EQ(MTPPacketCodec::formatMTPDate(local(2001, 9, 3, 4, 5, 6)), "20010903T040506");
    // Flooring to whole seconds is needed, because formatting drops the fraction and the parsed
    // value would otherwise differ from `now`.
    const TimePoint now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    EXPECT_EQ(MTPPacketCodec::parseMTPDate(MTPPacketCodec::formatMTPDate(now)), now);
}
