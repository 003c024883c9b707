/*
 * Checks the arranger, which keeps a listing and returns a filtered, sorted copy from
 * arrange(search text, sort order) while items() still gives the listing as it came. Entries are
 * built under "/d/" and compared by name, with namesOf marking folders by a trailing slash so
 * their placement shows in the expected lists. Table-driven suites cover name order (numbers by
 * value, case and accents, other scripts) and the search filter (trimming, case, accents). Single
 * tests cover folders first, ties decided by later comparators, stable order of equal entries,
 * undated entries, and items replaced with setItems.
 */
#include "ViewModels/Browser/FileListArranger.h"

#include <gtest/gtest.h>

namespace {

// Size defaults to 0 and the modified date to none, so an entry made without a date is an undated
// one.
FileItem file(const QString& name, qint64 size = 0, std::optional<QDateTime> modified = std::nullopt)
{
    return {
        .name = name, .path = "/d/" + name, .isDirectory = false, .size = size, .modifiedDate = modified
    };
}

FileItem folder(const QString& name)
{
    return { .name = name, .path = "/d/" + name, .isDirectory = true };
}

// Appends "/" to folder names, so an expected list such as "alpha/" also checks that the entry is
// a folder.
QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name + (item.isDirectory ? "/" : ""));
    return names;
}

// Plain files from names, keeping their order; this order is the listing order the stable-sort
// tests rely on.
QList<FileItem> files(const QStringList& names)
{
    QList<FileItem> items;
    for (const QString& name : names)
        items.append(file(name));
    return items;
}

// A single ascending name comparator, the order most tests sort by.
const FileSortOrder byName { { FileSortField::name, Qt::AscendingOrder } };

// One row: the names in listing order and the order expected after sorting by name.
struct NameCase {
    const char* name;
    QStringList listed;
    QStringList sorted;
};

class NameOrderTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(NameOrderTest, SortsNamesAsPeopleReadThem)
{
    const NameCase& row = GetParam();
    // An empty search text filters nothing, so only the sort decides the result.
    EXPECT_EQ(namesOf(FileListArranger(files(row.listed)).arrange({}, byName)), row.sorted);
}

