// The icons of the list on a selected row take the selected text's colour: a blue folder symbol drawn on
// the selection's blue could not be seen.

#include "Views/Browser/FileListModel.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Folders get size 0 and files 1200; no date is set, since only the icons matter here.
FileItem entry(const QString& name, bool isDirectory)
{
    FileItem item;
    item.name = name;
    item.path = QStringLiteral("/Documents/") + name;
    item.isDirectory = isDirectory;
    item.size = isDirectory ? 0 : 1200;
    return item;
}

// Each of red, green and blue must lie within 24 of the wanted value, e.g. (240, 250, 255) matches
// (255, 255, 255).
bool isNear(QColor colour, QColor wanted)
{
    return std::abs(colour.red() - wanted.red()) <= 24 && std::abs(colour.green() - wanted.green()) <= 24
        && std::abs(colour.blue() - wanted.blue()) <= 24;
}

// The active group's highlighted text colour from the application palette; both tests compare
// against it.
QColor selectedText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

TEST(FileListSelectedIconTest, TheSelectedModeOfEveryIconIsInTheSelectedTextColour)
{
    FileListModel model;
    model.setItems({ entry("Trips", true), entry("notes.txt", false) });
    for (int row = 0; row < model.rowCount(); ++row) {
        const QIcon icon = model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>();
        // Each size is drawn at device pixel ratio 1.0, so the image is exactly side by side
        // pixels.
        for (const int side : { 16, 20, 32 }) {
            const QImage drawn = icon.pixmap(QSize(side, side), 1.0, QIcon::Selected).toImage();
            int painted = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    // Pixels under half opacity count as background and are skipped, so faint edge
                    // pixels are not colour-checked.
                    if (pixel.alpha() < 128)
                        continue;
                    ++painted;
                    EXPECT_TRUE(isNear(pixel, selectedText()))
                        << "row " << row << " side " << side << " at " << x << "," << y << ": "
                        << pixel.name().toStdString();
                }
            }
            // More painted pixels than the side length, e.g. over 16 at 16×16, so a Selected mode
            // that draws almost nothing fails.
            EXPECT_GT(painted, side) << "row " << row << " side " << side;
        }
    }
}

// As the list draws it: the folder row selected, its symbol stands out of the selection in the
// selected text's colour.
TEST(FileListSelectedIconTest, ASelectedFolderRowShowsItsSymbol)
{
    FileListModel model;
    model.setItems({ entry("Trips", true), entry("notes.txt", false) });
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(400, 200);
    view.show();
    // Grabbing before the window is exposed would capture an unpainted viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.selectRow(0);
    // Lets the selection repaint before the cell is grabbed.
    QApplication::processEvents();

    const QRect cell = view.visualRect(model.index(0, 0));
    const QImage drawn
        = view.viewport()->grab(QRect(cell.topLeft(), QSize(cell.height() + 8, cell.height()))).toImage();
    int inSelectedText = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (isNear(drawn.pixelColor(x, y), selectedText()))
                ++inSelectedText;
        }
    }
    // At least 20 pixels of the grabbed region must match the selected text colour.
    EXPECT_GE(inSelectedText, 20) << "the folder symbol is drawn in the selected text's colour";
}

} // namespace
