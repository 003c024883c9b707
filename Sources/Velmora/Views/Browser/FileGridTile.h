#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

struct FileItem;

// Draws one tile of the grid for an entry of the listing's model: the category symbol on a rounded
// 64-point box (blue for a folder, gray for a file), below it the name in at most two centred lines and,
// for a file, its size; a selected tile lies on an accent-coloured rounded rectangle with white text.
// The tile fills its cell less half the spacing between cells on every side.
class FileGridTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileGridTile(QObject* parent = nullptr);

    static constexpr int iconBoxSide = 64;
    static constexpr int iconBoxRadius = 12;
    static constexpr int symbolSize = 32;
    static constexpr int padding = 8;
    static constexpr int backgroundRadius = 8;
    static constexpr int iconToText = 8;
    static constexpr int lineSpacing = 2;
    static constexpr int nameLines = 2;

    // The cell of the grid: column width and tile height plus the spacing between cells.
    void setCellSize(const QSize& size) { m_cellSize = size; }
    // Tile height for the font of the grid: the two name lines and the size line always fit.
    static int tileHeight(const QFont& base);
    // Where the tile lies within a cell.
    static QRect tileRect(const QRect& cell);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The tile's fonts: the name in the caption font with medium weight, the size in the smaller one.
    static QFont nameFont(const QFont& base);
    static QFont sizeFont(const QFont& base);

    // The name as drawn in a width: at most two lines, the last elided when the name needs more.
    static QStringList nameLinesOf(const QString& name, const QFont& font, int width);

private:
    QSize m_cellSize;
};
