/*
 * Draws one symbol at a fixed square side. On each paint it asks Icons for a pixmap tinted with
 * the semantic colour, resolved against the widget's palette, so the symbol follows light and
 * dark.
 */
#include "SymbolView.h"

#include "Views/Components/Icons.h"
#include "Views/Components/SemanticPalette.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbolName, int side, SemanticColor color, QWidget* parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_side(side)
    , m_color(color)
{
    setFixedSize(side, side);
}

void SymbolView::setSymbolName(const QString& symbolName)
{
    if (symbolName == m_symbolName)
        return;
    m_symbolName = symbolName;
    update();
}

void SymbolView::setColor(SemanticColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SymbolView::setFrameWidth(int width)
{
    // Only the frame widens; the symbol keeps its side and is centred in the wider area when
    // painted.
    setFixedSize(width, m_side);
}

QSize SymbolView::sizeHint() const
{
    return size();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const QPixmap symbol = Icons::pixmap(
        m_symbolName, m_side, devicePixelRatioF(), SemanticPalette::color(m_color, palette()));
    QRect area(QPoint(0, 0), symbol.deviceIndependentSize().toSize());
    area.moveCenter(rect().center());
    QPainter painter(this);
    painter.drawPixmap(area.topLeft(), symbol);
}
