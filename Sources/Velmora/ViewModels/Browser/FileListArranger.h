#pragma once

#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/FileSortComparator.h"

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
// The listing is kept with the keys its entries are sorted by, made once when first needed: the names
// are collated once and ranked, so that re-sorting and re-filtering a large folder compares numbers.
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
    // What an entry is sorted by, kept together for the comparisons of a sort.
    struct SortKey {
        int nameRank = 0; // position of the name among the listing's names; equal names share one
        bool isDirectory = false;
        qint64 size = 0;
        qint64 modifiedMSecs = 0;
    };

    const std::vector<SortKey>& sortKeys() const;
    // Negative, 0 or positive: a against b by one field, ascending.
    static int compareBy(FileSortField field, const SortKey& a, const SortKey& b);

    QList<FileItem> m_items;
    mutable std::optional<std::vector<SortKey>> m_keys;
};
