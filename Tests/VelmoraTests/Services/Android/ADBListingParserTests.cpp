/*
 * Checks how ADBListingParser turns "ls -la" output into FileItems. Sample listings in several
 * layouts (toybox, toolbox without link counts, month names, date only) are parsed under a parent
 * path and compared field by field with items built by the entry, folder and file helpers.
 * Separate tests cover the link paths and stray-line flag from parseLsListing, the clock used when
 * no now is given, each date formatter, and monthNumber. A fixed now stands in for any date that
 * cannot be read, so the expected values stay stable.
 */
#include "Services/Android/ADBListingParser.h"

#include <QDebug>
#include <gtest/gtest.h>

namespace {

// Becomes the modified date of rows whose date is unreadable or absent, such as the SELinux "?"
// rows or "2024-13-45".
const QDateTime now = QDateTime(QDate(2024, 6, 30), QTime(12, 0, 0), Qt::UTC);

// The phone is asked to list its dates in UTC.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Builds an item the way the parser should: the name is the text after the last '/', and customId
// equals the path. The handle is left unset, as the parser leaves it.
FileItem entry(const QString& path, bool isDirectory, qint64 size, const QDateTime& date)
{
    FileItem item;
    item.name = path.section(QLatin1Char('/'), -1);
    item.path = path;
    item.isDirectory = isDirectory;
    item.size = size;
    item.modifiedDate = date;
    item.customId = path;
    return item;
}
// Folders are expected with size 0, whatever size their row lists.
FileItem folder(const QString& path, const QDateTime& date)
{
    return entry(path, true, 0, date);
}
FileItem file(const QString& path, qint64 size, const QDateTime& date)
{
    return entry(path, false, size, date);
}

// parentPath is given as a caller would pass it, with or without a trailing slash.
struct ListingCase {
    const char* name;
    QByteArray output;
    QString parentPath;
    QList<FileItem> expected;
};

// gtest prints a parameter with this, so a failure names the case instead of dumping its raw
// bytes.
void PrintTo(const ListingCase& listing, std::ostream* os)
{
    *os << listing.name;
}

// The "total" line and the "." and ".." rows give no items. One row carries seconds, one name has
// two inner spaces, and the last row is a link.
const QByteArray toyboxSdcard
    = "total 104\n"
      "drwxrws--- 12 u0_a144 media_rw    3452 2024-03-01 09:15 .\n"
      "drwx--x--x  4 root    sdcard_rw   4096 2024-02-11 18:02 ..\n"
      "drwxrws---  2 u0_a144 media_rw    3452 2023-12-24 18:30 Alarms\n"
      "drwxrwx--x  4 root    sdcard_rw   3488 2024-03-01 09:15 DCIM\n"
      "-rw-rw----  1 u0_a12  media_rw 1048576 2024-03-01 09:15:42 my  photo.jpg\n"
      "lrwxrwxrwx  1 root    root          21 2024-03-01 09:15 link -> /storage/self/primary\n";

// The link row becomes a folder named without its target, with size 0 rather than the listed 21.
const QList<FileItem> toyboxSdcardItems {
    folder("/sdcard/Alarms", utc(2023, 12, 24, 18, 30)),
    folder("/sdcard/DCIM", utc(2024, 3, 1, 9, 15)),
    file("/sdcard/my  photo.jpg", 1048576, utc(2024, 3, 1, 9, 15, 42)),
    folder("/sdcard/link", utc(2024, 3, 1, 9, 15)),
};

// Replaces each LF with CR LF, as a terminal would send it; the expected items stay the same.
QByteArray withCRLF(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Folder rows get size 0. Device nodes take the number after the comma, so "1,   3" gives 3. Sizes
// such as "1.5K" or a 20-digit number give 0, while "-5" stays. An unreadable date, including "Mar
// 32", gives now. A row without a date takes its last field as name, with size 0. Rows named ".",
// ".." or "/" are skipped. One byte that is not UTF-8 empties the whole result. The last case
// passes its length, 19, because its literal holds NUL bytes that a plain C string would stop at.
const ListingCase listingCases[] = {
    { "ToyboxListing", toyboxSdcard, "/sdcard", toyboxSdcardItems },
    { "ToyboxListingWithCRLF", withCRLF(toyboxSdcard), "/sdcard", toyboxSdcardItems },
    { "TrailingSlashOfParentIsDropped", toyboxSdcard, "/sdcard/", toyboxSdcardItems },
    { "ToolboxWithoutLinkCountsOrFolderSizes",
        "drwxrwxr-x root     sdcard_rw          2013-10-04 15:51 Alarms\n"
        "-rw-rw-r-- root     sdcard_rw   123456 2013-10-04 15:51 song.mp3\n"
        "lrwxrwxrwx root     root               2013-10-04 15:51 sdcard -> /storage/emulated/legacy\n",
        "/mnt",
        {
            folder("/mnt/Alarms", utc(2013, 10, 4, 15, 51)),
            file("/mnt/song.mp3", 123456, utc(2013, 10, 4, 15, 51)),
            folder("/mnt/sdcard", utc(2013, 10, 4, 15, 51)),
        } },
    { "SELinuxRowsWithQuestionMarks",
        "total 8\n"
        "d?????????   ? ?       ?                ?     ? obb\n"
        "-?????????   ? ?       ?                ?     ? secret.db\n",
        "/sdcard/Android",
        { folder("/sdcard/Android/obb", now), file("/sdcard/Android/secret.db", 0, now) } },
    { "DeviceNodesTakeTheMinorNumberAsSize",
        "crw-rw-rw-  1 root   root     1,   3 2024-03-01 09:15 null\n"
        "brw-------  1 root   root   259,   0 2024-03-01 09:15 sda\n",
        "/dev",
        { file("/dev/null", 3, utc(2024, 3, 1, 9, 15)), file("/dev/sda", 0, utc(2024, 3, 1, 9, 15)) } },
    { "NamesWithSpacesQuotesAndNonASCII",
        "-rw-rw---- 1 u0_a1 media_rw 10 2024-03-01 09:15 it's here.txt\n"
        "-rw-rw---- 1 u0_a1 media_rw 11 2024-03-01 09:15 say \"hi\"\n"
        "drwxrwx--- 2 u0_a1 media_rw 3452 2024-03-01 09:15 Fotos f\xc3\xbcr Oma\n"
        "-rw-rw---- 1 u0_a1 media_rw 12 2024-03-01 09:15 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt\n"
        "-rw-rw---- 1 u0_a1 media_rw 13 2024-03-01 09:15 \xf0\x9f\x98\x80  smile   .png\n"
        "-rw-rw---- 1 u0_a1 media_rw 14 2024-03-01 09:15 $(rm -rf x);`y`\n",
        "/sdcard",
        {
            file("/sdcard/it's here.txt", 10, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/say \"hi\"", 11, utc(2024, 3, 1, 9, 15)),
            folder(QString::fromUtf8("/sdcard/Fotos f\xc3\xbcr Oma"), utc(2024, 3, 1, 9, 15)),
            file(QString::fromUtf8("/sdcard/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt"), 12,
                utc(2024, 3, 1, 9, 15)),
            file(QString::fromUtf8("/sdcard/\xf0\x9f\x98\x80  smile   .png"), 13, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/$(rm -rf x);`y`", 14, utc(2024, 3, 1, 9, 15)),
        } },
    { "LinksAreFoldersWithoutTargets",
        "lrwxrwxrwx 1 root root  7 2024-03-01 09:15 latest.jpg -> a.jpg\n"
        "lrwxrwxrwx 1 root root 21 2024-03-01 09:15 two words -> /storage/a -> b\n",
        "/sdcard",
        { folder("/sdcard/latest.jpg", utc(2024, 3, 1, 9, 15)),
            folder("/sdcard/two words", utc(2024, 3, 1, 9, 15)) } },
    { "NamesKeptExactlyAsListed",
        "-rw-rw---- 1 u0_a1 media_rw 3 2024-03-01 09:15 two  blanks   inside.txt\n"
        "-rw-rw---- 1 u0_a1 media_rw 4 2024-03-01 09:15 a -> b.txt\n"
        "drwxrwx--x 2 u0_a1 media_rw 3452 2024-03-01 09:15 from -> to\n",
        "/sdcard",
        {
            file("/sdcard/two  blanks   inside.txt", 3, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/a -> b.txt", 4, utc(2024, 3, 1, 9, 15)),
            folder("/sdcard/from -> to", utc(2024, 3, 1, 9, 15)),
        } },
    { "MonthNameDates",
        "-rw-r--r-- 1 root root 1234 Mar 1 09:15 notes.txt\n"
        "-rw-r--r-- 1 root root 1234 Mar  1  2023 old notes.txt\n"
        "-rw-r--r-- 1 root root 5 Feb 29 10:00 leap.txt\n",
        "/sdcard",
        {
            file("/sdcard/notes.txt", 1234, utc(2000, 3, 1, 9, 15)),
            file("/sdcard/old notes.txt", 1234, utc(2023, 3, 1)),
            file("/sdcard/leap.txt", 5, utc(2000, 2, 29, 10, 0)),
        } },
    { "DateOnlyLayoutTakesTheNextField", "-rw-r--r-- 1 root root 1234 2024-03-01 dated.txt\n", "/sdcard",
        { file("/sdcard/dated.txt", 1234, utc(2024, 3, 1)) } },
    { "PathNamesKeepTheirLastComponent", "-rw-r--r-- 1 root root 5 2024-03-01 09:15 /sdcard/Download/a.txt\n",
        "/sdcard/Download", { file("/sdcard/Download/a.txt", 5, utc(2024, 3, 1, 9, 15)) } },
    { "LinesWithoutADateTakeTheLastField", "-rw-r--r-- 1 root root 77 somefile\n", "/sdcard",
        { file("/sdcard/somefile", 0, now) } },
    { "UnreadableDatesAndSizes",
        "-rw-r--r-- 1 root root 10 2024-13-45 09:15 bad-date.txt\n"
        "-rw-r--r-- 1 root root 10 2024-03-01 25:99 bad-time.txt\n"
        "-rw-r--r-- 1 root root 1.5K 2024-03-01 09:15 human.txt\n"
        "-rw-r--r-- 1 root root 99999999999999999999 2024-03-01 09:15 huge.txt\n"
        "-rw-r--r-- 1 root root -5 2024-03-01 09:15 negative.txt\n"
        "-rw-r--r-- 1 root root 1234 Mar 32 09:15 no-such-day.txt\n",
        "/sdcard",
        {
            file("/sdcard/bad-date.txt", 10, now),
            file("/sdcard/bad-time.txt", 10, now),
            file("/sdcard/human.txt", 0, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/huge.txt", 0, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/negative.txt", -5, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/no-such-day.txt", 1234, now),
        } },
    { "RowsThatCannotBeReadAreSkipped",
        "total 0\n"
        "\n"
        "   \t \n"
        "-rw-r--r-- 1 root root 1234 2024-03-01\n"
        "-rw-r--r-- root root 1234 x\n"
        "ls: /sdcard/secret: Permission denied\n"
        "drwxrwx--x 4 root root 3488 2024-03-01 09:15 ..\n"
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 /\n"
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 kept.txt\n",
        "/sdcard", { file("/sdcard/kept.txt", 5, utc(2024, 3, 1, 9, 15)) } },
    // ls ends its lines with LF alone: any other line break is part of a name.
    { "OtherLineBreaksAreInNamesAndBlanks",
        "\xc2\xa0-rw-r--r-- 1 root root 1 2024-03-01 09:15 a.txt\xc2\xa0\t\n"
        "-rw-r--r-- 1 root root 2 2024-03-01 09:15 b\tc.txt\r\n"
        "-rw-r--r-- 1 root root 3 2024-03-01 09:15 d\r.txt\x0b\x0c\n"
        "-rw-r--r-- 1 root root 4 2024-03-01 09:15 e\xe2\x80\xa8.txt\xc2\x85\xe2\x80\xa9",
        "/sdcard",
        {
            file(QString::fromUtf8("/sdcard/a.txt\xc2\xa0\t"), 1, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/b\tc.txt\r", 2, utc(2024, 3, 1, 9, 15)),
            file("/sdcard/d\r.txt\x0b\x0c", 3, utc(2024, 3, 1, 9, 15)),
            file(QString::fromUtf8("/sdcard/e\xe2\x80\xa8.txt\xc2\x85\xe2\x80\xa9"), 4,
                utc(2024, 3, 1, 9, 15)),
        } },
    { "RootParent", "-rw-r--r-- 1 root root 5 2024-03-01 09:15 init\n", "/",
        { file("/init", 5, utc(2024, 3, 1, 9, 15)) } },
    { "NotUTF8GivesNothing",
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 good.txt\n"
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 caf\xe9.txt\n",
        "/sdcard", {} },
    { "TruncatedUTF8GivesNothing", "-rw-r--r-- 1 root root 5 2024-03-01 09:15 \xe6\x97", "/sdcard", {} },
    { "EmptyOutput", "", "/sdcard", {} },
    // Valid UTF-8 all the same: the second line has six fields, but no permission string, so no row.
    { "ControlCharacters", QByteArray("\x00\x01\x02 \x03\n\x00\x00 x y z w v\n", 19), "/sdcard", {} },
};

class ADBListingParserTest : public testing::TestWithParam<ListingCase> { };

// Every field is compared, including handle, customId and id(), so a parser that fills any of them
// differently fails here.
TEST_P(ADBListingParserTest, ParsesOutput)
{
    const ListingCase& listing = GetParam();
    const QList<FileItem> items
        = ADBListingParser::parseLsOutput(QByteArrayView(listing.output), listing.parentPath, now);
    // On a count mismatch the actual count is printed, and the loop is never reached, so it cannot
    // index past either list.
    ASSERT_EQ(items.size(), listing.expected.size()) << qPrintable(QDebug::toString(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const FileItem& item = items[i];
        const FileItem& expected = listing.expected[i];
        EXPECT_EQ(item.name, expected.name);
        EXPECT_EQ(item.path, expected.path);
        EXPECT_EQ(item.isDirectory, expected.isDirectory);
        EXPECT_EQ(item.size, expected.size);
        // modifiedDate is optional and is dereferenced here; every case is expected to have a
        // date, now at the least.
        EXPECT_EQ(item.modifiedDate, expected.modifiedDate)
            << qPrintable(item.modifiedDate->toString(Qt::ISODate));
        // Parsed items never carry a handle; both customId and id() are the path.
        EXPECT_EQ(item.handle, std::nullopt);
        EXPECT_EQ(item.customId, expected.path);
        EXPECT_EQ(item.id(), expected.path);
    }
}

// Case names become test-name suffixes, so each must be unique and usable in a gtest name.
INSTANTIATE_TEST_SUITE_P(Samples, ADBListingParserTest, testing::ValuesIn(listingCases),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// Equal QDateTimes can differ in time spec, since equality compares instants; this checks the spec
// itself. It also uses the QStringView overload of parseLsOutput.
TEST(ADBListingParser, DatesAreUTC)
{
    const QList<FileItem> items = ADBListingParser::parseLsOutput(
        QStringView(u"-rw-r--r-- 1 root root 5 2024-03-01 09:15 a"), QStringLiteral("/sdcard"), now);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].modifiedDate->timeSpec(), Qt::UTC);
}

// Only the lrwx row lands in linkPaths. The regular file whose name holds " -> " keeps the arrow
// and is not a link, and the trailing slash of "/sdcard/" gives "/sdcard/up", not a double slash.
TEST(ADBListingParser, SymbolicLinksAreMarkedAmongTheFolders)
{
    const ADBListingParser::Listing listing = ADBListingParser::parseLsListing(
        QStringView(u"drwxrwx--x 2 root root 4096 2024-03-01 09:15 Music\n"
                    u"lrwxrwxrwx 1 root root 9 2024-03-01 09:15 up -> /sdcard\n"
                    u"-rw-r--r-- 1 root root 5 2024-03-01 09:15 name -> with arrow\n"),
        QStringLiteral("/sdcard/"), now);
    ASSERT_EQ(listing.items.size(), 3);
    EXPECT_TRUE(listing.items[1].isDirectory);
    EXPECT_EQ(listing.items[1].path, "/sdcard/up");
    EXPECT_EQ(listing.items[2].name, "name -> with arrow");
    EXPECT_EQ(listing.linkPaths, QSet<QString>({ QStringLiteral("/sdcard/up") }));
}

// An older phone mixes ls's errors into its rows: a line with as many fields as a row but no permission
// string is no entry, and the listing does not pass for the whole folder.
TEST(ADBListingParser, ErrorLinesAmongTheRowsAreNoEntries)
{
    // Each line has as many fields as a row but no valid mode string; the last has a mode two
    // letters too long.
    const struct {
        const char* name;
        const char16_t* line;
    } cases[] = {
        { "an entry gone while listed", u"ls: /sdcard/Pair/b.txt: No such file or directory" },
        { "an entry gone, in toybox's quotes", u"ls: '/sdcard/Pair/my b.txt': No such file or directory" },
        { "an unreadable entry", u"ls: /sdcard/Pair/c.txt: I/O error" },
        { "a shell's complaint", u"/system/bin/sh: ls: /sdcard/Pair/x y z: Permission denied" },
        { "a mode string too long", u"-rw-r--r--xx 1 root root 5 2024-03-01 09:15 d.txt" },
    };
    // Each bad line follows one good row, which must survive alone while hasStrayLines is raised.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString text = QStringLiteral("total 8\n-rw-r--r-- 1 root root 1 2024-03-01 09:15 a.txt\n")
            + QString::fromUtf16(row.line) + QStringLiteral("\n");
        const ADBListingParser::Listing listing
            = ADBListingParser::parseLsListing(QStringView(text), QStringLiteral("/sdcard/Pair"), now);
        ASSERT_EQ(listing.items.size(), 1);
        EXPECT_EQ(listing.items[0].name, "a.txt");
        EXPECT_TRUE(listing.hasStrayLines);
    }
    // Modes with a trailing '.' or '+', the device, socket and pipe types, set-id and sticky
    // letters, and all '?' are real rows and raise no stray flag.
    for (const char16_t* mode : { u"-rw-r--r--.", u"drwxrwx--x+", u"crw-rw-rw-", u"srwxrwxrwx", u"prw-------",
             u"-rwsr-sr-T", u"d?????????" }) {
        SCOPED_TRACE(QString::fromUtf16(mode).toStdString());
        const QString text = QString::fromUtf16(mode) + QStringLiteral(" 1 root root 1 2024-03-01 09:15 e\n");
        const ADBListingParser::Listing listing
            = ADBListingParser::parseLsListing(QStringView(text), QStringLiteral("/sdcard"), now);
        // EXPECT rather than ASSERT, so every mode is checked even after one fails.
        EXPECT_EQ(listing.items.size(), 1);
        EXPECT_FALSE(listing.hasStrayLines);
    }
}

// With no now argument the parser reads the UTC clock; the before and after readings bracket it,
// since the exact instant can't be known.
TEST(ADBListingParser, WithoutAnExplicitNowUndatedEntriesGetTheCurrentTime)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QList<FileItem> items = ADBListingParser::parseLsOutput(
        QStringView(u"-rw-r--r-- 1 root root 77 somefile"), QStringLiteral("/sdcard"));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(items.size(), 1);
    EXPECT_GE(*items[0].modifiedDate, before);
    EXPECT_LE(*items[0].modifiedDate, after);
}

// parse points at one of the parser's static formatters; expected is nullopt when the whole text
// must be rejected.
struct DateCase {
    std::optional<QDateTime> (*parse)(QStringView);
    const char16_t* text;
    std::optional<QDateTime> expected;
};

TEST(ADBListingParser, DateFormatters)
{
    // The ISO long form needs seconds and takes no fraction; the short form needs minutes without
    // seconds and rejects Feb 30 and "24:00". The date-only form rejects trailing text and a
    // signed year. The BSD forms need a capitalized month, and the one without a year uses 2000, a
    // leap year, so "Feb 29 10:00" in MonthNameDates is valid.
    const DateCase cases[] = {
        { ADBListingParser::isoDateFormatter, u"2024-03-01 09:15:42", utc(2024, 3, 1, 9, 15, 42) },
        { ADBListingParser::isoDateFormatter, u"2024-03-01 09:15", std::nullopt },
        { ADBListingParser::isoDateFormatter, u"2024-03-01 09:15:42.5", std::nullopt },
        { ADBListingParser::isoDateShortFormatter, u"2024-03-01 09:15", utc(2024, 3, 1, 9, 15) },
        { ADBListingParser::isoDateShortFormatter, u"2024-03-01 09:15:42", std::nullopt },
        { ADBListingParser::isoDateShortFormatter, u"2024-02-30 09:15", std::nullopt },
        { ADBListingParser::isoDateShortFormatter, u"2024-03-01 24:00", std::nullopt },
        { ADBListingParser::isoDateOnlyFormatter, u"2023-12-31", utc(2023, 12, 31) },
        { ADBListingParser::isoDateOnlyFormatter, u"2023-12-31x", std::nullopt },
        { ADBListingParser::isoDateOnlyFormatter, u"+202-12-31", std::nullopt },
        { ADBListingParser::bsdDateFormatter, u"Dec 24 18:30", utc(2000, 12, 24, 18, 30) },
        { ADBListingParser::bsdDateFormatter, u"dec 24 18:30", std::nullopt },
        { ADBListingParser::bsdDateFormatter, u"Dec 24 2023", std::nullopt },
        { ADBListingParser::bsdYearFormatter, u"Dec 24 2023", utc(2023, 12, 24) },
        { ADBListingParser::bsdYearFormatter, u"Dec 24 18:30", std::nullopt },
        { ADBListingParser::bsdYearFormatter, u"Jun 31 2023", std::nullopt },
    };
    for (const DateCase& date : cases) {
        SCOPED_TRACE(QString::fromUtf16(date.text).toStdString());
        EXPECT_EQ(date.parse(QStringView(date.text)), date.expected);
    }
}

// 0 is the no-match value, returned here for wrong case, a full month name and empty text.
TEST(ADBListingParser, MonthNamesAreExact)
{
    EXPECT_EQ(ADBListingParser::monthNumber(u"Jan"), 1);
    EXPECT_EQ(ADBListingParser::monthNumber(u"Dec"), 12);
    EXPECT_EQ(ADBListingParser::monthNumber(u"JAN"), 0);
    EXPECT_EQ(ADBListingParser::monthNumber(u"June"), 0);
    EXPECT_EQ(ADBListingParser::monthNumber(u""), 0);
}

} // namespace
