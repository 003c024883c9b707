// The listing's item model: new listings applied in place (rows removed, inserted, changed, reordered)
// so that selections and persistent indexes survive, checked by Qt's model tester.

#include "Views/Browser/FileListModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Builds a dated file under /Documents whose path is what idRole returns and rowOf looks up; the
// date is fixed, so two calls with the same name and size give equal items, which the itemRole
// check relies on.
FileItem file(const QString& name, qint64 size = 1)
{
    FileItem item;
    item.name = name;
    item.path = QStringLiteral("/Documents/") + name;
    item.size = size;
    item.modifiedDate = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    return item;
}

// A folder has size 0 and no date, so its size and date cells fall to "--", as row 0 of the first
// test shows.
FileItem folder(const QString& name)
{
    FileItem item = file(name, 0);
    item.isDirectory = true;
    item.modifiedDate.reset();
    return item;
}

QList<FileItem> files(const QStringList& names)
{
    QList<FileItem> items;
    for (const QString& name : names)
        items.append(file(name));
    return items;
}

// Reads column 0's display text row by row, so a test can compare the model's order with the
// listing it set.
QStringList namesIn(const FileListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row, 0)).toString());
    return names;
}

class FileListModelTest : public ::testing::Test {
protected:
    FileListModel model;
    // Fatal mode stops the test at the first model rule broken by any signal the model emits
    // during setItems.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
    // Counts resets over the whole test; the refresh tests expect none, since a reset would drop
    // selections and persistent indexes.
    QSignalSpy resets { &model, &QAbstractItemModel::modelReset };
};

TEST_F(FileListModelTest, ShowsNameSizeAndDateColumns)
{
    FileItem undated = file("notes.txt", 0);
    undated.modifiedDate.reset();
    model.setItems({ folder("Trips"), file("a.jpg", 1'200'000), undated });
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Size");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Modified");
    // Size column: "--" for a folder, 1,200,000 bytes as "1.2 MB", and "Zero KB" for an empty
    // file; the date column shows "--" only where the date was reset.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "--");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "1.2 MB");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "Zero KB");
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "--");
    EXPECT_FALSE(model.data(model.index(1, 2)).toString().isEmpty());
    EXPECT_NE(model.data(model.index(1, 2)).toString(), "--");
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.data(model.index(1, 0), FileListModel::idRole).toString(), "/Documents/a.jpg");
    EXPECT_EQ(
        model.data(model.index(1, 0), FileListModel::itemRole).value<FileItem>(), file("a.jpg", 1'200'000));
    EXPECT_EQ(model.rowOf("/Documents/notes.txt"), 2);
    EXPECT_EQ(model.rowOf("/Documents/missing"), -1);
}

TEST_F(FileListModelTest, RefreshesInPlaceKeepingTheSelection)
{
    model.setItems(files({ "a", "b", "c", "d", "e" }));
    QItemSelectionModel selection(&model);
    selection.select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // d
    // Removing b and inserting bb at the same position leaves e at row 4; the persistent index
    // must still point at e afterwards.
    const QPersistentModelIndex e = model.index(4, 0);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // b goes, c grows, bb and f come.
    QList<FileItem> next = files({ "a", "bb", "c", "d", "e", "f" });
    // Only c's item differs from its old entry, so exactly one dataChanged is expected, at row 2,
    // while a, d and e emit nothing. b is removed (one rowsRemoved); bb at row 1 and f at row 5
    // give two rowsInserted.
    next[2].size = 99;
    model.setItems(next);

    EXPECT_EQ(namesIn(model), QStringList({ "a", "bb", "c", "d", "e", "f" }));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(changed.count(), 1);
    // The first argument of dataChanged is the top-left index of the changed range.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().data().toString(), "d");
    EXPECT_EQ(e.row(), 4);
}

TEST_F(FileListModelTest, ANewOrderMovesRowsWithTheirSelection)
{
    model.setItems(files({ "a", "b", "c" }));
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // a
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    model.setItems(files({ "c", "b", "a" }));
    EXPECT_EQ(namesIn(model), QStringList({ "c", "b", "a" }));
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    // a moves from row 0 to row 2 in one layoutChanged, and its selection moves with it rather
    // than staying on row 0.
    EXPECT_EQ(selection.selectedRows().first().row(), 2);
    EXPECT_EQ(model.rowOf("/Documents/a"), 2);
}

TEST_F(FileListModelTest, HandlesEveryMixOfChanges)
{
    // Each listing replaces the one before it, so the steps cover empty to non-empty, pure
    // insertion, pure removal, reversal and mixed changes, and back to empty; none may fall back
    // to a reset.
    const QList<QStringList> listings { {}, { "a" }, { "a", "b", "c" }, { "c", "a" },
        { "x", "c", "y", "a", "z" }, { "z", "y", "x" }, { "a", "b", "c", "d", "e", "f", "g" },
        { "b", "d", "f" }, {}, { "q" } };
    for (const QStringList& listing : listings) {
        model.setItems(files(listing));
        EXPECT_EQ(namesIn(model), listing);
    }
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(FileListModelTest, EntriesOfOneIdentityAreShownAsGiven)
{
    FileItem twin = file("a");
    // Both entries share one path, yet both rows are shown, and replacing them with b must still
    // leave exactly one row.
    model.setItems({ twin, twin });
    EXPECT_EQ(model.rowCount(), 2);
    model.setItems(files({ "b" }));
    EXPECT_EQ(namesIn(model), QStringList({ "b" }));
}

} // namespace
