#pragma once

#include "Models/Files/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>

// The one item model of a browser pane's listing, shared by the list and the grid: a row per shown
// entry (the view model's filteredItems, in that order) with the columns Name, Size and Modified.
//
// A new listing is applied in place: rows of vanished entries are removed, new entries inserted, changed
// entries updated and a new order applied as a layout change that keeps persistent indexes, so the
// views keep their selection and scroll position across a refresh.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        itemRole = Qt::UserRole + 1, // the whole FileItem
        idRole, // the entry's identity
    };

    explicit FileListModel(QObject* parent = nullptr);

    // Makes the rows those entries, in that order (identities unique).
    void setItems(const QList<FileItem>& items);
    const QList<FileItem>& items() const { return m_items; }
    // setItems() is under way: what the views hear now (rows leaving, moving, arriving) is the new
    // listing's doing.
    bool isApplyingListing() const { return m_applyingListing; }
    // The row of the entry with that identity; -1 when it is not shown. Current also while a new listing
    // is being applied, for the views that ask between its steps.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The palette changed (the desktop went from light to dark): the symbols are drawn again in its
    // colours.
    void paletteChanged();

    // The Size and Modified cells' texts: "--" for a folder or an undated entry.
    static QString sizeText(const FileItem& item);
    static QString modifiedText(const FileItem& item);

private:
    // Returns where each remaining row stands in the new listing.
    QList<int> removeVanishedRows(const QHash<QString, int>& positions);
    void reorderRows(const QList<int>& placeOfRow);
    void insertAndUpdateRows(const QList<FileItem>& items);
    // The rows changed places: the index of rows by identity is made again when next asked for.
    void rowsMoved();
    void reindex() const;
    QIcon iconFor(const FileItem& item) const;

    QList<FileItem> m_items;
    mutable QHash<QString, int> m_rowOfId;
    mutable bool m_rowOfIdIsCurrent = true;
    bool m_applyingListing = false;
    mutable QHash<QString, QIcon> m_icons;
};
