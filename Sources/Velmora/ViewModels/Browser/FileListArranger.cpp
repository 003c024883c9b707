/*
 * Filters a listing by the search text and sorts the indexes of the shown entries, comparing
 * precomputed keys rather than the entries themselves. sortKeys builds one key per entry the first
 * time a sort needs them, and setItems drops them with the listing they belong to. arrange then
 * copies the shown entries out in sorted order, so m_items keeps its listing order.
 */
#include "FileListArranger.h"

#include "Platform/LocalizedCompare.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace {

template <typename T> int threeWay(const T& left, const T& right)
{
    // Subtracting the two bools gives -1, 0 or 1. For example, 3 against 7 gives 0 - 1 = -1.
    return (left > right) - (left < right);
}

} // namespace

FileListArranger::FileListArranger(QList<FileItem> items)
    : m_items(std::move(items))
{
}

void FileListArranger::setItems(QList<FileItem> items)
{
    m_items = std::move(items);
    // The keys are indexed by position in the old listing, so keeping them would sort the new
    // entries by stale or out-of-range keys.
    m_keys.reset();
}

QString FileListArranger::queryOf(const QString& searchText)
{
    return searchText.trimmed();
}

bool FileListArranger::matches(const FileItem& item, const QString& query)
{
    return query.isEmpty() || item.name.contains(query, Qt::CaseInsensitive);
}

QList<FileItem> FileListArranger::arrange(const QString& searchText, const FileSortOrder& sortOrder) const
{
    const QString query = queryOf(searchText);
    std::vector<int> shown;
    shown.reserve(m_items.size());
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (matches(m_items.at(i), query))
            shown.push_back(i);
    }

    // Zero or one shown entries need no sort, so the keys are not built for them.
    if (shown.size() > 1) {
        const std::vector<SortKey>& keys = sortKeys();
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            const SortKey& left = keys[a];
            const SortKey& right = keys[b];
            // Folders come first before any comparator is applied, so the sort direction never
            // moves them below files.
            if (left.isDirectory != right.isDirectory)
                return left.isDirectory;
            for (const FileSortComparator& comparator : sortOrder) {
                const int order = compareBy(comparator.field, left, right);
                if (order != 0)
                    return comparator.order == Qt::AscendingOrder ? order < 0 : order > 0;
            }
            // Equal name ranks return false, so stable_sort keeps such entries in listing order.
            return left.nameRank < right.nameRank;
        });
    }

    QList<FileItem> arranged;
    arranged.reserve(qsizetype(shown.size()));
    for (int i : shown)
        arranged.append(m_items.at(i));
    return arranged;
}

const std::vector<FileListArranger::SortKey>& FileListArranger::sortKeys() const
{
    if (m_keys)
        return *m_keys;
    const qsizetype count = m_items.size();
    std::vector<QCollatorSortKey> collated;
    collated.reserve(count);
    std::vector<SortKey> keys(count);
    for (qsizetype i = 0; i < count; ++i) {
        const FileItem& item = m_items.at(i);
        collated.push_back(localizedCaseInsensitiveSortKey(item.name));
        keys[i].isDirectory = item.isDirectory;
        keys[i].size = item.size;
        keys[i].modifiedMSecs = item.modifiedDateOrEpoch().toMSecsSinceEpoch();
    }

    std::vector<int> byName(count);
    std::iota(byName.begin(), byName.end(), 0);
    // The collation keys are compared only here and in the ranking below; every later sort
    // compares the resulting integer ranks.
    std::sort(
        byName.begin(), byName.end(), [&](int a, int b) { return collated[a].compare(collated[b]) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // The rank rises only where a name collates differently from the one before it. For
        // example, "a", "A", "b" compared without case get ranks 0, 0, 1.
        if (i > 0 && collated[byName[i - 1]].compare(collated[byName[i]]) != 0)
            ++rank;
        keys[byName[i]].nameRank = rank;
    }
    m_keys = std::move(keys);
    return *m_keys;
}

int FileListArranger::compareBy(FileSortField field, const SortKey& a, const SortKey& b)
{
    switch (field) {
    case FileSortField::name:
        return threeWay(a.nameRank, b.nameRank);
    case FileSortField::size:
        return threeWay(a.size, b.size);
    case FileSortField::modifiedDate:
        return threeWay(a.modifiedMSecs, b.modifiedMSecs);
    }
    // Every field returns in the switch above.
    Q_UNREACHABLE();
}
