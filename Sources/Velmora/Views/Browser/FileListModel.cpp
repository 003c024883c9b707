/*
 * Holds the shown entries as rows and applies each new listing as the smallest set of model
 * signals. setItems first removes the rows of vanished entries, then reorders the remaining ones
 * in one layout change, then walks the old and new lists together to insert new entries and report
 * changed ones. rowOf answers from a hash of identities to rows; every step that moves rows marks
 * that hash stale, and rowOf rebuilds it only when asked. data serves text, tooltip, symbol,
 * colour and alignment per column, plus the whole entry and its identity on the custom roles; the
 * symbols are cached by name until the palette changes.
 */
#include "FileListModel.h"

#include "ViewModels/Browser/FileListColumns.h"
#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

QColor tertiaryColor(const QPalette& palette)
{
    QColor colour = ViewStyle::secondaryColor(palette);
    // The secondary colour at 60% of its opacity, for example alpha 1.0 becoming 0.6.
    colour.setAlphaF(colour.alphaF() * 0.6);
    return colour;
}

} // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void FileListModel::setItems(const QList<FileItem>& items)
{
    m_applyingListing = true;
    // The guard clears the flag on both ways out, the reset branch included.
    const auto applied = qScopeGuard([this] { m_applyingListing = false; });
    // Maps each identity to its row in the new listing; a repeated identity keeps only its last
    // row.
    QHash<QString, int> positions;
    positions.reserve(items.size());
    for (int row = 0; row < items.size(); ++row)
        positions.insert(items.at(row).id(), row);
    // For example, three entries of which two share an identity give two keys, and the model is
    // reset instead of updated.
    if (positions.size() != items.size()) {
        // Two entries of one identity cannot be told apart row by row.
        beginResetModel();
        // With repeated identities, reindex keeps the last row of each.
        m_items = items;
        reindex();
        endResetModel();
        return;
    }
    // The order matters: reorderRows assumes every remaining row has a place, and
    // insertAndUpdateRows assumes the remaining rows are already in the listing's order.
    reorderRows(removeVanishedRows(positions));
    insertAndUpdateRows(items);
    // The rows are now the listing's entries in its order.
    m_rowOfId = std::move(positions);
    // positions is exactly the final rows' index, so no rebuild is needed.
    m_rowOfIdIsCurrent = true;
}

QList<int> FileListModel::removeVanishedRows(const QHash<QString, int>& positions)
{
    // Where each row's entry stands in the new listing, -1 for an entry that is gone.
    QList<int> placeOfRow(m_items.size());
    // An entry whose identity is not in the new listing gets -1.
    for (int row = 0; row < m_items.size(); ++row)
        placeOfRow[row] = positions.value(m_items.at(row).id(), -1);
    // Walking from the end means a removal never shifts a row still to be visited.
    int row = int(m_items.size()) - 1;
    while (row >= 0) {
        if (placeOfRow.at(row) >= 0) {
            --row;
            continue;
        }
        const int last = row;
        // Grows the run backwards over consecutive vanished rows, so each run is one removal; for
        // example, places [0, −1, −1, 2, −1] remove row 4, then rows 1 to 2.
        while (row > 0 && placeOfRow.at(row - 1) < 0)
            --row;
        // placeOfRow is shrunk along with m_items, so the two stay row for row.
        beginRemoveRows({}, row, last);
        m_items.remove(row, last - row + 1);
        placeOfRow.remove(row, last - row + 1);
        // Marked stale before endRemoveRows, so views that call rowOf while hearing of the removal
        // get the rows as they now stand.
        rowsMoved();
        endRemoveRows();
        // row was the run's first row; the walk goes on just before it.
        --row;
    }
    return placeOfRow;
}

