/*
 * Turns the text of an ls -l listing into FileItem entries. Each line is split at blanks, and a
 * date is found either as an ISO field (with or without a time) or as a month abbreviation, a day
 * and a time or year. The field before the date is taken as the size and the fields after it as
 * the name. Dates are read in this computer's local time and handed on in UTC, and an entry
 * without a readable date gets the caller's now. The formatter functions are thin wrappers that
 * pick which shape parseIso or parseBsd reads.
 */
#include "ADBListingParser.h"

#include "Services/ADBOutputText.h"

#include <QVarLengthArray>
#include <array>

namespace {

using Fields = QVarLengthArray<QStringView, 16>;

// Reads the next number of at most maxDigits ASCII digits at position, which must be followed by
// separator (or by the end when separator is 0).
std::optional<int> readNumber(QStringView text, qsizetype& position, int maxDigits, char16_t separator)
{
    int value = 0;
    int digits = 0;
    // Digits stop at maxDigits, so a longer number leaves a digit where the separator should be
    // and fails: "20245-" with maxDigits 4 reads 2024, then finds '5' rather than '-'.
    while (position < text.size() && digits < maxDigits) {
        const char16_t u = text[position].unicode();
        if (u < u'0' || u > u'9') break;
        value = value * 10 + (u - u'0');
        ++digits;
        ++position;
    }
    if (digits == 0) return std::nullopt;
    // With separator 0 the number must end the text: the "05" at the end of "14:05" reads as 5,
    // but "05x" reads as nothing.
    if (separator == 0) return position == text.size() ? std::optional<int>(value) : std::nullopt;
    if (position >= text.size() || text[position].unicode() != separator) return std::nullopt;
    ++position;
    return value;
}

std::optional<QDateTime> localDateTime(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Qt rejects impossible values such as 2023-02-29 or hour 24, so the whole date reads as
    // absent rather than being moved into range.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The values are taken as this computer's local time and converted to UTC; a local time Qt
    // cannot place also counts as absent.
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return local.toUTC();
}

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "yyyy-MM-dd" followed by separator.
bool readIsoDate(QStringView text, qsizetype& position, char16_t separator, int& year, int& month, int& day)
{
    // Each step runs only when the one before it read, so the first gap ends the parse:
    // "2024-03-01" with separator ' ' fails at its end because no space follows.
    const auto y = readNumber(text, position, 4, u'-');
    const auto m = y ? readNumber(text, position, 2, u'-') : std::nullopt;
    const auto d = m ? readNumber(text, position, 2, separator) : std::nullopt;
    if (!d) return false;
    year = *y;
    month = *m;
    day = *d;
    return true;
}

std::optional<QDateTime> parseIso(QStringView text, bool withTime, bool withSeconds)
{
    qsizetype position = 0;
    int year = 0, month = 0, day = 0;
    if (!readIsoDate(text, position, withTime ? u' ' : 0, year, month, day)) return std::nullopt;
    if (!withTime) return localDateTime(year, month, day);
    const auto hour = readNumber(text, position, 2, u':');
    const auto minute = hour ? readNumber(text, position, 2, withSeconds ? u':' : 0) : std::nullopt;
    // Without seconds the second is 0, so "2024-03-01 14:05" reads as 14:05:00 on 1 March 2024.
    const auto second = minute && withSeconds ? readNumber(text, position, 2, 0) : std::optional<int>(0);
    if (!minute || !second) return std::nullopt;
    return localDateTime(year, month, day, *hour, *minute, *second);
}

// "MMM d " followed by either "HH:mm" or "yyyy".
std::optional<QDateTime> parseBsd(QStringView text, bool withYear)
{
    // The month abbreviation runs up to the first space: "Mar 1 14:05" gives month 3, day 1, hour
    // 14 and minute 5.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0) return std::nullopt;
    const int month = ADBListingParser::monthNumber(text.first(space));
    if (month == 0) return std::nullopt;
    qsizetype position = space + 1;
    const auto day = readNumber(text, position, 2, u' ');
    if (!day) return std::nullopt;
    // A year in place of a time gives midnight of that day, so "Mar 1 2023" is 1 March 2023 at
    // 00:00 local time.
    if (withYear) {
        const auto year = readNumber(text, position, 4, 0);
        return year ? localDateTime(*year, month, *day) : std::nullopt;
    }
    const auto hour = readNumber(text, position, 2, u':');
    const auto minute = hour ? readNumber(text, position, 2, 0) : std::nullopt;
    // A date parser given no year takes that of its default date, 1 January 2000.
    return minute ? localDateTime(2000, month, *day, *hour, *minute) : std::nullopt;
}

// Exactly 10 characters, and split at "-" exactly three pieces of which the first is a 4-character
// decimal number: "2024-03-01".
bool isIsoDateField(QStringView field)
{
    // Only the first piece is checked as a number, so "2024-ab-cd" passes here; it then fails in
    // parseIso, which leaves the entry undated.
    if (field.size() != 10 || !field.contains(QLatin1Char('-'))) return false;
    int pieces = 0;
    QStringView first;
    for (QStringView piece : field.tokenize(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (pieces++ == 0) first = piece;
    }
    return pieces == 3 && first.size() == 4 && ADBOutputText::parseDecimal(first).has_value();
}

std::optional<QDateTime> parseJoined(
    QStringView first, QStringView second, std::optional<QDateTime> (*parse)(QStringView))
{
    // Both fields come from one line split at blanks, so one space rebuilds the shape the ISO
    // parsers expect.
    QString text;
    text.reserve(first.size() + 1 + second.size());
    text.append(first).append(QLatin1Char(' ')).append(second);
    return parse(text);
}

QString joinFields(const Fields& fields, qsizetype start)
{
    QString name;
    for (qsizetype i = start; i < fields.size(); ++i) {
        if (i > start) name.append(QLatin1Char(' '));
        name.append(fields[i]);
    }
    return name;
}

// The last component of a path, trailing slashes ignored; empty when there is nothing but slashes.
QStringView lastPathComponent(QStringView path)
{
    // Trailing slashes go first, so "a/b/" gives "b"; with no slash left, lastIndexOf gives -1 and
    // the whole text stays.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

int ADBListingParser::monthNumber(QStringView name)
{
    // Only these exact abbreviations match, with case and length included: "Mar" gives 3, while
    // "mar" or "March" gives 0, which callers read as no month.
    static constexpr std::array<const char*, 12> names { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
        "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (name.size() != 3) return 0;
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(names[i], 3)) return i + 1;
    }
    return 0;
}

std::optional<QDateTime> ADBListingParser::isoDateFormatter(QStringView text)
{
    return parseIso(text, true, true);
}
std::optional<QDateTime> ADBListingParser::isoDateShortFormatter(QStringView text)
{
    return parseIso(text, true, false);
}
std::optional<QDateTime> ADBListingParser::isoDateOnlyFormatter(QStringView text)
{
    return parseIso(text, false, false);
}
std::optional<QDateTime> ADBListingParser::bsdDateFormatter(QStringView text)
{
    return parseBsd(text, false);
}
std::optional<QDateTime> ADBListingParser::bsdYearFormatter(QStringView text)
{
    return parseBsd(text, true);
}

QList<FileItem> ADBListingParser::parseLsOutput(
    QByteArrayView output, const QString& parentPath, const QDateTime& now)
{
    // Output that is not valid UTF-8 gives no entries at all, rather than a partly read listing.
    if (!output.isValidUtf8()) return {};
    return parseLsOutput(QString::fromUtf8(output), parentPath, now);
}

QList<FileItem> ADBListingParser::parseLsOutput(
    QStringView text, const QString& parentPath, const QDateTime& now)
{
    // One trailing slash is dropped so that paths join with a single slash: "/sdcard/" and
    // "/sdcard" both give "/sdcard/x", and "/" gives "/x".
    const QString base = parentPath.endsWith(QLatin1Char('/')) ? parentPath.chopped(1) : parentPath;
    QList<FileItem> items;
    Fields fields;
    ADBOutputText::forEachLine(text, [&](QStringView rawLine) {
        const QStringView line = ADBOutputText::trimmedBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1String("total"))) return;
        fields.clear();
        for (QStringView field : line.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
            fields.append(field);
        const qsizetype count = fields.size();
        // Fewer than six fields cannot hold the permissions, size, date and name.
        if (count < 6) return;

        // Links count as folders here, and a folder's size is set to 0 further down.
        const bool isDirectory
            = fields[0].startsWith(QLatin1Char('d')) || fields[0].startsWith(QLatin1Char('l'));
        std::optional<QDateTime> date;
        qint64 size = 0;
        qsizetype nameStart = -1;

        // The loop stops at the first ISO date field, searching from the second field on. For
        // "-rw-rw---- 1 root sdcard_rw 1234 2024-03-01 14:05 My File.txt" it finds the date at
        // field 5 and a time at field 6, so the size comes from field 4 (1234) and the name starts
        // at field 7.
        for (qsizetype i = 1; i < count && nameStart < 0; ++i) {
            if (!isIsoDateField(fields[i])) continue;
            if (i + 1 < count && fields[i + 1].contains(QLatin1Char(':'))) {
                date = parseJoined(fields[i], fields[i + 1], isoDateFormatter);
                // The long form needs seconds, so "14:05" fails it and is read again without them.
                if (!date) date = parseJoined(fields[i], fields[i + 1], isoDateShortFormatter);
                nameStart = i + 2;
            } else {
                date = isoDateOnlyFormatter(fields[i]);
                nameStart = i + 1;
            }
            // The size is the field just before the date; a field that is not a decimal number
            // gives 0.
            size = ADBOutputText::parseDecimal(fields[i - 1]).value_or(0);
        }
        // This runs only when no ISO date was found. A month name followed by a decimal day marks
        // the date, and its third field is a time when it holds ':' and a year otherwise. j stops
        // two fields short of the end so that field j + 2 exists.
        for (qsizetype j = 1; j < count - 2 && nameStart < 0; ++j) {
            if (monthNumber(fields[j]) == 0 || !ADBOutputText::parseDecimal(fields[j + 1])) continue;
            QString dateText = joinFields(Fields { fields[j], fields[j + 1], fields[j + 2] }, 0);
            date = fields[j + 2].contains(QLatin1Char(':')) ? bsdDateFormatter(dateText)
                                                            : bsdYearFormatter(dateText);
            size = ADBOutputText::parseDecimal(fields[j - 1]).value_or(0);
            nameStart = j + 3;
        }
        // With no date found, the last field alone is taken as the name.
        if (nameStart < 0) nameStart = count - 1;
        // A date at the very end of the line leaves no name, so the line is skipped.
        if (nameStart >= count) return;

        QString name = joinFields(fields, nameStart);
        // A link's row reads "name -> target", and only the part before the first " -> " is kept.
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0) name.truncate(arrow);
        if (name.contains(QLatin1Char('/'))) name = lastPathComponent(name).toString();
        // The rows for the folder itself and its parent are not entries of the listing.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return;

        FileItem item;
        item.path = base + QLatin1Char('/') + name;
        item.name = std::move(name);
        item.isDirectory = isDirectory;
        item.size = isDirectory ? 0 : size;
        // An entry whose date could not be read takes the caller's now.
        item.modifiedDate = date ? *date : now;
        item.customId = item.path;
        items.append(std::move(item));
    });
    return items;
}
