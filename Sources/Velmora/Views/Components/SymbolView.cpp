#include "SymbolView.h"

#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbolName, int side, Tint tint, QWidget* parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_side(side)
    , m_tint(tint)
{
    setFixedSize(side, side);
}

QSize SymbolView::sizeHint() const
{
    return { m_side, m_side };
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const QColor colour
        = m_tint == Tint::accent ? ViewStyle::accentColor(palette()) : ViewStyle::secondaryColor(palette());
    const QPixmap symbol = Icons::pixmap(m_symbolName, m_side, devicePixelRatioF(), colour);
    QRect area(QPoint(0, 0), symbol.deviceIndependentSize().toSize());
    area.moveCenter(rect().center());
    QPainter painter(this);
    painter.drawPixmap(area.topLeft(), symbol);
}
