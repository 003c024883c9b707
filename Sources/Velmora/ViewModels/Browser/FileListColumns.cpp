/*
 * Maps column numbers to header titles and sort fields and back, and rebuilds the sort order after
 * a header click. Any column number other than size or modified is treated as the Name column.
 */
#include "FileListColumns.h"

namespace FileListColumns {

QString title(int column)
{
    switch (column) {
    case size:
        return QStringLiteral("Size");
    case modified:
        return QStringLiteral("Modified");
    default:
        return QStringLiteral("Name");
    }
}

FileSortField sortField(int column)
{
    switch (column) {
    case size:
        return FileSortField::size;
    case modified:
        return FileSortField::modifiedDate;
    default:
        return FileSortField::name;
    }
}

int columnOf(FileSortField field)
{
    switch (field) {
    case FileSortField::size:
        return size;
    case FileSortField::modifiedDate:
        return modified;
    case FileSortField::name:
        break;
    }
    // FileSortField::name breaks out of the switch to here.
    return name;
}

FileSortOrder orderAfterHeaderClick(const FileSortOrder& current, int column)
{
    const FileSortField field = sortField(column);
    FileSortComparator first { field, Qt::AscendingOrder };
    // For example, with [size ascending, name ascending], a click on Size gives [size descending,
    // name ascending], while a click on Modified gives [modified ascending, size ascending, name
    // ascending].
    if (!current.isEmpty() && current.first().field == field)
        first.order = current.first().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    FileSortOrder order { first };
    for (const FileSortComparator& key : current) {
        if (key.field != field)
            order.append(key);
    }
    return order;
}

} // namespace FileListColumns
