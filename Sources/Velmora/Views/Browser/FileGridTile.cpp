/*
 * Paints one tile of the file grid as an item delegate. Inside the cell minus the spacing it draws
 * a selection background, a tinted rounded icon box with the item's symbol, the name on up to
 * nameLines centred lines and, for files only, the formatted size. The static font, height and
 * rect helpers let the grid size its cells by the same measures that paint() uses.
 */
#include "FileGridTile.h"

#include "Models/Files/FileItem.h"
#include "Platform/ByteCountFormat.h"
#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"
#include "Views/Browser/FileGridLayout.h"
#include "Views/Browser/FileListModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

const QColor fileGray(0x8E, 0x8E, 0x93);
// The icon box's fill opacity.
constexpr qreal boxOpacity = 0.12;

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

QStringList FileGridTile::nameLinesOf(const QString& name, const QFont& font, int width)
{
    // Wrapped at word boundaries where it can, anywhere else; what does not fit on the last line is
    // elided.
    QTextLayout layout(name, font);
    QTextOption wrapping(Qt::AlignHCenter);
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    const QFontMetrics metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width makes QTextLayout break this line there; textStart and textLength then
        // give its slice of the name.
        line.setLineWidth(width);
        // Once nameLines minus one lines are taken, the whole remainder goes on one final elided
        // line, so the result never exceeds nameLines entries; short names give fewer.
        if (lines.size() == nameLines - 1) {
            lines.append(metrics.elidedText(name.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

FileGridTile::FileGridTile(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QFont FileGridTile::nameFont(const QFont& base)
{
    return ViewStyle::systemFont(base, 10, QFont::Medium);
}

QFont FileGridTile::sizeFont(const QFont& base)
{
    return ViewStyle::systemFont(base, 9.5);
}

// Reserves room for nameLines name lines even when a name needs fewer, so every tile has the same
// height; the sum follows paint()'s order from top padding to bottom padding.
int FileGridTile::tileHeight(const QFont& base)
{
    const int name = QFontMetrics(nameFont(base)).lineSpacing() * nameLines;
    const int size = QFontMetrics(sizeFont(base)).lineSpacing();
    return padding + iconBoxSide + iconToText + name + lineSpacing + size + padding;
}

// Splits the spacing around each cell: half on the top and left, the rest on the bottom and right,
// so odd spacings still add up; with 16 the tile is inset 8 on every side.
QRect FileGridTile::tileRect(const QRect& cell)
{
    return cell.adjusted(FileGridLayout::columnSpacing / 2, FileGridLayout::rowSpacing / 2,
        -(FileGridLayout::columnSpacing - FileGridLayout::columnSpacing / 2),
        -(FileGridLayout::rowSpacing - FileGridLayout::rowSpacing / 2));
}

QSize FileGridTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A cell size set on the delegate takes precedence over the fallback below.
    if (m_cellSize.isValid())
        return m_cellSize;
    // Fallback: the minimum column width plus spacing (126) by the tile height plus row spacing.
    return { FileGridLayout::minimumColumnWidth + FileGridLayout::columnSpacing,
        tileHeight(option.font) + FileGridLayout::rowSpacing };
}

void FileGridTile::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FileItem item = index.data(FileListModel::itemRole).value<FileItem>();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QRect tile = tileRect(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected)
        fillRoundedRect(*painter, tile, backgroundRadius, ViewStyle::accentColor(palette));

    // The icon box is centred horizontally and sits one padding below the tile's top.
    const QRect box(tile.center().x() - iconBoxSide / 2, tile.top() + padding, iconBoxSide, iconBoxSide);
    const QColor tint = item.isDirectory ? ViewStyle::folderBlue : fileGray;
    // On the accent, a blue folder symbol would vanish: a selected tile's box lies on the base colour.
    if (selected)
        fillRoundedRect(*painter, box, iconBoxRadius, palette.color(QPalette::Base));
    fillRoundedRect(*painter, box, iconBoxRadius, withOpacity(tint, boxOpacity));
    // Uses the device's pixel ratio so the symbol pixmap is rendered sharp, and 1.0 when the
    // painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QColor symbolColour = item.isDirectory ? ViewStyle::folderBlue : ViewStyle::secondaryColor(palette);
    const QPixmap symbol = Icons::pixmap(item.iconName(), symbolSize, ratio, symbolColour);
    // Centres the symbol in the box, nudged one pixel right and down.
    painter->drawPixmap(QRect(box.center().x() - symbolSize / 2 + 1, box.center().y() - symbolSize / 2 + 1,
                            symbolSize, symbolSize),
        symbol);

    const QFont name = nameFont(option.font);
    const int nameHeight = QFontMetrics(name).lineSpacing() * nameLines;
    // QRect::bottom() is the last pixel row inside the box, hence the +1 before the gap.
    const QRect text(
        tile.left() + padding, box.bottom() + 1 + iconToText, tile.width() - 2 * padding, nameHeight);
    painter->setFont(name);
    painter->setPen(selected ? QColor(Qt::white) : palette.color(QPalette::Text));
    const QStringList lines = nameLinesOf(item.name, name, text.width());
    const int lineHeight = QFontMetrics(name).lineSpacing();
    for (qsizetype line = 0; line < lines.size(); ++line) {
        painter->drawText(QRect(text.left(), text.top() + int(line) * lineHeight, text.width(), lineHeight),
            Qt::AlignHCenter | Qt::AlignTop, lines.at(line));
    }

    // Folders show no size line.
    if (!item.isDirectory) {
        painter->setFont(sizeFont(option.font));
        painter->setPen(selected ? withOpacity(Qt::white, 0.8) : ViewStyle::secondaryColor(palette));
        // The size line follows the lines actually drawn, so a one-line name lifts it up rather
        // than leaving the reserved space empty.
        const int top = text.top() + int(lines.size()) * lineHeight + lineSpacing;
        painter->drawText(QRect(text.left(), top, text.width(), QFontMetrics(painter->font()).lineSpacing()),
            Qt::AlignHCenter | Qt::AlignTop, formatByteCount(item.size));
    }
    // Restores the font, pen and render hints saved above so the view's painter is left unchanged.
    painter->restore();
}