void FileListModel::reorderRows(const QList<int>& placeOfRow)
{
    // The remaining rows all have a place in the new listing; only a new order needs a layout change.
    if (std::is_sorted(placeOfRow.cbegin(), placeOfRow.cend()))
        return;
    // For example, places [0, 2, 3] are already sorted and return above, while [2, 0, 1] get here.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    // order[newRow] is the old row that goes there; places are unique, so the sort has no ties.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return placeOfRow.at(a) < placeOfRow.at(b); });
    QList<FileItem> reordered;
    reordered.reserve(m_items.size());
    // For places [2, 0, 1], order is [1, 2, 0] and newRowOfOldRow is [2, 0, 1].
    QList<int> newRowOfOldRow(m_items.size());
    for (int newRow = 0; newRow < order.size(); ++newRow) {
        reordered.append(m_items.at(order.at(newRow)));
        newRowOfOldRow[order.at(newRow)] = newRow;
    }
    // Each persistent index (selection, current item) moves with its entry to its new row, keeping
    // its column.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(createIndex(newRowOfOldRow.at(index.row()), index.column()));
    m_items = std::move(reordered);
    rowsMoved();
    // The entries are swapped in before the persistent indexes move, so views see both changes
    // together.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::insertAndUpdateRows(const QList<FileItem>& items)
{
    // The rows left are in the listing's order, so walking both together finds each new entry where
    // the listing has it.
    int changedFrom = -1;
    // A run of changed rows is reported as one dataChanged over all columns, ending just before
    // end.
    const auto flushChanged = [&](int end) {
        if (changedFrom < 0)
            return;
        emit dataChanged(index(changedFrom, 0), index(end - 1, FileListColumns::count - 1));
        changedFrom = -1;
    };
    int row = 0;
    while (row < items.size()) {
        // The same entry at the same row: only a changed entry is written and joins the run, while
        // an unchanged one closes it.
        if (row < m_items.size() && m_items.at(row).id() == items.at(row).id()) {
            if (m_items.at(row) != items.at(row)) {
                m_items[row] = items.at(row);
                if (changedFrom < 0)
                    changedFrom = row;
            } else {
                flushChanged(row);
            }
            ++row;
            continue;
        }
        flushChanged(row);
        // The identity of the next remaining row; every listed entry before it is new, and when no
        // remaining row is left, all the rest are new.
        const QString nextKept = row < m_items.size() ? m_items.at(row).id() : QString();
        int end = row;
        // For example, rows [a, c] and listing [a, b, c, d]: b is inserted at row 1 before c, and
        // d is appended at row 3.
        while (end < items.size() && (row >= m_items.size() || items.at(end).id() != nextKept))
            ++end;
        beginInsertRows({}, row, end - 1);
        // Room first, then the entries: the rows after them move once instead of being copied.
        m_items.insert(row, end - row, FileItem());
        std::copy(items.cbegin() + row, items.cbegin() + end, m_items.begin() + row);
        // Inserted rows shift the identities after them, so the index is marked stale before views
        // hear of the insertion.
        rowsMoved();
        endInsertRows();
        row = end;
    }
    // Closes a run of changed rows that reaches the end of the listing.
    flushChanged(row);
}

void FileListModel::reindex() const
{
    // The hash and its flag are mutable so the const rowOf can rebuild them.
    m_rowOfId.clear();
    m_rowOfId.reserve(m_items.size());
    for (int row = 0; row < m_items.size(); ++row)
        m_rowOfId.insert(m_items.at(row).id(), row);
    m_rowOfIdIsCurrent = true;
}

void FileListModel::rowsMoved()
{
    m_rowOfIdIsCurrent = false;
}

int FileListModel::rowOf(const QString& id) const
{
    // Between the steps of a new listing the views hear of each step (a selection that lost its rows,
    // for one) and ask where entries stand now: the index is made again only when someone asks.
    if (!m_rowOfIdIsCurrent)
        reindex();
    return m_rowOfId.value(id, -1);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows, which keeps the model a flat table.
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FileListColumns::count;
}

QString FileListModel::sizeText(const FileItem& item)
{
    return item.isDirectory ? QStringLiteral("--") : item.formattedSize();
}

QString FileListModel::modifiedText(const FileItem& item)
{
    if (!item.modifiedDate)
        return QStringLiteral("--");
    // The date in local time and the current locale's short form; the time of day is left out.
    return QLocale().toString(item.modifiedDate->toLocalTime().date(), QLocale::ShortFormat);
}

void FileListModel::paletteChanged()
{
    // Dropping the cache makes iconFor draw each symbol again in the new palette's colours.
    m_icons.clear();
    // An empty model has no valid range to report, so it signals nothing.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, columnCount() - 1),
            { Qt::DecorationRole, Qt::ForegroundRole });
}

QIcon FileListModel::iconFor(const FileItem& item) const
{
    const QString symbol = item.iconName();
    // The cache is keyed by symbol name alone.
    const auto cached = m_icons.constFind(symbol);
    if (cached != m_icons.cend())
        return *cached;
    const QColor tint
        = item.isDirectory ? ViewStyle::folderBlue : ViewStyle::secondaryColor(QApplication::palette());
    // On a selected row the symbol takes the selected text's colour: the blue of a folder would vanish
    // on the selection's blue.
    const QColor selectedTint = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    QIcon icon;
    // Three sizes at two pixel ratios, each drawn once for the normal mode and once for Selected:
    // twelve pixmaps per symbol.
    for (const int side : { 16, 20, 32 }) {
        for (const qreal ratio : { 1.0, 2.0 }) {
            icon.addPixmap(Icons::pixmap(symbol, side, ratio, tint));
            icon.addPixmap(Icons::pixmap(symbol, side, ratio, selectedTint), QIcon::Selected);
        }
    }
    m_icons.insert(symbol, icon);
    return icon;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end, which a view can ask for between a listing's steps, get nothing.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == FileListColumns::size)
            return sizeText(item);
        if (index.column() == FileListColumns::modified)
            return modifiedText(item);
        return item.name;
    case Qt::ToolTipRole:
        return index.column() == FileListColumns::name ? QVariant(item.name) : QVariant();
    case Qt::DecorationRole:
        return index.column() == FileListColumns::name ? QVariant(iconFor(item)) : QVariant();
    case Qt::ForegroundRole: {
        // The name keeps the view's default text colour; the other columns take the softer
        // secondary colour.
        if (index.column() == FileListColumns::name)
            return {};
        const QPalette palette = QApplication::palette();
        // An undated Modified cell shows "--" in the fainter colour.
        if (index.column() == FileListColumns::modified && !item.modifiedDate)
            return tertiaryColor(palette);
        return ViewStyle::secondaryColor(palette);
    }
    case Qt::TextAlignmentRole:
        return index.column() == FileListColumns::name ? QVariant()
                                                       : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case itemRole:
        return QVariant::fromValue(item);
    case idRole:
        return item.id();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return FileListColumns::title(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