// The lambda turns each row's name into the test's name, so a failure names its row. For example
// "file2" comes before "file10" because 2 < 10 is compared as numbers, not as the characters '2'
// and '1'.
INSTANTIATE_TEST_SUITE_P(Table, NameOrderTest,
    ::testing::Values(
        NameCase { "NumbersByValue", { "file10", "file2", "file1" }, { "file1", "file2", "file10" } },
        NameCase { "NumbersInsideNames", { "IMG_100.jpg", "IMG_20.jpg", "IMG_3.jpg" },
            { "IMG_3.jpg", "IMG_20.jpg", "IMG_100.jpg" } },
        NameCase { "CaseIgnored", { "Zebra", "apple", "Mango" }, { "apple", "Mango", "Zebra" } },
        // Names equal but for case keep their listing order.
        NameCase {
            "EqualButForCaseStable", { "b", "README", "readme", "a" }, { "a", "b", "README", "readme" } },
        NameCase {
            "AccentsWithTheirLetter", { "f", "éclair", "eclair2", "d" }, { "d", "éclair", "eclair2", "f" } },
        NameCase { "AccentedCapitals", { "Zoë", "Émile", "emma" }, { "Émile", "emma", "Zoë" } },
        // Latin before Greek before Cyrillic, each script in its own alphabet's order.
        NameCase { "NonLatinScripts", { "яблоко", "βήτα", "banana", "арбуз", "άλφα", "apple" },
            { "apple", "banana", "άλφα", "βήτα", "арбуз", "яблоко" } },
        NameCase { "JapaneseKana", { "さくら", "あさひ", "かぜ" }, { "あさひ", "かぜ", "さくら" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Folders stay on top in both directions; only the order within the folders and within the files
// flips.
TEST(FileListArrangerTest, FoldersComeFirstInBothDirections)
{
    const FileListArranger arranger({ file("b.txt", 5), folder("Zeta"), file("a.txt", 9), folder("alpha") });
    EXPECT_EQ(namesOf(arranger.arrange({}, byName)), QStringList({ "alpha/", "Zeta/", "a.txt", "b.txt" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, { { FileSortField::name, Qt::DescendingOrder } })),
        QStringList({ "Zeta/", "alpha/", "b.txt", "a.txt" }));
}

// The three size-10 files keep "A", "b", "c" in both directions, so reversing size does not
// reverse the name tie-break; the folder "Pics" leads either way.
TEST(FileListArrangerTest, SizeDescendingBreaksTiesByNameAscending)
{
    const FileListArranger arranger(
        { file("b", 10), file("big", 900), folder("Pics"), file("A", 10), file("c", 10), file("small", 1) });
    EXPECT_EQ(namesOf(arranger.arrange({}, { { FileSortField::size, Qt::DescendingOrder } })),
        QStringList({ "Pics/", "big", "A", "b", "c", "small" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, { { FileSortField::size, Qt::AscendingOrder } })),
        QStringList({ "Pics/", "small", "A", "b", "c", "big" }));
}

// An undated entry sorts between the pre-1970 date and the later ones, and the descending order is
// the exact reverse.
TEST(FileListArrangerTest, UndatedEntriesAreTheOldest)
{
    const QDateTime day = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    const FileListArranger arranger({ file("new", 0, day.addDays(1)), file("undated"), file("old", 0, day),
        file("before1970", 0, QDateTime(QDate(1969, 1, 1), QTime(0, 0), Qt::UTC)) });
    EXPECT_EQ(namesOf(arranger.arrange({}, { { FileSortField::modifiedDate, Qt::AscendingOrder } })),
        QStringList({ "before1970", "undated", "old", "new" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, { { FileSortField::modifiedDate, Qt::DescendingOrder } })),
        QStringList({ "new", "old", "undated", "before1970" }));
}

// Sizes 1, 1, 2, 2: size ascending puts "b" and "c" before "a" and "d", then name descending
// orders each tie, "c" before "b" and "d" before "a".
TEST(FileListArrangerTest, LaterComparatorsDecideTiesOfEarlierOnes)
{
    const FileListArranger arranger({ file("b", 1), file("a", 2), file("c", 1), file("d", 2) });
    const FileSortOrder order { { FileSortField::size, Qt::AscendingOrder },
        { FileSortField::name, Qt::DescendingOrder } };
    EXPECT_EQ(namesOf(arranger.arrange({}, order)), QStringList({ "c", "b", "d", "a" }));
}

TEST(FileListArrangerTest, EqualEntriesKeepTheirListingOrder)
{
    // These two are equal in size and in name apart from case; the different path lets list
    // equality tell them apart.
    FileItem first = file("Same", 3);
    FileItem second = file("same", 3);
    second.path = "/other/same";
    const FileListArranger arranger({ first, second });
    EXPECT_EQ(arranger.arrange({}, { { FileSortField::size, Qt::DescendingOrder } }),
        QList<FileItem>({ first, second }));
    const FileListArranger reversed({ second, first });
    // With no sort order the names decide, and since they differ only in case, the listing order
    // stays.
    EXPECT_EQ(reversed.arrange({}, {}), QList<FileItem>({ second, first }));
}

TEST(FileListArrangerTest, WithoutSortOrderNamesDecide)
{
    // No sort order still sorts by name, with numbers by value and case ignored: "File2" before
    // "file10".
    const FileListArranger arranger(files({ "file10", "File2", "apple" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, {})), QStringList({ "apple", "File2", "file10" }));
}

// One row: the search text and the names expected to be shown, sorted by name with folders first.
struct FilterCase {
    const char* name;
    QString searchText;
    QStringList shown;
};

class FilterTest : public ::testing::TestWithParam<FilterCase> { };

TEST_P(FilterTest, ShowsTheNamesThatHoldTheQuery)
{
    // Six entries with upper case, non-ASCII and non-Latin names, so the filter's case and script
    // handling is seen.
    const FileListArranger arranger({ folder("Documents"), file("mydoc.txt"), file("DOC"), file("photo.jpg"),
        file("Ünïcode"), file("日本語.txt") });
    EXPECT_EQ(namesOf(arranger.arrange(GetParam().searchText, byName)), GetParam().shown);
}

// Text of only whitespace shows everything, and outer spaces are trimmed while inner ones are
// kept, so "my doc" finds nothing. Case is ignored, also for "ÜNÏ", but accents must match, so
// "unicode" misses "Ünïcode".
INSTANTIATE_TEST_SUITE_P(Table, FilterTest,
    ::testing::Values(FilterCase { "Empty", "",
                          { "Documents/", "DOC", "mydoc.txt", "photo.jpg", "Ünïcode", "日本語.txt" } },
        FilterCase {
            "OnlySpaces", "   ", { "Documents/", "DOC", "mydoc.txt", "photo.jpg", "Ünïcode", "日本語.txt" } },
        FilterCase { "OnlyLineBreaks", "\n\t\r\n",
            { "Documents/", "DOC", "mydoc.txt", "photo.jpg", "Ünïcode", "日本語.txt" } },
        FilterCase { "TrimmedAnyCase", "  Doc ", { "Documents/", "DOC", "mydoc.txt" } },
        FilterCase { "InnerSpaceKept", "my doc", {} }, FilterCase { "CaseOfNonAscii", "ÜNÏ", { "Ünïcode" } },
        FilterCase { "AccentsCount", "unicode", {} }, FilterCase { "NonLatin", "本", { "日本語.txt" } },
        FilterCase { "NoMatch", "zzz", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// After filtering and sorting, items() still gives the entries as listed, so arrange works on a
// copy.
TEST(FileListArrangerTest, TheListingItselfIsNeverReordered)
{
    const QList<FileItem> listed { file("b"), folder("a"), file("c") };
    FileListArranger arranger(listed);
    arranger.arrange("b", byName);
    arranger.arrange({}, { { FileSortField::size, Qt::DescendingOrder } });
    EXPECT_EQ(arranger.items(), listed);
}

// After setItems the new entries are sorted by their own names; nothing of the earlier order is
// carried over.
TEST(FileListArrangerTest, NewItemsAreSortedByTheirOwnNames)
{
    FileListArranger arranger(files({ "b", "a" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, byName)), QStringList({ "a", "b" }));
    arranger.setItems(files({ "z", "y", "x" }));
    EXPECT_EQ(namesOf(arranger.arrange({}, byName)), QStringList({ "x", "y", "z" }));
}

} // namespace
