#pragma once

#include "Models/FileItem.h"
#include "ViewModels/FileSortComparator.h"

#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Decides which entries of a folder a browser pane shows, and in which order.
//
// Filtering: the search text, trimmed of white space and line breaks at both ends, must occur in an
// entry's name, ignoring case; an empty query lets everything through.
// Sorting, stable (entries that compare equal keep their listing order): folders before files; then
// the comparators of the sort order in turn, each in its own direction; then the names, ascending,
// whatever the directions. So folders stay on top in both directions of every column.
//
// The listing is kept with the keys its entries are sorted by, made once when first needed, so that
// re-sorting and re-filtering a large folder does not compare the names afresh each time.
class FileListArranger {
public:
    FileListArranger() = default;
    explicit FileListArranger(QList<FileItem> items);

    const QList<FileItem>& items() const { return m_items; }
    void setItems(QList<FileItem> items);

    // The entries that pass the search text, in the sort order; the listing itself is left as it is.
    QList<FileItem> arrange(const QString& searchText, const FileSortOrder& sortOrder) const;

    // The search text as it is matched: without white space and line breaks at either end.
    static QString queryOf(const QString& searchText);
    static bool matches(const FileItem& item, const QString& query);

private:
    struct SortKeys {
        std::vector<QCollatorSortKey> names;
        std::vector<qint64> modifiedMSecs;
    };

    const SortKeys& sortKeys() const;
    // Negative, 0 or positive: entry a against entry b by one comparator, ascending.
    int compareBy(FileSortField field, int a, int b) const;

    QList<FileItem> m_items;
    mutable std::optional<SortKeys> m_keys;
};
