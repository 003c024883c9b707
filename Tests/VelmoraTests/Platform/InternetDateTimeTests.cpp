/*
 * Checks a strict internet date-time text: a four-digit year, seconds always present, no
 * fractions, and either Z or a ±hh:mm offset. Formatting converts to UTC and drops milliseconds.
 * It returns std::nullopt for an invalid date or a year past 9999. Parsing accepts only this exact
 * form.
 */
#include "Fixtures/QtPrinters.h"
#include "Platform/InternetDateTime.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Builds a UTC date-time; milliseconds default to zero.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

} // namespace

TEST(InternetDateTimeTests, formatTable)
{
    // The 1969 row with 500 ms still shows second 59, so milliseconds are dropped rather than
    // rounded, even before 1970. QTimeZone(7200) is two hours ahead, so 14:30 there is written as
    // 12:30Z.
    const struct {
        QDateTime date;
        std::optional<QString> expected;
    } cases[] = {
        { utc(2024, 3, 5, 12, 30, 15), QStringLiteral("2024-03-05T12:30:15Z") },
        { utc(2024, 3, 5, 12, 30, 15, 999), QStringLiteral("2024-03-05T12:30:15Z") },
        { utc(1969, 12, 31, 23, 59, 59, 500), QStringLiteral("1969-12-31T23:59:59Z") },
        { QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), QTimeZone(7200)), QStringLiteral("2024-03-05T12:30:15Z") },
        { utc(1, 1, 1, 0, 0, 0), QStringLiteral("0001-01-01T00:00:00Z") },
        { utc(9999, 12, 31, 23, 59, 59), QStringLiteral("9999-12-31T23:59:59Z") },
        { utc(10000, 1, 1, 0, 0, 0), std::nullopt },
        { QDateTime(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(formatInternetDateTime(c.date), c.expected);
    }
}

TEST(InternetDateTimeTests, parseTable)
{
    // The offset is taken away to reach UTC: 07:00:15 at -05:30 is 12:30:15Z. Rejected rows cover
    // fractions, a missing offset or missing seconds, and a space for T. They also cover an offset
    // without a colon, 29 February in 2023, hour 24, offset +24:00, year 0000 and surrounding
    // whitespace.
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "2024-03-05T12:30:15Z", utc(2024, 3, 5, 12, 30, 15) },
        { "2024-03-05T14:30:15+02:00", utc(2024, 3, 5, 12, 30, 15) },
        { "2024-03-05T07:00:15-05:30", utc(2024, 3, 5, 12, 30, 15) },
        { "2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0) },
        { "2024-03-05T12:30:15.250Z", std::nullopt },
        { "2024-03-05T12:30:15", std::nullopt },
        { "2024-03-05 12:30:15Z", std::nullopt },
        { "2024-03-05T12:30Z", std::nullopt },
        { "2024-03-05T12:30:15+0200", std::nullopt },
        { "2023-02-29T00:00:00Z", std::nullopt },
        { "2024-03-05T24:00:00Z", std::nullopt },
        { "2024-03-05T12:30:15+24:00", std::nullopt },
        { "0000-01-01T00:00:00Z", std::nullopt },
        { " 2024-03-05T12:30:15Z", std::nullopt },
        { "2024-03-05T12:30:15Z\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInternetDateTime(QString::fromUtf8(c.text)), c.expected);
    }
}
