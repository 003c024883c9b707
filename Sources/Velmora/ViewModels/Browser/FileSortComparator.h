#pragma once

#include <QHashFunctions>
#include <QList>
#include <Qt>

// The fields of a listed entry that the list's columns sort by.
enum class FileSortField {
    name, // localized, ignoring case, digit runs by their value
    size, // bytes
    modifiedDate, // undated entries as 1 January 1970
};

// One key of a sort order: a field and its direction. A sort order is a list of them, the first
// that tells two entries apart deciding; the list table's column headers write it.
struct FileSortComparator {
    FileSortField field = FileSortField::name;
    Qt::SortOrder order = Qt::AscendingOrder;

    bool operator==(const FileSortComparator&) const = default;
};

using FileSortOrder = QList<FileSortComparator>;

inline size_t qHash(const FileSortComparator& comparator, size_t seed = 0)
{
    return qHashMulti(seed, int(comparator.field), int(comparator.order));
}
