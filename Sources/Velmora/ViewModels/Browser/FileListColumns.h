#pragma once

#include "ViewModels/Browser/FileSortComparator.h"

#include <QString>

#include <array>
#include <optional>

// The list mode's columns, left to right, with the field each sorts by, and what a click on a column
// header does to the sort order.
namespace FileListColumns {

enum Column { name = 0, size = 1, modified = 2 };
inline constexpr int count = 3;

// "Name", "Size", "Modified": fixed texts, not translated.
QString title(int column);
FileSortField sortField(int column);
// The column that sorts by field.
int columnOf(FileSortField field);

// A header click: the clicked column's field becomes the first key, ascending; a click on the column
// that is already the first key reverses it. The other keys follow in their order, without the field.
FileSortOrder orderAfterHeaderClick(const FileSortOrder& current, int column);

} // namespace FileListColumns
