/*
 * Filters the listing down to indices, stable-sorts those indices with collation and date keys,
 * then copies the chosen entries out. The keys are cached in a mutable member: sortKeys builds
 * them on the first sort and setItems drops them. compareBy reads them directly, so sortKeys must
 * run before it.
 */
#include "FileListArranger.h"

#include "Platform/LocalizedCompare.h"

#include <algorithm>

namespace {

template <typename T> int threeWay(const T& left, const T& right)
{
    // Example: threeWay(3, 5) is 0 - 1 = -1.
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
    // The keys follow the old listing's indices, so they must go with it.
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

    // Zero or one entry needs no order, and then the keys are never built.
    if (shown.size() > 1) {
        const SortKeys& keys = sortKeys();
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            const bool aIsFolder = m_items.at(a).isDirectory;
            if (aIsFolder != m_items.at(b).isDirectory)
                return aIsFolder;
            for (const FileSortComparator& comparator : sortOrder) {
                const int order = compareBy(comparator.field, a, b);
                if (order != 0)
                    return comparator.order == Qt::AscendingOrder ? order < 0 : order > 0;
            }
            // When every comparator ties, names ascending decide; entries equal here too keep
            // their listing order.
            return keys.names[a].compare(keys.names[b]) < 0;
        });
    }

    QList<FileItem> arranged;
    arranged.reserve(qsizetype(shown.size()));
    for (int i : shown)
        arranged.append(m_items.at(i));
    return arranged;
}

const FileListArranger::SortKeys& FileListArranger::sortKeys() const
{
    if (!m_keys) {
        SortKeys keys;
        keys.names.reserve(m_items.size());
        keys.modifiedMSecs.reserve(m_items.size());
        for (const FileItem& item : m_items) {
            keys.names.push_back(localizedCaseInsensitiveSortKey(item.name));
            keys.modifiedMSecs.push_back(item.modifiedDateOrEpoch().toMSecsSinceEpoch());
        }
        m_keys = std::move(keys);
    }
    return *m_keys;
}

int FileListArranger::compareBy(FileSortField field, int a, int b) const
{
    switch (field) {
    case FileSortField::name:
        return m_keys->names[a].compare(m_keys->names[b]);
    case FileSortField::size:
        return threeWay(m_items.at(a).size, m_items.at(b).size);
    case FileSortField::modifiedDate:
        return threeWay(m_keys->modifiedMSecs[a], m_keys->modifiedMSecs[b]);
    }
    Q_UNREACHABLE();
}
