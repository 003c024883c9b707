/*
 * Writes and reads timestamps of the form YYYY-MM-DDTHH:MM:SS followed by Z or a ±HH:MM offset.
 * Writing always gives UTC with Z and whole seconds. Reading accepts an offset and converts the
 * time to UTC.
 */
#include "InternetDateTime.h"

#include <QRegularExpression>

namespace {

constexpr qint64 msecsPerSecond = 1000;
constexpr int secondsPerMinute = 60;
constexpr int secondsPerHour = 3600;

// Division truncates toward zero, so negative times need one less: -1500 ms gives -1 with
// remainder -500, hence -2, the second that holds it.
qint64 floorToSecond(qint64 msecsSinceEpoch)
{
    const qint64 seconds = msecsSinceEpoch / msecsPerSecond;
    return msecsSinceEpoch % msecsPerSecond < 0 ? seconds - 1 : seconds;
}

} // namespace

std::optional<QString> formatInternetDateTime(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(floorToSecond(date.toMSecsSinceEpoch()), Qt::UTC);
    const QDate day = utc.date();
    const QTime time = utc.time();
    // Four digits hold only the years 1 to 9999; other dates give nothing rather than a malformed
    // text.
    if (day.year() < 1 || day.year() > 9999)
        return std::nullopt;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(),
        time.hour(), time.minute(), time.second());
}

std::optional<QDateTime> parseInternetDateTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "\\A(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };

    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // Fields out of range, such as month 13 or hour 24, give nothing.
    if (!day.isValid() || !time.isValid() || number(1) < 1)
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 7 is the Z; without it, the sign and offset groups 8 to 10 have matched.
    if (!match.hasCaptured(7)) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = hours * secondsPerHour + minutes * secondsPerMinute;
        if (match.capturedView(8) == QLatin1StringView("-"))
            offsetSeconds = -offsetSeconds;
    }
    // Subtracting the offset gives UTC: 10:00:00+02:00 becomes 08:00:00Z.
    return QDateTime(day, time, Qt::UTC).addSecs(-offsetSeconds);
}
