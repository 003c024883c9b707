// Names in an "ls -la" listing are everything after the one space that follows the date, to the end of the
// line (a LF): blanks at either end of a name, and carriage returns in it, are part of it, in every layout
// that ls prints.

#include "Services/Android/ADBListingParser.h"

#include <gtest/gtest.h>

namespace {

const QDateTime now = QDateTime(QDate(2024, 6, 30), QTime(12, 0, 0), Qt::UTC);

struct Entry {
    QString name;
    bool isDirectory = false;
    qint64 size = 0;
    QDateTime date;
};

struct NameEndsCase {
    const char* name;
    QByteArray output;
    QList<Entry> expected;
};

void PrintTo(const NameEndsCase& listing, std::ostream* os)
{
    *os << listing.name;
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

const QDateTime quarterPastNine = utc(2024, 3, 1, 9, 15);

const QByteArray toyboxFolder = "total 24\n"
                                "drwxrwx--x 2 u0_a1 media_rw 3452 2024-03-01 09:15 .\n"
                                "drwxrwx--x 9 u0_a1 media_rw 3452 2024-03-01 09:15 ..\n"
                                "-rw-rw---- 1 u0_a1 media_rw    3 2024-03-01 09:15 notes.txt\n"
                                "-rw-rw---- 1 u0_a1 media_rw    5 2024-03-01 09:15 notes.txt \n"
                                "-rw-rw---- 1 u0_a1 media_rw    7 2024-03-01 09:15  lead.txt\n"
                                "drwxrwx--x 2 u0_a1 media_rw 3452 2024-03-01 09:15  both  ends  \n"
                                "-rw-rw---- 1 u0_a1 media_rw    1 2024-03-01 09:15  \n"
                                "-rw-rw---- 1 u0_a1 media_rw    2 2024-03-01 09:15 tab\t\n";

const QList<Entry> toyboxFolderEntries {
    { "notes.txt", false, 3, quarterPastNine },
    { "notes.txt ", false, 5, quarterPastNine },
    { " lead.txt", false, 7, quarterPastNine },
    { " both  ends  ", true, 0, quarterPastNine },
    { " ", false, 1, quarterPastNine },
    { "tab\t", false, 2, quarterPastNine },
};

QByteArray withCRLF(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Some computers write hidden "Icon\r" files into folders with custom icons; a CR may stand anywhere in
// a name.
const QByteArray carriageReturnsFolder = "total 8\n"
                                         "drwxrwx--x 2 u0_a1 media_rw 3452 2024-03-01 09:15 .\n"
                                         "drwxrwx--x 9 u0_a1 media_rw 3452 2024-03-01 09:15 ..\n"
                                         "-rw-rw---- 1 u0_a1 media_rw    0 2024-03-01 09:15 Icon\r\n"
                                         "-rw-rw---- 1 u0_a1 media_rw    3 2024-03-01 09:15 notes.txt\n"
                                         "-rw-rw---- 1 u0_a1 media_rw    5 2024-03-01 09:15 notes.txt\rold\n";

const QList<Entry> carriageReturnsFolderEntries {
    { "Icon\r", false, 0, quarterPastNine },
    { "notes.txt", false, 3, quarterPastNine },
    { "notes.txt\rold", false, 5, quarterPastNine },
};

const NameEndsCase nameEndsCases[] = {
    { "Toybox", toyboxFolder, toyboxFolderEntries },
    { "ToyboxWithCRLF", withCRLF(toyboxFolder), toyboxFolderEntries },
    { "CarriageReturnsInNames", carriageReturnsFolder, carriageReturnsFolderEntries },
    // A phone that runs the command on a terminal writes every LF as CR LF, a CR in a name as it is.
    { "CarriageReturnsInNamesWithCRLF", withCRLF(carriageReturnsFolder), carriageReturnsFolderEntries },
    { "ToyboxWithSeconds",
        "-rw-rw---- 1 u0_a1 media_rw 4 2024-03-01 09:15:42  lead and trail.txt \n"
        "-rw-rw---- 1 u0_a1 media_rw 4 2024-03-01 09:15:42 trail.txt  ",
        {
            { " lead and trail.txt ", false, 4, utc(2024, 3, 1, 9, 15, 42) },
            { "trail.txt  ", false, 4, utc(2024, 3, 1, 9, 15, 42) },
        } },
    { "ToolboxWithoutLinkCounts",
        "-rw-rw-r-- root     sdcard_rw   123456 2013-10-04 15:51 song.mp3 \n"
        "drwxrwxr-x root     sdcard_rw          2013-10-04 15:51  Alarms\n",
        {
            { "song.mp3 ", false, 123456, utc(2013, 10, 4, 15, 51) },
            { " Alarms", true, 0, utc(2013, 10, 4, 15, 51) },
        } },
    { "DateAlone", "-rw-r--r-- 1 root root 1234 2024-03-01  dated.txt \n",
        { { " dated.txt ", false, 1234, utc(2024, 3, 1) } } },
    { "MonthNames",
        "-rw-r--r-- 1 root root 1234 Mar  1 09:15 notes.txt \n"
        "-rw-r--r-- 1 root root 1234 Mar  1  2023  old.txt\n",
        {
            { "notes.txt ", false, 1234, utc(2000, 3, 1, 9, 15) },
            { " old.txt", false, 1234, utc(2023, 3, 1) },
        } },
    { "LinksLoseOnlyTheirTargets",
        "lrwxrwxrwx 1 root root  5 2024-03-01 09:15 latest  -> a.jpg\n"
        "lrwxrwxrwx 1 root root  7 2024-03-01 09:15  up -> /sdcard\n"
        "-rw-r--r-- 1 root root  9 2024-03-01 09:15 a -> b \n",
        {
            { "latest ", true, 0, quarterPastNine },
            { " up", true, 0, quarterPastNine },
            { "a -> b ", false, 9, quarterPastNine },
        } },
    { "NothingAfterTheDateIsNoEntry",
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15\n"
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 \n"
        "-rw-r--r-- 1 root root 5 2024-03-01 09:15 kept\n",
        { { "kept", false, 5, quarterPastNine } } },
};

class ADBListingNameEndsTest : public testing::TestWithParam<NameEndsCase> { };

TEST_P(ADBListingNameEndsTest, NamesKeepTheBlanksAtTheirEnds)
{
    const NameEndsCase& listing = GetParam();
    const QList<FileItem> items = ADBListingParser::parseLsOutput(
        QByteArrayView(listing.output), QStringLiteral("/sdcard/Notes"), now);
    ASSERT_EQ(items.size(), listing.expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const Entry& expected = listing.expected[i];
        EXPECT_EQ(items[i].name, expected.name);
        EXPECT_EQ(items[i].path, QStringLiteral("/sdcard/Notes/") + expected.name);
        EXPECT_EQ(items[i].id(), items[i].path);
        EXPECT_EQ(items[i].isDirectory, expected.isDirectory);
        EXPECT_EQ(items[i].size, expected.size);
        EXPECT_EQ(items[i].modifiedDate, expected.date);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ADBListingNameEndsTest, testing::ValuesIn(nameEndsCases),
    [](const testing::TestParamInfo<NameEndsCase>& info) { return std::string(info.param.name); });

TEST(ADBListingNameEnds, ALinkIsMarkedUnderTheNameItHas)
{
    const ADBListingParser::Listing listing = ADBListingParser::parseLsListing(
        QStringView(u"lrwxrwxrwx 1 root root 5 2024-03-01 09:15 latest  -> a.jpg\n"
                    u"-rw-r--r-- 1 root root 5 2024-03-01 09:15 latest\n"),
        QStringLiteral("/sdcard"), now);
    ASSERT_EQ(listing.items.size(), 2);
    EXPECT_EQ(listing.linkPaths, QSet<QString>({ QStringLiteral("/sdcard/latest ") }));
}

} // namespace
