#include "SymbolView.h"

#include "Views/Icons.h"
#include "Views/SemanticPalette.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbol, SemanticColor color, int size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_size(size)
    , m_frameWidth(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setFrameWidth(int width)
{
    m_frameWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    return { m_frameWidth, m_size };
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const QPixmap glyph
        = Icons::tinted(m_symbol, SemanticPalette::color(m_color, palette()), m_size, devicePixelRatioF());
    QPainter painter(this);
    const QSizeF glyphSize = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - glyphSize.width()) / 2, (height() - glyphSize.height()) / 2), glyph);
}
