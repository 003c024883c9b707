#include "ADBListingParser.h"

#include "Services/Android/ADBOutputText.h"

#include <QVarLengthArray>
#include <array>

namespace {

using Fields = QVarLengthArray<QStringView, 16>;

// Reads a number of 1 to maxDigits ASCII digits at position, which must then be followed by
// separator, or by the end of text when separator is 0.
std::optional<int> readNumber(QStringView text, qsizetype& position, int maxDigits, char16_t separator)
{
    int value = 0;
    int digits = 0;
    while (position < text.size() && digits < maxDigits) {
        const char16_t u = text[position].unicode();
        if (u < u'0' || u > u'9')
            break;
        value = value * 10 + (u - u'0');
        ++digits;
        ++position;
    }
    if (digits == 0)
        return std::nullopt;
    if (separator == 0)
        return position == text.size() ? std::optional<int>(value) : std::nullopt;
    if (position >= text.size() || text[position].unicode() != separator)
        return std::nullopt;
    ++position;
    return value;
}

std::optional<int> wholeNumber(QStringView text, int maxDigits)
{
    qsizetype position = 0;
    return readNumber(text, position, maxDigits, 0);
}

// A date and time as listed, in UTC: the listing is asked for in UTC (ADBDirectoryLister), so that no
// time zone of either side comes into it.
std::optional<QDateTime> utcDateTime(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// "yyyy-MM-dd", and when timeText is given "HH:mm:ss" or "HH:mm" in it.
std::optional<QDateTime> parseIso(QStringView dateText, std::optional<QStringView> timeText, bool withSeconds)
{
    qsizetype position = 0;
    const auto year = readNumber(dateText, position, 4, u'-');
    const auto month = year ? readNumber(dateText, position, 2, u'-') : std::nullopt;
    const auto day = month ? readNumber(dateText, position, 2, 0) : std::nullopt;
    if (!day)
        return std::nullopt;
    if (!timeText)
        return utcDateTime(*year, *month, *day);
    position = 0;
    const auto hour = readNumber(*timeText, position, 2, u':');
    const auto minute = hour ? readNumber(*timeText, position, 2, withSeconds ? u':' : 0) : std::nullopt;
    const auto second = minute && withSeconds ? readNumber(*timeText, position, 2, 0) : std::optional<int>(0);
    if (!minute || !second)
        return std::nullopt;
    return utcDateTime(*year, *month, *day, *hour, *minute, *second);
}

// "MMM" and "d", then "HH:mm" or "yyyy".
std::optional<QDateTime> parseBsd(QStringView monthText, QStringView dayText, QStringView last, bool withYear)
{
    const int month = ADBListingParser::monthNumber(monthText);
    const auto day = wholeNumber(dayText, 2);
    if (month == 0 || !day)
        return std::nullopt;
    if (withYear) {
        const auto year = wholeNumber(last, 4);
        return year ? utcDateTime(*year, month, *day) : std::nullopt;
    }
    qsizetype position = 0;
    const auto hour = readNumber(last, position, 2, u':');
    const auto minute = hour ? readNumber(last, position, 2, 0) : std::nullopt;
    // A date parser given no year takes that of its default date, 1 January 2000.
    return minute ? utcDateTime(2000, month, *day, *hour, *minute) : std::nullopt;
}

// Splits text at single spaces into exactly pieces.size() pieces.
template <size_t count> bool splitExactly(QStringView text, std::array<QStringView, count>& pieces)
{
    size_t found = 0;
    for (QStringView piece : text.tokenize(QLatin1Char(' '))) {
        if (found == count)
            return false;
        pieces[found++] = piece;
    }
    return found == count;
}

// Exactly 10 characters, and split at "-" exactly three pieces of which the first is a 4-character
// decimal number: "2024-03-01".
bool isIsoDateField(QStringView field)
{
    if (field.size() != 10 || !field.contains(QLatin1Char('-')))
        return false;
    int pieces = 0;
    QStringView first;
    for (QStringView piece : field.tokenize(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (pieces++ == 0)
            first = piece;
    }
    return pieces == 3 && first.size() == 4 && ADBOutputText::parseDecimal(first).has_value();
}

// The permission string a row begins with: the type ("-", "d", "l", ...), nine permission characters
// ("?" where the entry could not be read), and perhaps a mark of an ACL or a security context. Any other
// first field is no row, however many fields follow (an error that ls printed among its rows, as older
// phones mix them in).
bool isModeField(QStringView field)
{
    if (field.size() != 10 && field.size() != 11)
        return false;
    switch (field[0].unicode()) {
    case u'-':
    case u'b':
    case u'c':
    case u'd':
    case u'l':
    case u'p':
    case u's':
    case u'D':
    case u'?':
        break;
    default:
        return false;
    }
    for (qsizetype i = 1; i < 10; ++i) {
        switch (field[i].unicode()) {
        case u'-':
        case u'r':
        case u'w':
        case u'x':
        case u's':
        case u'S':
        case u't':
        case u'T':
        case u'l':
        case u'L':
        case u'?':
            continue;
        default:
            return false;
        }
    }
    return field.size() == 10 || field[10] == u'+' || field[10] == u'.' || field[10] == u'@';
}

// Blanks at the start of a line go; a name is at the end of its line, so nothing at its end does.
QStringView withoutLeadingBlanks(QStringView line)
{
    qsizetype begin = 0;
    while (begin < line.size() && ADBOutputText::isBlank(line[begin]))
        ++begin;
    return line.sliced(begin);
}

// Where the field ends within its line.
qsizetype endOf(QStringView line, QStringView field)
{
    return (field.data() - line.data()) + field.size();
}

// The last component of a path, trailing slashes ignored; empty when there is nothing but slashes.
QStringView lastPathComponent(QStringView path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

int ADBListingParser::monthNumber(QStringView name)
{
    static constexpr std::array<const char*, 12> names { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
        "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (name.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(names[i], 3))
            return i + 1;
    }
    return 0;
}

std::optional<QDateTime> ADBListingParser::isoDateFormatter(QStringView text)
{
    std::array<QStringView, 2> pieces;
    return splitExactly(text, pieces) ? parseIso(pieces[0], pieces[1], true) : std::nullopt;
}

std::optional<QDateTime> ADBListingParser::isoDateShortFormatter(QStringView text)
{
    std::array<QStringView, 2> pieces;
    return splitExactly(text, pieces) ? parseIso(pieces[0], pieces[1], false) : std::nullopt;
}

std::optional<QDateTime> ADBListingParser::isoDateOnlyFormatter(QStringView text)
{
    return parseIso(text, std::nullopt, false);
}

std::optional<QDateTime> ADBListingParser::bsdDateFormatter(QStringView text)
{
    std::array<QStringView, 3> pieces;
    return splitExactly(text, pieces) ? parseBsd(pieces[0], pieces[1], pieces[2], false) : std::nullopt;
}

std::optional<QDateTime> ADBListingParser::bsdYearFormatter(QStringView text)
{
    std::array<QStringView, 3> pieces;
    return splitExactly(text, pieces) ? parseBsd(pieces[0], pieces[1], pieces[2], true) : std::nullopt;
}

QList<FileItem> ADBListingParser::parseLsOutput(
    QByteArrayView output, const QString& parentPath, const std::optional<QDateTime>& now)
{
    return parseLsListing(output, parentPath, now).items;
}

QList<FileItem> ADBListingParser::parseLsOutput(
    QStringView text, const QString& parentPath, const std::optional<QDateTime>& now)
{
    return parseLsListing(text, parentPath, now).items;
}

ADBListingParser::Listing ADBListingParser::parseLsListing(
    QByteArrayView output, const QString& parentPath, const std::optional<QDateTime>& now)
{
    if (!output.isValidUtf8())
        return {};
    return parseLsListing(QString::fromUtf8(output), parentPath, now);
}

ADBListingParser::Listing ADBListingParser::parseLsListing(
    QStringView text, const QString& parentPath, const std::optional<QDateTime>& now)
{
    const QString base = parentPath.endsWith(QLatin1Char('/')) ? parentPath.chopped(1) : parentPath;
    Listing listing;
    Fields fields;
    ADBOutputText::forEachPhoneLine(text, [&](QStringView rawLine) {
        const QStringView line = withoutLeadingBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1String("total")))
            return;
        fields.clear();
        for (QStringView field : line.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
            fields.append(field);
        const qsizetype count = fields.size();
        if (count < 6 || !isModeField(fields[0])) {
            if (!listing.hasStrayLines)
                listing.strayLine = rawLine.toString();
            listing.hasStrayLines = true;
            return;
        }

        const bool isDirectory
            = fields[0].startsWith(QLatin1Char('d')) || fields[0].startsWith(QLatin1Char('l'));
        std::optional<QDateTime> date;
        qint64 size = 0;
        // The date's last field: ls prints one space after it, and the name as it is, up to the end of
        // the line. The name may begin or end with blanks of its own, so it is not a field.
        std::optional<QStringView> dateEnd;

        // toybox and toolbox: "2024-03-01 09:15" (seconds with some options), or a date alone.
        for (qsizetype i = 1; i < count && !dateEnd; ++i) {
            if (!isIsoDateField(fields[i]))
                continue;
            if (i + 1 < count && fields[i + 1].contains(QLatin1Char(':'))) {
                date = parseIso(fields[i], fields[i + 1], true);
                if (!date)
                    date = parseIso(fields[i], fields[i + 1], false);
                dateEnd = fields[i + 1];
            } else {
                date = parseIso(fields[i], std::nullopt, false);
                dateEnd = fields[i];
            }
            size = ADBOutputText::parseDecimal(fields[i - 1]).value_or(0);
        }
        // BSD-style tools: "Mar 1 09:15" within the last months, else "Mar 1 2023".
        for (qsizetype j = 1; j < count - 2 && !dateEnd; ++j) {
            if (monthNumber(fields[j]) == 0 || !ADBOutputText::parseDecimal(fields[j + 1]))
                continue;
            const bool withTime = fields[j + 2].contains(QLatin1Char(':'));
            date = parseBsd(fields[j], fields[j + 1], fields[j + 2], !withTime);
            size = ADBOutputText::parseDecimal(fields[j - 1]).value_or(0);
            dateEnd = fields[j + 2];
        }
        // Without a date the name is taken to be the last field.
        const qsizetype nameStart
            = dateEnd ? endOf(line, *dateEnd) + 1 : fields[count - 1].data() - line.data();
        if (nameStart >= line.size())
            return;

        QString name = line.sliced(nameStart).toString();
        // Only a symbolic link is listed as "name -> target"; any other name may hold " -> " itself.
        if (fields[0].startsWith(QLatin1Char('l'))) {
            const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (name.contains(QLatin1Char('/')))
            name = lastPathComponent(name).toString();
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return;

        FileItem item;
        item.path = base + QLatin1Char('/') + name;
        item.name = std::move(name);
        item.isDirectory = isDirectory;
        item.size = isDirectory ? 0 : size;
        item.modifiedDate = date ? date : now;
        item.customId = item.path;
        if (fields[0].startsWith(QLatin1Char('l')))
            listing.linkPaths.insert(item.path);
        listing.items.append(std::move(item));
    });
    return listing;
}
