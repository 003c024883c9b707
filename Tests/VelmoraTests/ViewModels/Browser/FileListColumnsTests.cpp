/*
 * Checks how the column helper turns a header click into a new sort order, and that column indices
 * and sort fields map onto each other. A click puts the clicked column's field at the front:
 * ascending when it was not leading, reversed when it already led. The other comparators keep
 * their relative order behind it, and the clicked field's earlier entry is dropped.
 */
#include "ViewModels/Browser/FileListColumns.h"

#include <gtest/gtest.h>

namespace {

using Key = FileSortComparator;
// Shorthands so the expected sort orders fit the table.
constexpr auto up = Qt::AscendingOrder;
constexpr auto down = Qt::DescendingOrder;

TEST(FileListColumnsTest, AHeaderClickLeadsWithItsColumnAndASecondReversesIt)
{
    struct Case {
        const char* name;
        FileSortOrder current;
        int column;
        FileSortOrder expected;
    };
    // For example, from size down, modified down, name up, a click on Modified, which was not
    // leading, gives modified up, then size down, then name up.
    const Case cases[] = {
        { "another column leads, ascending", { Key { FileSortField::name, up } }, FileListColumns::size,
            { Key { FileSortField::size, up }, Key { FileSortField::name, up } } },
        { "the leading column reverses", { Key { FileSortField::name, up } }, FileListColumns::name,
            { Key { FileSortField::name, down } } },
        { "and back", { Key { FileSortField::name, down } }, FileListColumns::name,
            { Key { FileSortField::name, up } } },
        { "a column further back moves to the front",
            { Key { FileSortField::size, down }, Key { FileSortField::modifiedDate, down },
                Key { FileSortField::name, up } },
            FileListColumns::modified,
            { Key { FileSortField::modifiedDate, up }, Key { FileSortField::size, down },
                Key { FileSortField::name, up } } },
        { "from no order", {}, FileListColumns::modified, { Key { FileSortField::modifiedDate, up } } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FileListColumns::orderAfterHeaderClick(test.current, test.column), test.expected)
            << test.name;
}

TEST(FileListColumnsTest, ColumnsAndFieldsMatch)
{
    // For every column from 0 to count minus one, columnOf undoes sortField, so a field read from
    // the order maps back to the header that shows it.
    for (int column = 0; column < FileListColumns::count; ++column)
        EXPECT_EQ(FileListColumns::columnOf(FileListColumns::sortField(column)), column);
    // title gives the header text, "Modified" for the modified column.
    EXPECT_EQ(FileListColumns::title(FileListColumns::modified), "Modified");
}

} // namespace
